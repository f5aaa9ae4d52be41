// A relight through the real services against the sandbox, priced by an admin call: the balance
// drops by the price, the gallery gains a "pts_relight" file and the compare view shows.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "core/app/env_loader.h"
#include "core/library/image_gallery_service.h"
#include "features/dashboard/dashboard_app_fixture.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_screen_state.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/pts_ai/pts_ai_screen.h"
#include "features/dashboard/tools/pts_ai/pts_ai_screen_state.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "platform/paths.h"
#include "support/run_task.h"
#include "support/test_images.h"
#include "support/wait_bound.h"

namespace velantis::test {
namespace {

// Fixture for one sandbox run: before sign-in it sends the Documents folder to a temporary
// directory, empties the gallery and points the service base URLs at the sandbox's origin;
// TearDown undoes the singleton changes.
class PtsSandbox : public DashboardAppFixture {
protected:
    void beforeSignIn() override
    {
        // An ASSERT inside a void member returns from beforeSignIn only and marks the test failed,
        // so nothing below runs with an invalid directory.
        ASSERT_TRUE(documents.isValid());
        // Gallery files the run writes land under this temporary directory, which the fixture
        // removes when it is destroyed.
        Paths::setOverride(Paths::Kind::Documents, documents.path());
        // The gallery singleton is shared by every test in the process; it is reset here and again
        // in TearDown, so it starts and ends each test empty.
        ImageGalleryService::instance().resetForTests();
        // Every %1 takes the same sandbox origin, so both base URLs share one host and the second
        // only adds its path.
        EnvLoader::instance().parseEnv(QStringLiteral("CLOUDINARY_API_BASE_URL=%1\n"
                                                      "ZARVO_BASE_URL=%1/zarvo/api/v1/developer\n"
                                                      "ZARVO_API_KEY=tasks-key\n")
                                           .arg(sandbox->origin()));
    }
    void TearDown() override
    {
        // The base teardown runs first; only then are the two singletons this fixture changed
        // reset, so later tests in the process see them fresh.
        DashboardAppFixture::TearDown();
        ImageGalleryService::instance().resetForTests();
        EnvLoader::instance().resetForTest();
    }

    // Reads the user's document through the session; nullopt when it cannot be read, otherwise its
    // credits as an integer, which is 0 if the field is absent.
    std::optional<qint64> balance() const
    {
        const std::optional<QVariantMap> user = session.fields(QStringLiteral("users/") + uid);
        return user ? std::optional<qint64>(user->value(QStringLiteral("credits")).toLongLong())
                    : std::nullopt;
    }

    // QTemporaryDir deletes the directory and its files when the fixture goes.
    QTemporaryDir documents;
};

TEST_F(PtsSandbox, RelightIsChargedStoredAndCompared)
{
    // The price is written in the typed-value form, with the integer as a string; the tool looks
    // it up as "relight", while the key here is "pts_relight".
    ASSERT_TRUE(session.put(QStringLiteral("config/credit_costs"),
                            QStringLiteral(R"({"pts_relight":{"integerValue":"25"}})")));
    // Starting at 100 credits, one relight at 25 should leave 75, which the last check waits for.
    ASSERT_TRUE(session.put(
        QStringLiteral("users/") + uid,
        QStringLiteral(R"({"credits":{"integerValue":"100"},"initialized":{"booleanValue":true}})")));
    // Moving the virtual clock on lets timed refreshes run; the wait then polls until the credit
    // service reports the new price.
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return CreditService::instance().getPtsToolCost(QStringLiteral("relight")) == 25; },
        test::kWaitMs));

    dashboard()->state()->showTab(ToolTab::ptsAi);
    auto* screen = window.findChild<PtsAiScreen*>(QStringLiteral("ptsAiScreen"));
    ASSERT_NE(screen, nullptr);
    screen->state()->openTool(QStringLiteral("relight"));
    PtsAiWorkspaceState& workspace = *screen->state()->workspace()->state();
    QFile photo(documents.filePath(QStringLiteral("portrait.png")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(solidPng({300, 400}, Qt::darkYellow));
    photo.close();
    // runTask drives the loading coroutine to its end, so inputBytes can be checked at once.
    runTask(workspace.loadFile(photo.fileName()));
    ASSERT_TRUE(workspace.inputBytes);

    // process only starts the run; the wait below pumps events until it ends.
    workspace.process();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll moves the virtual clock 5 s, so clock-driven steps keep going while the
            // wait itself is bounded in real time.
            clock.advance(std::chrono::seconds(5));
            return !workspace.processing && workspace.resultBytes;
        },
        test::kWaitMs));
    // A set resultBytes does not yet mean resultImage is set, so the decoded image is awaited on
    // its own before the compare view is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.resultImage.isNull(); }, test::kWaitMs));
    EXPECT_TRUE(workspace.showsCompare());
    EXPECT_GT(workspace.resultBytes->size(), 5000);
    // Exactly one file with this suffix: the gallery directory lies in the emptied temporary
    // Documents folder, so only this run can have written it.
    EXPECT_EQ(QDir(ImageGalleryService::instance().directory())
                  .entryList({QStringLiteral("*_pts_relight.jpg")}, QDir::Files)
                  .size(),
              1);
    // The charge may land after the result shows, so the balance is polled; on failure the message
    // shows the last balance, or -1 when the user cannot be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance() == 75; }, test::kWaitMs)) << balance().value_or(-1);
}

} // namespace
} // namespace velantis::test

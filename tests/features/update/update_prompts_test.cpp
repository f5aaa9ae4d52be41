// What the screens show of the update check against the sandbox: the settings row's snack bar or
// dialog, and the gate's automatic check as the product wires it.
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/app/update_service.h"
#include "features/auth/auth_gate_state.h"
#include "features/update/update_dialog.h"
#include "features/update/update_prompts.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/wait_bound.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

// Puts a child screen in a laid-out window and signs the sandbox session in before each test.
class UpdatePromptsSandbox : public test::SandboxFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        // The cached installed version is cleared, so none is carried over from an earlier test.
        UpdateService::cachedVersion.reset();
        screen = new QWidget(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(screen);
        window.resize(1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
        session.signIn();
    }
    void offer(const char* version)
    {
        // Writes the config/app_version document with latestVersion and a fixed https downloadUrl.
        // Each field is wrapped as a stringValue.
        session.put(QStringLiteral("config/app_version"),
                    QStringLiteral(R"({"latestVersion":{"stringValue":"%1"},
                                       "downloadUrl":{"stringValue":"https://example.org/s.exe"}})")
                        .arg(QLatin1String(version)));
    }

    QWidget window;
    QPointer<QWidget> screen;
};

TEST_F(UpdatePromptsSandbox, TheSettingsRowShowsTheSnackWithoutAnOfferAndTheDialogWithOne)
{
    // 2.0.7 is the installed version, as the dialog's currentVersion below shows. So there is no
    // offer: a green snack bar appears and no dialog opens.
    offer("2.0.7");
    test::runTask(UpdatePrompts::checkAndShow(screen));
    SnackBar* snack = SnackBar::current(&window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Bạn đang dùng phiên bản mới nhất (v2.0.7) ✓"));
    EXPECT_EQ(snack->kind(), SnackBar::Kind::Green);
    EXPECT_TRUE(test::openDialogs<UpdateDialog>(window).isEmpty());
    // Dismissing the snack bar keeps it from lingering into the second check.
    snack->dismiss();

    offer("2.1.0");
    test::runTask(UpdatePrompts::checkAndShow(screen));
    const QList<UpdateDialog*> dialogs = test::openDialogs<UpdateDialog>(window);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->latestVersion, QStringLiteral("2.1.0"));
    EXPECT_EQ(dialogs.first()->currentVersion, QStringLiteral("2.0.7"));
    EXPECT_EQ(dialogs.first()->downloadUrl, QStringLiteral("https://example.org/s.exe"));
    delete dialogs.first();
}

TEST_F(UpdatePromptsSandbox, AScreenGoneBeforeTheAnswerShowsNothing)
{
    offer("2.1.0");
    // The check is created before the screen is deleted and run after, so its answer finds the
    // QPointer null and shows nothing.
    QCoro::Task<void> check = UpdatePrompts::checkAndShow(screen);
    delete screen.data();
    test::runTask(std::move(check));
    EXPECT_TRUE(test::openDialogs<UpdateDialog>(window).isEmpty());
    EXPECT_EQ(SnackBar::current(&window), nullptr);
}

TEST_F(UpdatePromptsSandbox, TheGatesProductHooksAreTheUpdateServiceAndItsDialog)
{
    // checkForUpdate gives nullopt when the offer is not newer, and the offer map when it is. That
    // map is what showUpdateDialog takes.
    const AuthGateState::UpdateHooks hooks = AuthGateState::defaultUpdateHooks();
    offer("2.0.7");
    EXPECT_EQ(test::runTask(hooks.checkForUpdate()), std::nullopt);
    offer("3.0.0");
    const std::optional<QVariantMap> info = test::runTask(hooks.checkForUpdate());
    ASSERT_TRUE(info.has_value());
    // Shown on the child screen, yet the dialog is found under the window, its parent.
    hooks.showUpdateDialog(screen, *info);
    const QList<UpdateDialog*> dialogs = test::openDialogs<UpdateDialog>(window);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->latestVersion, QStringLiteral("3.0.0"));
    delete dialogs.first();
}

} // namespace
} // namespace velantis

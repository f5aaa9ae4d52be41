/*
 * Checks the test double for file dialogs. Constructing a FakeFileDialogs makes it the FileDialogs
 * singleton, and each dialog kind then takes its answers in order from its own queue. An empty
 * queue answers as a cancel, and a queued failure comes back as the task's failure text. Every
 * call is recorded with its arguments. The second test holds calls unanswered. It then shows that
 * destroying the fake answers them, gives a call whose context widget was deleted nothing, and
 * puts the platform's dialogs back as the singleton.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include "support/fake_file_dialogs.h"
#include "support/run_task.h"
#include "support/started_task.h"
#include "ui/qt_file_dialogs.h"

namespace velantis {
namespace {

using test::FakeFileDialogs;

TEST(FakeFileDialogsTest, AnswersEachKindFromItsQueueAndRecordsTheCalls)
{
    QWidget context;
    FakeFileDialogs fake;
    // The calls below go through instance(), so they only reach the queues because construction
    // installed the fake.
    ASSERT_EQ(&FileDialogs::instance(), &fake);
    fake.queueSaveFile(QStringLiteral("/a.jpg"));
    fake.queueSaveFile(std::nullopt);
    fake.queueOpenFile(QStringLiteral("/v.mp4"));
    fake.queuePickImage(FileDialogs::PickedFile{QStringLiteral("p.png"), QStringLiteral("/p.png"), "bytes"});
    fake.queuePickImageFailure(QStringLiteral("Không thể đọc tệp \"x.png\"."));
    const FileDialogs::Filter jpg{QStringLiteral("Ảnh"), {QStringLiteral("jpg")}};
    FileDialogs& dialogs = FileDialogs::instance();

    EXPECT_EQ(test::runTask(dialogs.saveFile(&context, QStringLiteral("Lưu"), QStringLiteral("b.jpg"), jpg)),
              std::optional<QString>(QStringLiteral("/a.jpg")));
    EXPECT_EQ(test::runTask(dialogs.saveFile(&context, QStringLiteral("Lưu"), QStringLiteral("c.jpg"), jpg)),
              std::nullopt);
    EXPECT_EQ(test::runTask(dialogs.saveFile(&context, QStringLiteral("Lưu"), QStringLiteral("d.jpg"), jpg)),
              std::nullopt)
        << "nothing queued: cancelled";
    EXPECT_EQ(test::runTask(dialogs.openFile(&context, QStringLiteral("Mở"), {})),
              std::optional<QString>(QStringLiteral("/v.mp4")));
    // The last of these options is the quality, which the recorded call keeps, as checked through
    // calls()[4].
    const auto picked = test::runTask(dialogs.pickImage(&context, {2048, 2048, 85}));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->bytes, QByteArray("bytes"));
    // This second pickImage takes the queued failure rather than an image.
    EXPECT_EQ(test::failureOf(dialogs.pickImage(&context, {})),
              QStringLiteral("Không thể đọc tệp \"x.png\"."));

    // Six calls: three saves, one open and two picks; index 1 is the second save, the one answered
    // with nullopt.
    ASSERT_EQ(fake.calls().size(), 6);
    const FakeFileDialogs::Call& save = fake.calls()[1];
    EXPECT_EQ(save.kind, FakeFileDialogs::Kind::SaveFile);
    EXPECT_EQ(save.context, &context);
    EXPECT_EQ(save.title, QStringLiteral("Lưu"));
    EXPECT_EQ(save.proposedName, QStringLiteral("c.jpg"));
    EXPECT_EQ(save.filter.extensions, QStringList{QStringLiteral("jpg")});
    EXPECT_EQ(fake.calls()[3].kind, FakeFileDialogs::Kind::OpenFile);
    EXPECT_EQ(fake.calls()[4].kind, FakeFileDialogs::Kind::PickImage);
    EXPECT_EQ(fake.calls()[4].imageOptions.quality, 85);
}

TEST(FakeFileDialogsTest, HeldCallsWaitAndAGoneContextGetsNothing)
{
    // Held on the heap so that the fake can be destroyed while its calls still wait.
    auto fake = std::make_unique<FakeFileDialogs>();
    fake->setHeld(true);
    fake->queueOpenFile(QStringLiteral("/kept.png"));
    fake->queueOpenFile(QStringLiteral("/dropped.png"));
    QWidget staying;
    auto* leaving = new QWidget;
    // Each call takes the next queued open answer in order, so "kept" is paired with "/kept.png"
    // and "dropped" with "/dropped.png".
    test::StartedTask<std::optional<QString>> kept(fake->openFile(&staying, {}, {}));
    test::StartedTask<std::optional<QString>> dropped(fake->openFile(leaving, {}, {}));
    EXPECT_EQ(fake->waitingCount(), 2);
    EXPECT_FALSE(kept.done());
    // The context goes before the fake, so when the answers are released this call's widget no
    // longer exists.
    delete leaving;
    fake.reset();
    EXPECT_NE(dynamic_cast<QtFileDialogs*>(&FileDialogs::instance()), nullptr) << "the platform's again";
    ASSERT_TRUE(kept.done() && dropped.done()) << "a fake that goes lets its calls answer";
    // The outer optional says the task finished with a value; the inner one is the dialog's
    // answer.
    EXPECT_EQ(kept.value(), std::optional<std::optional<QString>>(QStringLiteral("/kept.png")));
    ASSERT_TRUE(dropped.value().has_value());
    // Although "/dropped.png" was queued for it, the call whose context was deleted finishes with
    // no path.
    EXPECT_FALSE(dropped.value()->has_value());
}

} // namespace
} // namespace velantis

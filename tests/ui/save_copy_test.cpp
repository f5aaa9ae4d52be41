/*
 * Tests SaveCopy. A FakeFileDialogs answers the save dialogs it opens with queued paths and
 * records each call; when nothing is queued, the save is cancelled. SaveCopy adds the filter's
 * first extension when the name ends in none of them, and asks through a ConfirmDialog before
 * replacing a file the dialog never saw whole. It writes bytes or copies a file, and a failed
 * write or read leaves the target and its folder as they were. FileSizeLimit imitates a full disk
 * by lowering RLIMIT_FSIZE for its lifetime.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "support/fake_file_dialogs.h"
#include "support/open_dialogs.h"
#include "support/started_task.h"
#include "support/temp_root.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/confirm_dialog.h"
#include "ui/save_copy.h"

namespace velantis {
namespace {

using test::StartedTask;

const FileDialogs::Filter kJpg{QStringLiteral("Ảnh"), {QStringLiteral("jpg")}};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, so comparisons still work on absent
    // files.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT in a void helper returns from the helper only; the calling test keeps running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Files may grow to `limit` bytes at most while it lives, as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so writing past the limit makes the write fail instead of killing
    // the test process. Only the soft limit is lowered; the hard limit is kept.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores the saved limit and the previous SIGXFSZ handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

class SaveCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
        folder = root.path() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // Hidden files are included so a leftover temporary file whose name starts with a dot would
    // still be counted.
    QStringList filesInFolder() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    template <class T> static bool finishes(const StartedTask<T>& task)
    {
        return QTest::qWaitFor([&] { return task.done(); }, test::kWaitMs);
    }

    test::TempRoot root;
    test::FakeFileDialogs dialogs;
    QWidget window;
    QString folder;
};

// Extensions match case-sensitively ("banner.JPG" gains ".jpg"). Dots in folder names are ignored
// ("a.b/banner"). A name ending in any listed extension is kept, and otherwise the first one is
// added. An empty filter never adds anything.
TEST(SaveCopyExtension, AddsTheFiltersFirstExtensionWhenNoneOfThemEndsTheName)
{
    const FileDialogs::Filter jpgPng{QStringLiteral("Ảnh"), {QStringLiteral("jpg"), QStringLiteral("png")}};
    struct Case {
        QString chosen;
        FileDialogs::Filter filter;
        QString expected;
    };
    const Case cases[] = {
        {"/d/banner", kJpg, "/d/banner.jpg"},
        {"/d/banner.jpg", kJpg, "/d/banner.jpg"},
        {"/d/banner.JPG", kJpg, "/d/banner.JPG.jpg"},
        {"/d/a.b/banner", kJpg, "/d/a.b/banner.jpg"},
        {"/d/banner.png", jpgPng, "/d/banner.png"},
        {"/d/banner.gif", jpgPng, "/d/banner.gif.jpg"},
        {"/d/banner", {}, "/d/banner"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveCopy::withExtension(c.chosen, c.filter), c.expected) << c.chosen.toStdString();
}

TEST_F(SaveCopyTest, CancelWritesNothingAndTheDialogGetsTitleNameAndFilter)
{
    // Nothing is queued on the fake, so the dialog counts as cancelled.
    StartedTask<std::optional<QString>> saved(SaveCopy::fromBytes(
        &window, QStringLiteral("Lưu banner"), QStringLiteral("banner_1.jpg"), kJpg, "bytes"));
    ASSERT_TRUE(finishes(saved));
    // Cancelling gives a present outer optional (no failure) with an empty inner path.
    ASSERT_TRUE(saved.value().has_value());
    EXPECT_FALSE(saved.value()->has_value());
    EXPECT_TRUE(filesInFolder().isEmpty());
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("Lưu banner"));
    EXPECT_EQ(dialogs.calls()[0].proposedName, QStringLiteral("banner_1.jpg"));
    EXPECT_EQ(dialogs.calls()[0].filter.extensions, kJpg.extensions);
}

TEST_F(SaveCopyTest, WritesUnderTheNameWithItsExtensionAndLeavesNothingElse)
{
    // Chosen without an extension, so the file is written as banner.jpg.
    dialogs.queueSaveFile(folder + QStringLiteral("/banner"));
    StartedTask<std::optional<QString>> saved(
        SaveCopy::fromBytes(&window, QStringLiteral("Lưu"), QStringLiteral("b.jpg"), kJpg, "JPEG bytes"));
    ASSERT_TRUE(finishes(saved));
    EXPECT_EQ(saved.value(), std::optional<std::optional<QString>>(folder + QStringLiteral("/banner.jpg")));
    EXPECT_EQ(contentOf(folder + QStringLiteral("/banner.jpg")), QByteArray("JPEG bytes"));
    // A single entry means no temporary or partial file was left beside the target.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("banner.jpg")});
    EXPECT_TRUE(test::openDialogs<ConfirmDialog>(window).isEmpty()) << "a new file needs no question";

    // A name the dialog saw whole was already confirmed there: replaced without a second question.
    dialogs.queueSaveFile(folder + QStringLiteral("/banner.jpg"));
    StartedTask<std::optional<QString>> again(
        SaveCopy::fromBytes(&window, QStringLiteral("Lưu"), QStringLiteral("b.jpg"), kJpg, "newer"));
    ASSERT_TRUE(finishes(again));
    EXPECT_EQ(contentOf(folder + QStringLiteral("/banner.jpg")), QByteArray("newer"));
}

TEST_F(SaveCopyTest, AnExistingFileNamedByTheAddedExtensionIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString target = folder + QStringLiteral("/ảnh.jpg");
    for (const bool replace : {false, true}) {
        // Reset to OLD on each pass, so both answers start from the same file.
        writeFile(target, "OLD");
        dialogs.queueSaveFile(folder + QStringLiteral("/ảnh"));
        StartedTask<std::optional<QString>> saved(
            SaveCopy::fromBytes(&window, QStringLiteral("Lưu"), QStringLiteral("a.jpg"), kJpg, "NEW"));
        // The question is already open when the call returns, before anything is written.
        const QList<ConfirmDialog*> asked = test::openDialogs<ConfirmDialog>(window);
        ASSERT_EQ(asked.size(), 1) << replace;
        ConfirmDialog* dialog = asked[0];
        EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Thay thế tệp?"));
        EXPECT_EQ(dialog->messageLabel()->text(),
                  QStringLiteral("Tệp \"ảnh.jpg\" đã tồn tại. Bạn có muốn thay thế tệp này không?"));
        EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Hủy"));
        EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Thay thế"));
        EXPECT_FALSE(saved.done()) << "nothing is written before the answer";
        EXPECT_EQ(contentOf(target), QByteArray("OLD"));

        // The confirm button replaces the file; the cancel button keeps it.
        QTest::mouseClick(replace ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(finishes(saved));
        ASSERT_TRUE(saved.value().has_value());
        // Declining gives an empty path, not a failure.
        EXPECT_EQ(saved.value()->has_value(), replace);
        EXPECT_EQ(contentOf(target), replace ? QByteArray("NEW") : QByteArray("OLD"));
        EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("ảnh.jpg")});
    }
}

TEST_F(SaveCopyTest, FromAFileCopiesItWhole)
{
    // 3 * 1048576 + 17 = 3145745 bytes. The pattern repeats every 251 bytes, which does not line
    // up with power-of-two block sizes, so a missing, repeated or reordered block would change the
    // content.
    QByteArray video(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < video.size(); ++i)
        video[i] = char(i * 7 % 251);
    const QString source = root.path() + QStringLiteral("/clip.mp4");
    writeFile(source, video);
    dialogs.queueSaveFile(folder + QStringLiteral("/velantis_1.mp4"));
    const FileDialogs::Filter videos{QStringLiteral("Video"), {QStringLiteral("mp4")}};
    StartedTask<std::optional<QString>> saved(SaveCopy::fromFile(
        &window, QStringLiteral("Chọn nơi lưu video"), QStringLiteral("velantis_1.mp4"), videos, source));
    ASSERT_TRUE(finishes(saved));
    EXPECT_EQ(saved.value(),
              std::optional<std::optional<QString>>(folder + QStringLiteral("/velantis_1.mp4")));
    EXPECT_EQ(contentOf(folder + QStringLiteral("/velantis_1.mp4")), video);
    // The copy leaves the source unchanged.
    EXPECT_EQ(contentOf(source), video);
}

TEST_F(SaveCopyTest, AFailedWriteOrReadLeavesTheTargetAsItWas)
{
    const QString target = folder + QStringLiteral("/kết quả.jpg");
    writeFile(target, "OLD");
    {
        // A 64 KiB limit against a 1 MiB write makes the write fail. The scope lifts the limit
        // before the target is read back.
        const FileSizeLimit diskFull(64 * 1024);
        dialogs.queueSaveFile(target);
        StartedTask<std::optional<QString>> saved(SaveCopy::fromBytes(
            &window, QStringLiteral("Lưu"), QStringLiteral("a.jpg"), kJpg, QByteArray(1024 * 1024, 'x')));
        ASSERT_TRUE(finishes(saved));
        EXPECT_FALSE(saved.value().has_value());
        EXPECT_EQ(saved.failure(), QStringLiteral("Không thể lưu tệp \"") + target + QStringLiteral("\"."));
    }
    EXPECT_EQ(contentOf(target), QByteArray("OLD"));
    // The target still holds OLD and no partial file sits beside it, so the failed write never
    // touched the target.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("kết quả.jpg")}) << "no partial file left";

    dialogs.queueSaveFile(target);
    // The source does not exist, so the copy fails at the read.
    StartedTask<std::optional<QString>> copied(SaveCopy::fromFile(&window, QStringLiteral("Lưu"),
                                                                  QStringLiteral("a.jpg"), kJpg,
                                                                  root.path() + QStringLiteral("/mất.mp4")));
    ASSERT_TRUE(finishes(copied));
    EXPECT_EQ(copied.failure(), QStringLiteral("Không thể đọc tệp \"mất.mp4\"."));
    EXPECT_EQ(contentOf(target), QByteArray("OLD"));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("kết quả.jpg")});
}

} // namespace
} // namespace velantis

/*
 * Tests QtFileDialogs using real QFileDialog widgets. Each call returns a task, wrapped in
 * StartedTask, that stays pending while its window-modal dialog shows. The test finds the visible
 * dialog among the window's descendants, drives it with selectFile and accept, reject or done,
 * then waits for the task. Save starts in Paths::documentsDir and later in the folder of the
 * previous choice. pickImage reads the chosen file's bytes and reports a Vietnamese message when
 * it cannot. Cancelling or deleting the context or the window completes the task with no path.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "support/started_task.h"
#include "support/temp_root.h"
#include "support/wait_bound.h"
#include "ui/qt_file_dialogs.h"

namespace velantis {
namespace {

using test::StartedTask;

class QtFileDialogsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        context = new QWidget(window.get());
        window->show();
    }

    // The file dialog showing over the window, if any.
    QFileDialog* showing() const
    {
        // findChildren searches recursively, and the first visible dialog is returned. A dialog
        // that was closed but not yet deleted is skipped.
        for (QFileDialog* dialog : window->findChildren<QFileDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    static void choose(QFileDialog* dialog, const QString& path)
    {
        dialog->selectFile(path);
        // QDialog's public accept() runs QFileDialog's own checks.
        static_cast<QDialog*>(dialog)->accept();
    }

    template <class T> static bool finishes(const StartedTask<T>& task)
    {
        // Bounded by kWaitMs. It returns false on timeout, so the ASSERT fails instead of the test
        // hanging.
        return QTest::qWaitFor([&] { return task.done(); }, test::kWaitMs);
    }

    test::TempRoot root;
    QtFileDialogs dialogs;
    std::unique_ptr<QWidget> window;
    QWidget* context = nullptr;
};

TEST_F(QtFileDialogsTest, SaveOffersTheNameInTheLastFolderWithTheFilterWithoutBlocking)
{
    const FileDialogs::Filter filter{QStringLiteral("Ảnh"), {QStringLiteral("jpg"), QStringLiteral("png")}};
    StartedTask<std::optional<QString>> first(
        dialogs.saveFile(context, QStringLiteral("Lưu ảnh"), QStringLiteral("banner_1.jpg"), filter));
    QFileDialog* dialog = showing();
    ASSERT_NE(dialog, nullptr);
    // The dialog is shown without a nested exec, so the task is still pending here.
    EXPECT_FALSE(first.done()) << "the event loop runs on while the dialog shows";
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lưu ảnh"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Ảnh (*.jpg *.png)")});
    // With no earlier choice, the dialog opens in the documents folder with the proposed name
    // already filled in.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(Paths::documentsDir()).absolutePath());
    EXPECT_EQ(dialog->selectedFiles(), QStringList{Paths::documentsDir() + QStringLiteral("/banner_1.jpg")});

    const QString elsewhere = root.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // A path in another folder, with no extension, to show the result is returned exactly as
    // typed.
    choose(dialog, elsewhere + QStringLiteral("/mine"));
    ASSERT_TRUE(finishes(first));
    EXPECT_EQ(first.value(), std::optional<QString>(elsewhere + QStringLiteral("/mine")))
        << "as typed: no extension is added here";

    StartedTask<std::optional<QString>> second(
        dialogs.saveFile(context, QStringLiteral("Lưu"), QStringLiteral("b.jpg"), filter));
    dialog = showing();
    ASSERT_NE(dialog, nullptr);
    // The second save opens in the folder of the first choice, not in the documents folder.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), elsewhere) << "the folder last used";
    dialog->reject();
    ASSERT_TRUE(finishes(second));
}

TEST_F(QtFileDialogsTest, OpenAndPickReturnTheChosenFile)
{
    const QString picture = Paths::documentsDir() + QStringLiteral("/áo.png");
    // 35 bytes with embedded NULs, so the length is given explicitly. They are not a real PNG,
    // which shows the pick returns raw bytes without decoding them.
    const QByteArray bytes("\x89PNG not really, but read whole\0\1\2", 35);
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const FileDialogs::Filter videos{QStringLiteral("Video"), {QStringLiteral("mp4")}};
    StartedTask<std::optional<QString>> opened(
        dialogs.openFile(context, QStringLiteral("Chọn video tham chiếu chuyển động"), videos));
    QFileDialog* dialog = showing();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Chọn video tham chiếu chuyển động"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Video (*.mp4)")});
    // A .png is accepted although the filter lists only mp4, because a full path passed to
    // selectFile is taken as chosen.
    choose(dialog, picture);
    ASSERT_TRUE(finishes(opened));
    EXPECT_EQ(opened.value(), std::optional<QString>(picture));

    StartedTask<std::optional<FileDialogs::PickedFile>> picked(dialogs.pickImage(context, {2048, 2048, 85}));
    dialog = showing();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList{QStringLiteral("Ảnh (*.jpg *.jpeg *.png *.webp *.bmp *.gif)")});
    choose(dialog, picture);
    ASSERT_TRUE(finishes(picked));
    // value() is empty when the task failed, in which case failure() is printed. The inner
    // optional is empty when nothing was chosen.
    ASSERT_TRUE(picked.value().has_value() && picked.value()->has_value()) << picked.failure().toStdString();
    const FileDialogs::PickedFile& result = **picked.value();
    EXPECT_EQ(result.name, QStringLiteral("áo.png"));
    EXPECT_EQ(result.path, picture);
    EXPECT_EQ(result.bytes, bytes) << "the file's bytes, unchanged";
}

TEST_F(QtFileDialogsTest, AChosenImageThatCannotBeReadFailsInVietnamese)
{
    StartedTask<std::optional<FileDialogs::PickedFile>> picked(dialogs.pickImage(context, {}));
    QFileDialog* dialog = showing();
    ASSERT_NE(dialog, nullptr);
    // Gone between the choice and the read.
    dialog->selectFile(Paths::documentsDir() + QStringLiteral("/mất.png"));
    // done(Accepted) skips the existence check that accept() applies in ExistingFile mode, so the
    // missing file reaches the read step.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    ASSERT_TRUE(finishes(picked));
    EXPECT_FALSE(picked.value().has_value());
    // The message names the file only, without its folder.
    EXPECT_EQ(picked.failure(), QStringLiteral("Không thể đọc tệp \"mất.png\"."));
}

TEST_F(QtFileDialogsTest, CancelledOrLeftWithoutItsWindowCompletesWithNothing)
{
    struct Case {
        const char* how;
        std::function<void(QtFileDialogsTest&, QFileDialog*)> end;
    };
    const Case cases[] = {
        {"cancelled", [](QtFileDialogsTest&, QFileDialog* dialog) { dialog->reject(); }},
        {"context deleted", [](QtFileDialogsTest& test, QFileDialog*) { delete test.context; }},
        {"window deleted", [](QtFileDialogsTest& test, QFileDialog*) { test.window.reset(); }},
    };
    for (const Case& c : cases) {
        // SetUp runs again for each case because an earlier case may have deleted the context or
        // the window. Reassigning the unique_ptr destroys any old window.
        SetUp();
        StartedTask<std::optional<QString>> saved(
            dialogs.saveFile(context, QStringLiteral("Lưu"), QStringLiteral("a.jpg"), {}));
        QPointer<QFileDialog> dialog = showing();
        ASSERT_NE(dialog, nullptr) << c.how;
        EXPECT_TRUE(dialog->nameFilters().value(0).contains(QLatin1Char('*'))) << "no filter: every file";
        c.end(*this, dialog);
        ASSERT_TRUE(finishes(saved)) << c.how;
        // A present outer optional means no failure, and an empty inner one means no path.
        // Cancelling and losing the window both end as "nothing" rather than as an error.
        ASSERT_TRUE(saved.value().has_value()) << c.how << ": " << saved.failure().toStdString();
        EXPECT_FALSE(saved.value()->has_value()) << c.how;
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, test::kWaitMs))
            << c.how << ": nothing left";
    }
}

TEST(QtFileDialogsFilter, NameFilterIsTheLabelAndThePatterns)
{
    struct Case {
        FileDialogs::Filter filter;
        QString expected;
    };
    const Case cases[] = {
        {{QStringLiteral("Ảnh"), {QStringLiteral("jpg")}}, QStringLiteral("Ảnh (*.jpg)")},
        {{QStringLiteral("Ảnh"), {QStringLiteral("jpg"), QStringLiteral("png")}},
         QStringLiteral("Ảnh (*.jpg *.png)")},
        {{QString(), {QStringLiteral("mp4")}}, QStringLiteral("(*.mp4)")},
    };
    // An empty label gives "(*.mp4)", with no leading space.
    for (const Case& c : cases)
        EXPECT_EQ(QtFileDialogs::nameFilter(c.filter), c.expected);
}

} // namespace
} // namespace velantis

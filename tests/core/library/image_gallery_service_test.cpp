// ImageGalleryService on a temporary documents folder: names, listing, same-millisecond saves,
// deletion limited to the gallery folder, clearing and a folder that has gone.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/library/image_gallery_service.h"
#include "platform/app_exception.h"
#include "platform/paths.h"
#include "support/debug_console.h"
#include "support/json_values.h"
#include "support/run_task.h"
#include "support/temp_root.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using test::runTask;

// Eight signature bytes plus 300 filler bytes make 308 bytes, the size the save line below must
// report.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x07');

class ImageGalleryServiceTest : public ::testing::Test {
protected:
    // The service is a shared instance that caches its folder, so it is reset both before and
    // after each test to keep one test's folder from leaking into the next.
    void SetUp() override { gallery().resetForTests(); }
    void TearDown() override { gallery().resetForTests(); }

    static ImageGalleryService& gallery() { return ImageGalleryService::instance(); }
    static QString folder() { return Paths::documentsDir() + "/velantis_images"; }
    static qint64 nowMs() { return Clock::instance().nowMs(); }

    static void writeFile(const QString& path, const QByteArray& content = "x")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList listedPaths()
    {
        QStringList paths;
        for (const QFileInfo& info : runTask(gallery().getAllImages()))
            paths.append(info.filePath());
        return paths;
    }
    static QStringList namesInFolder()
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    test::TempRoot root;
    // Members are built in declaration order, so the temporary root and the virtual clock exist
    // before scopedClock installs the clock for nowMs().
    test::VirtualClock clock{test::utc(2025, 3, 4, 5, 6, 7, 89)};
    test::ScopedClock scopedClock{clock};
    test::DebugConsole console;
};

TEST_F(ImageGalleryServiceTest, SaveKeepsTheBytesUnderTimeAndKindAndPrintsALine)
{
    const QString path = runTask(gallery().saveImage(kPng, "banner"));

    const QString name = QString::number(nowMs()) + "_banner.jpg";
    // A millisecond time in 2025 has 13 digits, and "_banner.jpg" has 11 characters.
    EXPECT_EQ(name.size(), 13 + 11);
    EXPECT_EQ(path, folder() + "/" + name);
    EXPECT_EQ(read(path), kPng);
    // A successful save leaves the resolved folder cached in the service.
    EXPECT_EQ(gallery().cachedDirectory(), folder());
    EXPECT_EQ(console.lines(), QStringList{"ImageGallery: saved " + name + " (308 bytes)"});
}

TEST_F(ImageGalleryServiceTest, FolderAndMissingParentsAreCreatedOnFirstUse)
{
    // The override points documents at a path whose parents do not exist yet.
    Paths::setOverride(Paths::Kind::Documents, root.path() + "/not/yet/there");
    EXPECT_FALSE(QFileInfo::exists(folder()));

    EXPECT_EQ(gallery().directory(), root.path() + "/not/yet/there/velantis_images");
    EXPECT_TRUE(QFileInfo(folder()).isDir());
}

TEST_F(ImageGalleryServiceTest, KindsAreReadBackFromTheNames)
{
    const QString kinds[] = {"original", "extract",          "composite",        "extracted",
                             "banner",   "multi_angle_grid", "expression_sheet", "photobox_strip",
                             "wf-tryon", "wf-output",        "pts_relight",      "ảnh đẹp"};
    QStringList saved;
    // Each save is one millisecond after the last, so the newest-first listing returns the kinds
    // in reverse order, which is what prepend builds.
    for (const QString& kind : kinds) {
        saved.prepend(kind);
        runTask(gallery().saveImage("x", kind));
        clock.advance(std::chrono::milliseconds(1));
    }

    QStringList readBack;
    for (const QString& path : listedPaths()) {
        const QString name = QFileInfo(path).fileName();
        const qsizetype separator = name.indexOf('_');
        ASSERT_TRUE(name.endsWith(".jpg")) << name.toStdString();
        // The kind is the text between the first '_' and the trailing ".jpg", so kinds holding
        // '_', '-' or non-ASCII letters still come back whole.
        readBack.append(name.mid(separator + 1, name.size() - separator - 1 - 4));
    }
    EXPECT_EQ(readBack, saved); // newest first
}

TEST_F(ImageGalleryServiceTest, ListingKeepsLowerCaseJpgAndPngDirectlyInTheFolderNewestFirst)
{
    // Resolving the directory first creates the folder before files are written into it.
    gallery().directory();
    const char* files[] = {"1700000000000_a.jpg", "1700000000002_b.png",    "1700000000003_c.JPG",
                           "1700000000004_d.PNG", "1700000000005_e.jpeg",   "1700000000006_f.jpg.txt",
                           "notes.txt",           "sub/1800000000000_g.jpg"};
    for (const char* name : files)
        writeFile(folder() + "/" + name);
    QDir(folder()).mkdir("1900000000000_folder.jpg");

    // Only b (…002) and a (…000) qualify, ordered by their time prefix descending. Upper-case
    // extensions, .jpeg, the sub folder and a directory named like an image are all left out.
    EXPECT_EQ(listedPaths(),
              (QStringList{folder() + "/1700000000002_b.png", folder() + "/1700000000000_a.jpg"}));
}

TEST_F(ImageGalleryServiceTest, SameMillisecondSavesAllSurvive)
{
    const qint64 ms = nowMs();
    const QString extract = runTask(gallery().saveImage("E", "extract"));
    const QString original = runTask(gallery().saveImage("O", "original"));
    const QString again = runTask(gallery().saveImage("O2", "original"));

    // Different kinds share the millisecond and list by kind, descending.
    EXPECT_EQ(extract, folder() + QString("/%1_extract.jpg").arg(ms));
    // Different kinds at the same millisecond get different names, so nothing is overwritten.
    EXPECT_EQ(original, folder() + QString("/%1_original.jpg").arg(ms));
    // The same kind again takes the next millisecond instead of overwriting the first image.
    EXPECT_EQ(again, folder() + QString("/%1_original.jpg").arg(ms + 1));
    // Same-millisecond names list in descending order, so "original" comes before "extract".
    EXPECT_EQ(listedPaths(), (QStringList{again, original, extract}));
    EXPECT_EQ(read(extract), "E");
    EXPECT_EQ(read(original), "O");
    EXPECT_EQ(read(again), "O2");

    // The clock catching up with a name already taken moves on again.
    clock.advance(std::chrono::milliseconds(1));
    // The clock now reads ms+1, which "again" already holds, so the save moves to ms+2.
    EXPECT_EQ(runTask(gallery().saveImage("O3", "original")),
              folder() + QString("/%1_original.jpg").arg(ms + 2));
}

TEST_F(ImageGalleryServiceTest, KindsThatCouldNameAnotherFolderAreRefused)
{
    // Any kind holding a slash, a backslash or ".." is refused, including "x..y", which names no
    // other folder.
    const QString kinds[] = {"../escape", "a/b", "a\\b", "..", "x..y"};
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        EXPECT_THROW(runTask(gallery().saveImage("x", kind)), AppException);
    }
    EXPECT_TRUE(namesInFolder().isEmpty()) << namesInFolder().join(", ").toStdString();
    // Neither the gallery nor the documents folder gains a file, and no save line is printed, so
    // refusal happens before any write.
    EXPECT_EQ(QDir(Paths::documentsDir()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(ImageGalleryServiceTest, DeleteTouchesOnlyFilesDirectlyInTheGallery)
{
    const QString kept = runTask(gallery().saveImage("k", "banner"));
    const struct {
        const char* file;      // created relative to the documents folder
        const char* requested; // handed to deleteImage, relative to the documents folder
        bool deleted;
    } cases[] = {
        {"velantis_images/1_a.jpg", "velantis_images/1_a.jpg", true},
        {"velantis_images/2_b.jpg", "velantis_images/sub/../2_b.jpg", true},
        {"outside.jpg", "outside.jpg", false},
        {"outside2.jpg", "velantis_images/../outside2.jpg", false},
        {"velantis_images/sub/3_c.jpg", "velantis_images/sub/3_c.jpg", false},
        {"velantis_images_other/4_d.jpg", "velantis_images_other/4_d.jpg", false},
    };
    const QString documents = Paths::documentsDir() + "/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        writeFile(documents + c.file);
        runTask(gallery().deleteImage(documents + c.requested));
        EXPECT_EQ(QFileInfo::exists(documents + c.file), !c.deleted);
    }
    // A missing file and the folder itself are no error and change nothing.
    runTask(gallery().deleteImage(folder() + "/9_missing.jpg"));
    // Asking to delete the gallery folder itself is a no-op that leaves the folder in place.
    runTask(gallery().deleteImage(folder()));
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_EQ(read(kept), "k");
}

TEST_F(ImageGalleryServiceTest, ClearAllLeavesAnEmptyFolder)
{
    runTask(gallery().saveImage("a", "banner"));
    // Clearing also removes subfolders and non-image files, not only listed images.
    writeFile(folder() + "/sub/deep.jpg");
    writeFile(folder() + "/notes.txt");

    runTask(gallery().clearAll());

    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_TRUE(namesInFolder().isEmpty()) << namesInFolder().join(", ").toStdString();
    EXPECT_TRUE(listedPaths().isEmpty());
}

TEST_F(ImageGalleryServiceTest, AFolderRemovedWhileRunningListsNothingAndFailsSaves)
{
    // The folder is resolved and cached first, then removed behind the service's back.
    gallery().directory();
    ASSERT_TRUE(QDir(folder()).removeRecursively());

    EXPECT_TRUE(listedPaths().isEmpty());
    runTask(gallery().clearAll());
    // Clearing with the folder gone does not create it again.
    EXPECT_FALSE(QFileInfo::exists(folder())); // not brought back until the next start

    // The error names the full target path, then ": ", then the system's reason.
    const QString expected = folder() + QString("/%1_banner.jpg: ").arg(nowMs());
    try {
        runTask(gallery().saveImage("x", "banner"));
        ADD_FAILURE() << "the save did not fail";
    } catch (const AppException& error) {
        EXPECT_TRUE(error.message().startsWith("Không thể ghi tệp " + expected))
            << error.message().toStdString();
        EXPECT_FALSE(error.message().endsWith(": ")); // the system's reason follows
    }
}

TEST_F(ImageGalleryServiceTest, AFolderThatCannotBeCreatedFailsTheSaveAndIsTriedAgain)
{
    // A plain file stands where the documents folder should be, so the gallery folder cannot be
    // created under it.
    writeFile(root.path() + "/blocker");
    Paths::setOverride(Paths::Kind::Documents, root.path() + "/blocker");

    try {
        runTask(gallery().saveImage("x", "banner"));
        ADD_FAILURE() << "the save did not fail";
    } catch (const AppException& error) {
        EXPECT_TRUE(error.message().startsWith("Không thể tạo thư mục " + folder() + ": "))
            << error.message().toStdString();
    }
    // A failed creation caches nothing, so the next call resolves the folder again instead of
    // reusing a bad path.
    EXPECT_TRUE(gallery().cachedDirectory().isEmpty());

    // With documents under a real folder again, the retried save lands in the gallery folder.
    Paths::setRoot(root.path());
    EXPECT_EQ(QFileInfo(runTask(gallery().saveImage("x", "banner"))).path(), folder());
}

} // namespace
} // namespace velantis

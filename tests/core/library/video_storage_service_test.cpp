// VideoStorageService on a temporary documents folder: the files of a video, the listing and its
// entries, damaged records, thumbnail lookup, deletion and ids that could name another folder.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "core/library/video_storage_service.h"
#include "platform/app_exception.h"
#include "platform/paths.h"
#include "support/debug_console.h"
#include "support/json_values.h"
#include "support/run_task.h"
#include "support/temp_root.h"

namespace velantis {
namespace {

using test::runTask;

// The six record keys every listing entry carries, filled with "" when the record lacks them.
const QStringList kMetadataKeys{"clothing_vi", "clothing_en", "background_name",
                                "model_name",  "model_id",    "background_id"};

const QVariantMap kCreateVideoRecord{
    {"clothing_vi", "Video thời trang"},
    {"clothing_en", "wearing the fashion clothing shown in the reference image"},
    {"background_id", "custom"},
    {"background_name", "Của tôi"},
    {"model_id", "model_3"},
    {"model_name", "Linh"}};

const QVariantMap kDanceRecord{
    {"type", "dance_video"}, {"resolution", "720p"}, {"duration", 10}, {"model", "motion-control-3.0"}};

class VideoStorageServiceTest : public ::testing::Test {
protected:
    static VideoStorageService& videos() { return VideoStorageService::instance(); }
    static QString folder() { return Paths::documentsDir() + "/velantis_videos"; }
    static QString fileOf(const QString& name) { return folder() + "/" + name; }

    // A file in the video folder of the given size (sparse) and, when given, modification time.
    static void writeFile(const QString& name, const QByteArray& content = "x",
                          const QDateTime& modified = {})
    {
        QDir().mkpath(QFileInfo(fileOf(name)).path());
        QFile file(fileOf(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        file.write(content);
        if (modified.isValid()) {
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }
    // Resizing makes a file of the given size without writing its bytes. The time is set again
    // because the resize changes it.
    static void writeSized(const QString& name, qint64 size, const QDateTime& modified)
    {
        writeFile(name, {}, modified);
        ASSERT_TRUE(QFile::resize(fileOf(name), size));
        QFile file(fileOf(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList namesInFolder() { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    test::TempRoot root;
    test::DebugConsole console;
};

TEST_F(VideoStorageServiceTest, SavesWriteTheFilesOfAVideo)
{
    const QString video = runTask(videos().saveVideo("old video bytes", "1700000000000_0"));
    EXPECT_EQ(video, fileOf("1700000000000_0.mp4"));
    // A successful save prints one line naming the saved path.
    EXPECT_EQ(console.lines(), QStringList{"Video saved: " + video});

    // A second save replaces the bytes entirely.
    EXPECT_EQ(runTask(videos().saveVideo("new", "1700000000000_0")), video);
    EXPECT_EQ(read(video), "new");

    const QString thumb = runTask(videos().saveThumbnail("jpeg bytes", "1700000000000_0"));
    EXPECT_EQ(thumb, fileOf("1700000000000_0_thumb.jpg"));
    EXPECT_EQ(read(thumb), "jpeg bytes");

    runTask(videos().saveMetadata("1700000000000_0", kCreateVideoRecord));
    const QByteArray json = read(fileOf("1700000000000_0.json"));
    // The record is written as compact JSON on one line.
    EXPECT_FALSE(json.contains('\n')) << json.toStdString();
    EXPECT_EQ(test::jsonObject(json), QJsonObject::fromVariantMap(kCreateVideoRecord));
    EXPECT_EQ(runTask(videos().loadMetadata("1700000000000_0")), kCreateVideoRecord);
    // A missing record gives nullopt, not an error.
    EXPECT_EQ(runTask(videos().loadMetadata("missing")), std::nullopt);
}

TEST_F(VideoStorageServiceTest, ListingBuildsOneEntryPerLowerCaseMp4NewestFirst)
{
    const QDateTime older = test::utc(2024, 5, 6, 7, 8, 9, 123);
    const QDateTime newer = older.addSecs(60);
    // 1572864 bytes is exactly 1.5 MiB.
    writeSized("1700000000000_0.mp4", 1572864, older);
    runTask(videos().saveMetadata("1700000000000_0", kCreateVideoRecord));
    writeSized("dance_1700000001000.mp4", 1000, newer);
    runTask(videos().saveMetadata("dance_1700000001000", kDanceRecord));
    // Not listed: an upper-case extension, a lone record, a thumbnail, a folder named like a video.
    writeFile("LOUD.MP4");
    writeFile("lonely.json", "{}");
    writeFile("1700000000000_0_thumb.jpg");
    QDir(folder()).mkdir("folder.mp4");

    const QList<QVariantMap> entries = runTask(videos().listVideos());

    ASSERT_EQ(entries.size(), 2);
    // The dance record holds none of the six keys, so all of them list as "". Its own keys such as
    // type are not carried into the entry.
    const QVariantMap dance{{"video_id", "dance_1700000001000"},
                            {"filename", "dance_1700000001000.mp4"},
                            {"size_mb", "0.00"},
                            {"created_at", newer.toMSecsSinceEpoch() / 1000.0},
                            {"clothing_vi", ""},
                            {"clothing_en", ""},
                            {"background_name", ""},
                            {"model_name", ""},
                            {"model_id", ""},
                            {"background_id", ""}};
    EXPECT_EQ(entries[0], dance);

    QVariantMap created = kCreateVideoRecord;
    created.insert(QVariantMap{{"video_id", "1700000000000_0"},
                               {"filename", "1700000000000_0.mp4"},
                               {"size_mb", "1.50"},
                               {"created_at", 1714979289.123}});
    EXPECT_EQ(entries[1], created);
    // The type check guards against created_at being stored as a whole number or as text.
    EXPECT_EQ(entries[1].value("created_at").metaType().id(), QMetaType::Double);
}

TEST_F(VideoStorageServiceTest, SizesAreMebibytesWithTwoDecimals)
{
    const struct {
        qint64 bytes;
        const char* sizeMb;
    } cases[] = {{0, "0.00"},       {5242, "0.00"},    {5243, "0.01"},
                 {1048576, "1.00"}, {5000000, "4.77"}, {1572864, "1.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The same file name is rewritten each case, so the listing always has one entry.
        writeSized("v.mp4", c.bytes, test::utc(2024, 1, 1, 0, 0, 0, 0));
        const QList<QVariantMap> entries = runTask(videos().listVideos());
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].value("size_mb"), QVariant(QString(c.sizeMb)));
    }
}

TEST_F(VideoStorageServiceTest, MissingNullAndOtherKeysOfARecordListAsEmptyTexts)
{
    writeFile("v1.mp4");
    // The record has a null value, a number value and a key outside the six.
    writeFile("v1.json", R"({"clothing_vi":null,"model_name":"Linh","source":"workflow","model_id":7})");
    writeFile("v2.mp4.mp4");

    QList<QVariantMap> entries = runTask(videos().listVideos());
    ASSERT_EQ(entries.size(), 2);
    // Both files were written just now, so their listing order is not fixed, and sorting by
    // filename pins it down.
    std::sort(entries.begin(), entries.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value("filename").toString() < b.value("filename").toString();
    });

    // A null stored value lists as "", the same as a missing key.
    EXPECT_EQ(entries[0].value("clothing_vi"), QVariant(QString()));
    EXPECT_EQ(entries[0].value("clothing_en"), QVariant(QString()));
    EXPECT_EQ(entries[0].value("model_name"), QVariant(QString("Linh")));
    EXPECT_EQ(entries[0].value("model_id").toInt(), 7); // stored values are passed on as they are
    EXPECT_FALSE(entries[0].contains("source"));
    // Only the final ".mp4" is taken off the name to make the id.
    EXPECT_EQ(entries[1].value("video_id"), QVariant(QString("v2.mp4")));
    EXPECT_EQ(entries[1].value("filename"), QVariant(QString("v2.mp4.mp4")));
    for (const QString& key : kMetadataKeys)
        EXPECT_EQ(entries[1].value(key), QVariant(QString())) << key.toStdString();
}

TEST_F(VideoStorageServiceTest, ADamagedRecordCountsAsMissingInsteadOfFailingTheListing)
{
    // Broken JSON, an array, a bare string, empty content and null are all not objects.
    const QByteArray damaged[] = {"{not json", "[1,2]", "\"text\"", "", "null"};
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        console.clear();
        writeFile("good.mp4", "x", test::utc(2024, 1, 1, 0, 0, 0, 0));
        runTask(videos().saveMetadata("good", kCreateVideoRecord));
        // bad is a day newer than good, so it lists first.
        writeFile("bad.mp4", "x", test::utc(2024, 1, 2, 0, 0, 0, 0));
        writeFile("bad.json", content);

        const QList<QVariantMap> entries = runTask(videos().listVideos());

        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0].value("video_id"), QVariant(QString("bad")));
        for (const QString& key : kMetadataKeys)
            EXPECT_EQ(entries[0].value(key), QVariant(QString())) << key.toStdString();
        EXPECT_EQ(entries[1].value("clothing_vi"), QVariant(QString("Video thời trang")));
        // Exactly one diagnostic line is printed per listing, and it names the damaged record's
        // path.
        ASSERT_EQ(console.lines().size(), 1);
        EXPECT_TRUE(console.lines()[0].startsWith("Video metadata ignored: " + fileOf("bad.json")))
            << console.lines()[0].toStdString();
        // Loading the damaged record directly also gives nullopt instead of throwing.
        EXPECT_EQ(runTask(videos().loadMetadata("bad")), std::nullopt);
    }
}

TEST_F(VideoStorageServiceTest, AnEmptyOrMissingFolderListsNothing)
{
    // The folder starts missing, and listing neither fails nor returns entries.
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_TRUE(runTask(videos().listVideos()).isEmpty());
    EXPECT_TRUE(QFileInfo(folder()).isDir()); // every call creates the folder when missing
    EXPECT_TRUE(runTask(videos().listVideos()).isEmpty());
}

TEST_F(VideoStorageServiceTest, LookupsFindExistingFilesOnly)
{
    const struct {
        QStringList thumbnails; // extensions present
        const char* found;      // extension found, "" for none
    } cases[] = {
        {{"jpg", "jpeg", "png"}, "jpg"},
        {{"jpeg", "png"}, "jpeg"},
        {{"png"}, "png"},
        {{"gif", "JPG"}, ""},
        {{}, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QString("v%1").arg(++n);
        SCOPED_TRACE(id.toStdString());
        for (const QString& extension : c.thumbnails)
            writeFile(id + "_thumb." + extension);
        const std::optional<QString> found = runTask(videos().getThumbnailPath(id));
        // An empty expected string means no thumbnail should be found.
        if (*c.found) {
            EXPECT_EQ(found, fileOf(id + "_thumb." + c.found));
        } else {
            EXPECT_EQ(found, std::nullopt);
        }
    }

    writeFile("present.mp4");
    EXPECT_EQ(runTask(videos().getVideoPath("present")), fileOf("present.mp4"));
    EXPECT_EQ(runTask(videos().getVideoPath("absent")), std::nullopt);
    QDir(folder()).mkdir("folder.mp4");
    // A directory named like a video is not returned as a video path.
    EXPECT_EQ(runTask(videos().getVideoPath("folder")), std::nullopt);
}

TEST_F(VideoStorageServiceTest, DeleteRemovesTheVideoRecordAndJpgOrPngThumbnails)
{
    const char* files[] = {"v1.mp4",        "v1.json", "v1_thumb.jpg", "v1_thumb.png",
                           "v1_thumb.jpeg", "v10.mp4", "v10.json",     "v1.MP4"};
    for (const char* name : files)
        writeFile(name);

    runTask(videos().deleteVideo("v1"));
    // Deleting v1 takes the mp4, the record and the jpg and png thumbnails only. The jpeg
    // thumbnail, the upper-case MP4 and v10, whose name begins with "v1", all stay.
    EXPECT_EQ(namesInFolder(), (QStringList{"v1.MP4", "v10.json", "v10.mp4", "v1_thumb.jpeg"}));

    // Missing files are skipped without error.
    runTask(videos().deleteVideo("v1"));
    runTask(videos().deleteVideo("never"));
    EXPECT_EQ(namesInFolder().size(), 4);
}

TEST_F(VideoStorageServiceTest, IdsThatCouldNameAnotherFolderAreRefused)
{
    // Files that a careless join would reach from the video folder.
    const QString documents = Paths::documentsDir() + "/";
    // These are the files "../x" would reach if joined straight onto the video folder.
    const char* outside[] = {"x.mp4", "x.json", "x_thumb.jpg", "x_thumb.png"};
    for (const char* name : outside) {
        QFile file(documents + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    // These are the files "a/b" would reach inside a subfolder.
    writeFile("a/b.mp4");
    writeFile("a/b_thumb.jpg");

    // Any id holding a slash, a backslash or ".." is refused, and "x..y" is refused too.
    const QString ids[] = {"../x", "a/b", "a\\b", "..", "x..y"};
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        // Saves throw for such ids, lookups and loads give nullopt, and delete does nothing and
        // raises no error.
        EXPECT_THROW(runTask(videos().saveVideo("v", id)), AppException);
        EXPECT_THROW(runTask(videos().saveThumbnail("t", id)), AppException);
        EXPECT_THROW(runTask(videos().saveMetadata(id, kDanceRecord)), AppException);
        EXPECT_EQ(runTask(videos().getVideoPath(id)), std::nullopt);
        EXPECT_EQ(runTask(videos().getThumbnailPath(id)), std::nullopt);
        EXPECT_EQ(runTask(videos().loadMetadata(id)), std::nullopt);
        runTask(videos().deleteVideo(id));
    }
    // Every file outside keeps its content, and the video folder gains no new file.
    for (const char* name : outside)
        EXPECT_EQ(read(documents + name), "{}") << name;
    EXPECT_TRUE(QFileInfo::exists(fileOf("a/b.mp4")));
    EXPECT_TRUE(QFileInfo::exists(fileOf("a/b_thumb.jpg")));
    EXPECT_TRUE(namesInFolder().isEmpty()) << namesInFolder().join(", ").toStdString();
}

TEST_F(VideoStorageServiceTest, FileSystemFailuresNameThePathAndTheReason)
{
    {
        // An empty file stands where the documents folder should be, so the video folder cannot be
        // created.
        QFile blocker(root.path() + "/blocker");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Paths::setOverride(Paths::Kind::Documents, root.path() + "/blocker");
    try {
        runTask(videos().saveVideo("v", "v1"));
        ADD_FAILURE() << "the save did not fail";
    } catch (const AppException& error) {
        EXPECT_TRUE(error.message().startsWith("Không thể tạo thư mục " + folder() + ": "))
            << error.message().toStdString();
        EXPECT_FALSE(error.message().endsWith(": "));
    }
    // Listing creates the folder when it is missing, so it fails in the same way instead of
    // returning nothing.
    EXPECT_THROW(runTask(videos().listVideos()), AppException);

    // A folder standing where the video file should be written.
    Paths::setRoot(root.path());
    // A directory named like the target file makes opening it for writing fail.
    QDir().mkpath(fileOf("v2.mp4"));
    try {
        runTask(videos().saveVideo("v", "v2"));
        ADD_FAILURE() << "the save did not fail";
    } catch (const AppException& error) {
        EXPECT_TRUE(error.message().startsWith("Không thể ghi tệp " + fileOf("v2.mp4") + ": "))
            << error.message().toStdString();
        EXPECT_FALSE(error.message().endsWith(": "));
    }
}

// The disk fills up once any file reaches `bytes`: a write past that fails (EFBIG) after part of
// the data has reached the file, as on a full disk.
class DiskFullAfter {
public:
    // Lowers the file-size limit to the given byte count and keeps the old limit and signal action
    // to put back later. Only the soft limit changes; the hard limit is kept.
    explicit DiskFullAfter(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previousLimit_);
        struct sigaction ignore = {};
        // Going past the limit raises SIGXFSZ, which ends the process by default. An empty handler
        // lets the write fail with EFBIG instead.
        ignore.sa_handler = [](int) {};
        sigaction(SIGXFSZ, &ignore, &previousAction_);
        const rlimit limit{bytes, previousLimit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and the signal action in that order when the scope ends.
    ~DiskFullAfter()
    {
        setrlimit(RLIMIT_FSIZE, &previousLimit_);
        sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

private:
    rlimit previousLimit_{};
    struct sigaction previousAction_ = {};
};

TEST_F(VideoStorageServiceTest, AFailedWriteLeavesNoPartialFileAndKeepsTheEarlierOne)
{
    runTask(videos().saveVideo("earlier", "kept"));
    runTask(videos().saveMetadata("kept", {{"model_name", "Linh"}}));
    console.clear();
    // The 256 KiB payload is far past the 16-byte limit, so every video and thumbnail write is cut
    // short.
    const QByteArray video(256 * 1024, 'v');
    const struct {
        const char* file;
        std::function<void()> save;
    } saves[] = {
        {"new.mp4", [&] { runTask(videos().saveVideo(video, "new")); }},
        {"kept.mp4", [&] { runTask(videos().saveVideo(video, "kept")); }},
        {"new.json", [] { runTask(videos().saveMetadata("new", kCreateVideoRecord)); }},
        {"kept.json", [] { runTask(videos().saveMetadata("kept", kCreateVideoRecord)); }},
        {"new_thumb.jpg", [&] { runTask(videos().saveThumbnail(video, "new")); }},
    };
    // Nothing is printed while the disk is full: a test log redirected to a file would lose it.
    QStringList failures;
    {
        // The limit applies to every file this process writes, so the scope is kept to the saves
        // alone.
        const DiskFullAfter full(16);
        for (const auto& save : saves) {
            try {
                save.save();
                // A null entry marks a save that did not throw, and it fails the prefix check
                // below.
                failures.append(QString());
            } catch (const AppException& error) {
                failures.append(error.message());
            }
        }
    }
    ASSERT_EQ(failures.size(), qsizetype(std::size(saves)));
    for (qsizetype i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(saves[i].file);
        EXPECT_TRUE(failures[i].startsWith("Không thể ghi tệp " + fileOf(saves[i].file) + ": "))
            << "the save did not fail as expected: " << failures[i].toStdString();
    }

    // Only the earlier kept files remain, with no new or partial file beside them.
    EXPECT_EQ(namesInFolder(), (QStringList{"kept.json", "kept.mp4"}));
    EXPECT_EQ(read(fileOf("kept.mp4")), "earlier");
    const QList<QVariantMap> entries = runTask(videos().listVideos());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value("video_id"), QVariant(QString("kept")));
    // The earlier record survived the failed rewrite, since the listing still reads its
    // model_name.
    EXPECT_EQ(entries[0].value("model_name"), QVariant(QString("Linh")));
    // Lines printed before the limit was set were cleared, so any line here would come from a
    // failed save.
    EXPECT_TRUE(console.lines().isEmpty()) << "no failed save says it saved";
}

TEST_F(VideoStorageServiceTest, ListedIdsNameTheirOwnFilesOnly)
{
    // Each file holds its own name, so a read shows which file survived.
    for (const char* name : {"x.mp4", "x.json", "x.mp4.mp4", "x.mp4.json", "x.mp4_thumb.jpg", "y.mp4x.mp4"})
        writeFile(name, name);

    QList<QVariantMap> entries = runTask(videos().listVideos());
    QStringList ids;
    for (const QVariantMap& entry : entries) {
        const QString id = entry.value("video_id").toString();
        ids.append(id);
        EXPECT_EQ(runTask(videos().getVideoPath(id)), fileOf(entry.value("filename").toString()));
    }
    ids.sort();
    // Only the final ".mp4" is taken off, so x.mp4.mp4 lists as "x.mp4" and y.mp4x.mp4 as
    // "y.mp4x".
    EXPECT_EQ(ids, (QStringList{"x", "x.mp4", "y.mp4x"}));

    // Deleting "x.mp4" removes x.mp4.mp4, x.mp4.json and x.mp4_thumb.jpg only, and leaves the
    // video whose file is named x.mp4.
    runTask(videos().deleteVideo("x.mp4"));
    EXPECT_EQ(namesInFolder(), (QStringList{"x.json", "x.mp4", "y.mp4x.mp4"}));
    EXPECT_EQ(read(fileOf("x.mp4")), "x.mp4");
}

} // namespace
} // namespace velantis

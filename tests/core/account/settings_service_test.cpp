// SettingsService: the per-user file in the documents folder, its defaults, migration and the
// files it cannot read or write.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/account/settings_service.h"
#include "platform/paths.h"
#include "support/debug_console.h"
#include "support/run_task.h"
#include "support/temp_root.h"

namespace velantis {
namespace {

using test::runTask;

// Every test gets its own TempRoot and DebugConsole as members. The shared SettingsService
// singleton is reset on both sides of each test, so a user id or settings loaded by one test never
// carry into the next.
class SettingsServiceTest : public ::testing::Test {
protected:
    // Reset before the test as well as after it, so a test never sees state left by an earlier
    // test that failed midway.
    void SetUp() override { service().reset(); }
    void TearDown() override { service().reset(); }

    static SettingsService& service() { return SettingsService::instance(); }
    // Builds the path the service is expected to use, so tests can plant a file or inspect it
    // without going through the service.
    static QString fileOf(const QString& name) { return Paths::documentsDir() + "/" + name; }

    // ASSERT_TRUE inside a void helper only returns from the helper; the calling test keeps
    // running after a failed open.
    static void write(const QString& name, const QByteArray& content)
    {
        QFile file(fileOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray read(const QString& name)
    {
        QFile file(fileOf(name));
        // A missing or unopenable file gives an empty array. readObject then turns that into an
        // empty object, so a check fails on content rather than crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QJsonObject readObject(const QString& name)
    {
        // Text that is not a JSON object, including an empty array, parses to an empty
        // QJsonObject.
        return QJsonDocument::fromJson(read(name)).object();
    }

    test::TempRoot root;
    test::DebugConsole console;
};

// The exact object a new user's file must hold. It is compared whole, so any extra key the service
// wrote would fail the test.
const QJsonObject kDefaults{{"resolution", "1080p"},
                            {"background_id", "maychaybo"},
                            {"model_id", "model_1"},
                            {"generate_audio", true}};

TEST_F(SettingsServiceTest, FirstLoadOfAUserWritesTheDefaultsCompactly)
{
    runTask(service().load(QStringLiteral("u1")));

    // The per-user name has the form app_settings_<id>.json; the file with no user id is
    // app_settings.json.
    EXPECT_EQ(service().fileName(), "app_settings_u1.json");
    EXPECT_EQ(service().resolution(), "1080p");
    EXPECT_EQ(service().backgroundId(), "maychaybo");
    EXPECT_EQ(service().modelId(), "model_1");
    EXPECT_TRUE(service().generateAudio());
    const QByteArray content = read("app_settings_u1.json");
    EXPECT_EQ(QJsonDocument::fromJson(content).object(), kDefaults);
    // No newline anywhere in the content means the JSON was written in compact form rather than
    // indented.
    EXPECT_FALSE(content.contains('\n')) << content.toStdString();
}

TEST_F(SettingsServiceTest, ResolutionOfOlderFilesIsMigratedAndWrittenBack)
{
    // Each case stores raw JSON text for resolution, loads it, and expects the getter and the
    // rewritten file to agree. For example "HD" loads as "720p" and the file then holds "720p".
    // null and "" become "1080p", while an unknown value such as "8K" passes through unchanged.
    const struct {
        const char* stored; // JSON value text
        const char* loaded;
    } cases[] = {
        {R"("HD")", "720p"},     {R"("FHD")", "1080p"}, {R"("4K")", "1080p"},
        {R"("")", "1080p"},      {"null", "1080p"},     {R"("720p")", "720p"},
        {R"("1080p")", "1080p"}, {R"("8K")", "8K"}, // not one of the older names: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The file holds only the resolution key, so the other settings are missing and must come
        // from the defaults.
        write("app_settings_u1.json", QByteArray(R"({"resolution":)") + c.stored + "}");
        runTask(service().load(QStringLiteral("u1")));
        EXPECT_EQ(service().resolution(), c.loaded);
        EXPECT_EQ(readObject("app_settings_u1.json").value("resolution").toString(), c.loaded);
    }
}

TEST_F(SettingsServiceTest, UnreadableFilesFallBackToTheDefaultsAndAreReplaced)
{
    // In order: malformed JSON, an array, a bare string and an empty file. None of them is an
    // object.
    const QByteArray cases[] = {"{not json", "[1,2,3]", "\"text\"", ""};
    for (const QByteArray& content : cases) {
        SCOPED_TRACE(content.toStdString());
        // The console is cleared per case so that exactly one error line is counted for each
        // content.
        console.clear();
        write("app_settings_u1.json", content);
        runTask(service().load(QStringLiteral("u1")));
        EXPECT_EQ(service().settings(), SettingsService::defaults());
        EXPECT_EQ(readObject("app_settings_u1.json"), kDefaults);
        // ASSERT rather than EXPECT, so that first() is never called on an empty list.
        ASSERT_EQ(console.lines().size(), 1) << console.lines().join('\n').toStdString();
        EXPECT_TRUE(console.lines().first().startsWith("SettingsService._loadLocal error: "));
    }
}

// Wrong kinds, nulls and unknown keys stay in the stored object. Each getter answers its default
// when its value has the wrong kind.
TEST_F(SettingsServiceTest, ExtraKeysNonesAndWrongKindsAreKeptWhileGettersAnswerDefaults)
{
    write("app_settings_u1.json",
          R"({"model_id":null,"background_id":7,"generate_audio":"yes","theme":"dark","resolution":"720p"})");
    runTask(service().load(QStringLiteral("u1")));

    EXPECT_EQ(service().modelId(), "model_1");
    EXPECT_EQ(service().backgroundId(), "maychaybo");
    EXPECT_TRUE(service().generateAudio());
    EXPECT_EQ(service().resolution(), "720p");

    // A setter rewrites only its own key. The null model_id, the numeric background_id and the
    // unknown theme key survive the save, and "yes" becomes false.
    runTask(service().setGenerateAudio(false));
    const QJsonObject stored = readObject("app_settings_u1.json");
    EXPECT_TRUE(stored.value("model_id").isNull());
    EXPECT_EQ(stored.value("background_id").toInt(), 7);
    EXPECT_EQ(stored.value("theme").toString(), "dark");
    EXPECT_EQ(stored.value("generate_audio"), QJsonValue(false));
}

TEST_F(SettingsServiceTest, SettersPersistForTheNextLoad)
{
    runTask(service().load(QStringLiteral("u1")));
    runTask(service().setModelId(QStringLiteral("model_3")));
    runTask(service().setBackgroundId(QStringLiteral("studio")));
    runTask(service().setGenerateAudio(false));

    // reset clears memory only: getters answer defaults until load reads the user's file again.
    service().reset();
    EXPECT_EQ(service().modelId(), "model_1");
    runTask(service().load(QStringLiteral("u1")));
    EXPECT_EQ(service().modelId(), "model_3");
    EXPECT_EQ(service().backgroundId(), "studio");
    EXPECT_FALSE(service().generateAudio());
}

TEST_F(SettingsServiceTest, LoadWithoutIdKeepsTheUserUntilReset)
{
    runTask(service().load(QStringLiteral("u1")));
    runTask(service().setModelId(QStringLiteral("model_2")));

    // load() with no argument keeps the current user, here u1, and does not fall back to the
    // shared file.
    runTask(service().load());
    EXPECT_EQ(service().userId(), QStringLiteral("u1"));
    EXPECT_EQ(service().modelId(), "model_2");

    service().reset();
    EXPECT_FALSE(service().userId().has_value());
    EXPECT_EQ(service().settings(), SettingsService::defaults());
    // reset neither deletes nor rewrites the user's file.
    EXPECT_EQ(readObject("app_settings_u1.json").value("model_id").toString(), "model_2"); // untouched

    // Once no user is set, load() with no id uses the shared app_settings.json and creates it with
    // the defaults.
    runTask(service().load());
    EXPECT_EQ(service().getLocalFile(), fileOf("app_settings.json"));
    EXPECT_EQ(service().modelId(), "model_1");
    EXPECT_TRUE(QFileInfo::exists(fileOf("app_settings.json")));

    // An empty string id is treated like no id at all.
    runTask(service().load(QString()));
    EXPECT_EQ(service().fileName(), "app_settings.json");
}

TEST_F(SettingsServiceTest, UserIdsCannotLeaveTheDocumentsFolder)
{
    const QString documents = QDir(Paths::documentsDir()).canonicalPath();
    // The ids cover parent references, forward and back slashes, an absolute path, a
    // percent-encoded slash and a drive-letter colon.
    const QString ids[] = {"../escape", "..", "a/b", "a\\b", "/etc/passwd", "a%2Fb", "c:x"};
    QStringList files;
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        runTask(service().load(id));
        const QFileInfo file(service().getLocalFile());
        EXPECT_TRUE(file.exists());
        // Comparing canonical paths catches a file that ended up anywhere other than directly
        // inside the documents folder.
        EXPECT_EQ(QDir(file.absolutePath()).canonicalPath(), documents);
        EXPECT_TRUE(file.fileName().startsWith("app_settings_"));
        files.append(file.fileName());
    }
    files.removeDuplicates();
    // Distinct ids must map to distinct files; for example "a/b" and "a%2Fb" must not collide.
    EXPECT_EQ(files.size(), int(std::size(ids))); // no two ids share a file
    // The root's own folder gets no files, and the documents folder gets exactly one file per id.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(documents).entryList(QDir::Files).size(), int(std::size(ids)));
}

TEST_F(SettingsServiceTest, AFileThatCannotBeWrittenIsOnlyReported)
{
    // A directory under the file's name makes any write of that file fail.
    ASSERT_TRUE(QDir(Paths::documentsDir()).mkdir("app_settings_u1.json"));
    runTask(service().load(QStringLiteral("u1")));
    // A failed save does not fail load: the defaults are still loaded, and the error is only
    // printed.
    EXPECT_EQ(service().settings(), SettingsService::defaults());
    EXPECT_TRUE(console.lines().join('\n').contains("SettingsService._saveLocal error: "))
        << console.lines().join('\n').toStdString();
    runTask(service().setModelId(QStringLiteral("model_2")));
    // The setter still updates the in-memory value even though saving fails.
    EXPECT_EQ(service().modelId(), "model_2");
}

} // namespace
} // namespace velantis

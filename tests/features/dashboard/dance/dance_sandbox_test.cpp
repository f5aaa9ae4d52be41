// A dance video against the sandbox: a person photo and the sandbox's own clip go through both
// uploads and the motion job; the video lands in the library with its record, plays in the tool,
// and the balance drops by two seconds at the 1080p rate.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "core/account/credit_service.h"
#include "core/app/env_loader.h"
#include "features/dashboard/tools/dance/dance_tool.h"
#include "platform/media_backend.h"
#include "platform/paths.h"
#include "support/fake_file_dialogs.h"
#include "support/sandbox_clip.h"
#include "support/sandbox_fixture.h"
#include "support/temp_root.h"
#include "support/test_images.h"
#include "support/virtual_clock.h"
#include "tools/sandbox/media_gateway_service.h"
#include "ui/media_player.h"

namespace velantis::test {
namespace {

class DanceSandbox : public SandboxFixture {
protected:
    void SetUp() override
    {
        // ASSERT_NO_FATAL_FAILURE returns from this SetUp as soon as the base setup fails.
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        MediaBackend::initialize();
        // %1 is the sandbox origin and %2 the gateway's base path. The job API's base URL is the
        // two joined, while the upload API's base is the bare origin.
        EnvLoader::instance().parseEnv(
            QStringLiteral("KESTROVA_BASE_URL=%1%2\nKESTROVA_API_KEY=test\n"
                           "CLOUDINARY_API_BASE_URL=%1\nCLOUDINARY_CLOUD_NAME=sandbox\n"
                           "CLOUDINARY_UPLOAD_PRESET=unsigned\n")
                .arg(sandbox->origin(), QLatin1String(sandbox::MediaGatewayService::kBasePath)));
        // The account starts at 300 credits. A two-second video at 1080p costs 40, leaving the 260
        // checked in the test.
        uid = session.signIn(QStringLiteral("dancer@example.org"));
        ASSERT_TRUE(session.put(QStringLiteral("users/") + uid,
                                QStringLiteral(R"({"credits":{"integerValue":"300"}})")));
    }

    VirtualClock clock;
    // Declared after the clock, so it is built after it and torn down before it.
    ScopedClock scopedClock{clock};
    TempRoot root;
    SandboxClip clip;
    FakeFileDialogs dialogs;
    QString uid;
};

TEST_F(DanceSandbox, APersonAndTheSandboxClipMakeAPaidVideoInTheLibrary)
{
    // The product services, with only the two pickers routed through FileDialogs::instance(),
    // which the fake dialogs answer from their queues.
    DanceTool::Services services = DanceTool::Services::product();
    services.pickImage = [] {
        return FileDialogs::instance().pickImage(nullptr, FileDialogs::ImageOptions{});
    };
    services.openVideo = [](QString title, FileDialogs::Filter filter) {
        return FileDialogs::instance().openFile(nullptr, std::move(title), std::move(filter));
    };
    DanceTool tool(services, nullptr);
    dialogs.queuePickImage(FileDialogs::PickedFile{QStringLiteral("nguoi.png"), QString(),
                                                   solidPng(QSize(60, 120), Qt::magenta)});
    dialogs.queueOpenFile(clip.path());
    // Neither pick is awaited; the wait below covers both.
    tool.pickDancePerson();
    tool.pickDanceMotionVideo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.dancePersonImage && tool.motionPlayer; }, kMediaWaitMs));
    EXPECT_EQ(tool.motionDurationSeconds, 2) << "measured once the clip is open";

    // Not awaited either. The run is over once the flag is off and a status has been set.
    tool.generateDance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tool.isDanceGenerating && !tool.danceStatus.isEmpty(); },
                                kMediaWaitMs));
    EXPECT_EQ(tool.danceStatus, QStringLiteral("Tạo video thành công! (-40 xu)"));

    const std::optional<QVariantMap> user = session.fields(QStringLiteral("users/") + uid);
    ASSERT_TRUE(user);
    // 300 − 2 × 20 = 260.
    EXPECT_EQ(user->value(QStringLiteral("credits")).toLongLong(), 260);

    const QString library = Paths::documentsDir() + QStringLiteral("/velantis_videos");
    // Exactly one dance_*.mp4 must be in the library, and it must hold the gateway's result bytes.
    const QStringList videos = QDir(library).entryList({QStringLiteral("dance_*.mp4")}, QDir::Files);
    ASSERT_EQ(videos.size(), 1);
    QFile video(library + u'/' + videos.front());
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    EXPECT_EQ(video.readAll(), sandbox::MediaGatewayService::resultVideo());
    // The record shares the video's name, with .json in place of .mp4.
    QFile record(library + u'/' +
                 QString(videos.front()).replace(QStringLiteral(".mp4"), QStringLiteral(".json")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QJsonObject metadata = QJsonDocument::fromJson(record.readAll()).object();
    EXPECT_EQ(metadata.value(QStringLiteral("duration")).toInt(-1), 2);
    EXPECT_EQ(metadata.value(QStringLiteral("resolution")).toString(), QStringLiteral("1080p"));

    ASSERT_TRUE(tool.danceResultPlayer);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !tool.danceResultPlayer->frameImage().isNull(); }, kMediaWaitMs));
}

} // namespace
} // namespace velantis::test

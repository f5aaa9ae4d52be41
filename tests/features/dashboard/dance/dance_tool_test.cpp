// The dance tool's operations without a screen: price by whole seconds and quality, the short-balance
// text, the order store → charge, what a failure, a lock or a double press leaves, the temporary
// result, the copy into Downloads, and the motion preview of a real clip with an awkward file name.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "features/dashboard/dance/fake_dance_services.h"
#include "features/dashboard/tools/dance/dance_tool.h"
#include "platform/media_backend.h"
#include "platform/paths.h"
#include "support/fake_file_dialogs.h"
#include "support/run_task.h"
#include "support/sandbox_clip.h"
#include "support/temp_root.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "ui/media_player.h"

namespace velantis::test {
namespace {

// A void task started now; done() once it has ended.
class Started {
public:
    // The flag lives on the heap and is shared with track()'s frame, so it stays valid whichever
    // of Started and the running task ends first.
    explicit Started(QCoro::Task<void> task) : done_(std::make_shared<bool>(false))
    {
        track(std::move(task), done_);
    }
    bool done() const { return *done_; }

private:
    // Static and taking both arguments by value, so the task and the flag are owned by this
    // coroutine's frame. The flag is set only once the awaited task has finished.
    static QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<bool> done)
    {
        co_await std::move(task);
        *done = true;
    }
    std::shared_ptr<bool> done_;
};

// Each test gets a temporary root, a virtual clock installed for its lifetime, a real sandbox clip
// and one fake of the dance services.
class DanceToolTest : public ::testing::Test {
protected:
    // A tool with both inputs chosen (the motion of `seconds`) at `resolution`.
    std::unique_ptr<DanceTool> readyTool(qint64 seconds = 10,
                                         const QString& resolution = QStringLiteral("1080p"))
    {
        // The inputs are set directly, skipping the pickers. The motion path is the real clip,
        // whose bytes a run hands to the fake as lastMotion.
        auto tool = std::make_unique<DanceTool>(fake.services(), nullptr);
        tool->dancePersonImage = QByteArrayLiteral("person");
        tool->danceMotionPath = clip.path();
        tool->motionDurationSeconds = seconds;
        tool->danceResolution = resolution;
        return tool;
    }

    TempRoot root;
    VirtualClock clock;
    ScopedClock scopedClock{clock};
    SandboxClip clip;
    FakeDanceServices fake;
};

TEST_F(DanceToolTest, LengthsCountInWholeSecondsAndPriceByQuality)
{
    struct Case {
        qint64 durationMs;
        int seconds;
    };
    // Whole seconds are truncated, so 7900 ms gives 7. Anything under one second, zero and
    // negative included, falls back to 5.
    for (const Case& c :
         {Case{7900, 7}, Case{10000, 10}, Case{1000, 1}, Case{999, 5}, Case{0, 5}, Case{-1, 5}})
        EXPECT_EQ(DanceTool::motionSeconds(c.durationMs), c.seconds) << c.durationMs;

    // The rates seen here are 12 per second at 720p and 20 at 1080p: 10 × 12 = 120, 10 × 20 = 200
    // and 7 × 20 = 140.
    EXPECT_EQ(DanceTool::priceFor(10, QStringLiteral("720p")), 120);
    EXPECT_EQ(DanceTool::priceFor(10, QStringLiteral("1080p")), 200);
    EXPECT_EQ(DanceTool::priceFor(7, QStringLiteral("1080p")), 140);
    // Setting the credit service's 720p rate to 15 changes the price: 5 × 15 = 75.
    CreditService::instance().danceCostPerSecond720p = 15;
    EXPECT_EQ(DanceTool::priceFor(5, QStringLiteral("720p")), 75) << "the remote rate holds";
}

TEST_F(DanceToolTest, ARunChargesTheSecondsAtTheQualityItStartedWith)
{
    struct Case {
        QString resolution;
        qint64 seconds;
        int price;
    };
    // The zero-second case charges the five-second fallback: 5 × 20 = 100 at 1080p.
    for (const Case& c : {Case{QStringLiteral("720p"), 10, 120}, Case{QStringLiteral("1080p"), 10, 200},
                          Case{QStringLiteral("1080p"), 0, 100}}) {
        fake.calls.clear();
        // Generation is held so the run is still in flight when the quality is switched.
        fake.holdGeneration();
        auto tool = readyTool(c.seconds, c.resolution);
        Started run(tool->generateDance());
        ASSERT_TRUE(tool->isDanceGenerating);
        // The chips stay usable; the run keeps its own quality.
        tool->setResolution(c.resolution == QStringLiteral("720p") ? QStringLiteral("1080p")
                                                                   : QStringLiteral("720p"));
        fake.releaseGeneration();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.done(); }, test::kWaitMs));

        // The same fallback as motionSeconds: under one second counts as five.
        const int seconds = c.seconds < 1 ? 5 : int(c.seconds);
        // Only calls 1 to 5 are checked, in the order generate, checkLocked, saveVideo,
        // saveMetadata, deduct. So the video and its record are stored before the charge.
        ASSERT_EQ(fake.calls.size(), 6) << fake.calls.join(", ").toStdString();
        EXPECT_EQ(fake.calls[1], QStringLiteral("generate(%1,%2)").arg(c.resolution).arg(seconds));
        EXPECT_EQ(fake.calls[2], QStringLiteral("checkLocked"));
        EXPECT_TRUE(fake.calls[3].startsWith(QStringLiteral("saveVideo(dance_")));
        EXPECT_TRUE(fake.calls[4].startsWith(QStringLiteral("saveMetadata(dance_")));
        EXPECT_EQ(fake.calls[5], QStringLiteral("deduct(%1,%2,user-1)").arg(seconds).arg(c.resolution));
        // The stored record keeps the starting quality, not the one chosen mid-run.
        EXPECT_EQ(fake.savedRecord.value(QStringLiteral("resolution")), c.resolution);
        EXPECT_EQ(tool->danceStatus, QStringLiteral("Tạo video thành công! (-%1 xu)").arg(c.price));
        EXPECT_FALSE(tool->isDanceGenerating);
        QFile motion(clip.path());
        ASSERT_TRUE(motion.open(QIODevice::ReadOnly));
        EXPECT_EQ(fake.lastMotion, motion.readAll());
    }
}

TEST_F(DanceToolTest, TheStoredRecordCarriesTheDurationAsANumber)
{
    auto tool = readyTool(7, QStringLiteral("720p"));
    runTask(tool->generateDance());
    const QJsonObject record = QJsonObject::fromVariantMap(fake.savedRecord);
    // QJsonObject keeps its keys sorted, so the compact texts compare equal whatever order the
    // record was built in.
    EXPECT_EQ(QJsonDocument(record).toJson(QJsonDocument::Compact),
              QJsonDocument(QJsonObject{{"type", "dance_video"},
                                        {"resolution", "720p"},
                                        {"duration", 7},
                                        {"model", "motion-control-3.0"}})
                  .toJson(QJsonDocument::Compact));
    // QJsonValue has a single number type, so isDouble() holds for any number. It fails only if
    // the duration was stored as text or some other type.
    EXPECT_TRUE(record.value(QStringLiteral("duration")).isDouble());
    EXPECT_EQ(fake.savedVideo, fake.video);
}

TEST_F(DanceToolTest, ProgressTextsGoIntoTheStatusAndTheResultIsANewTemporaryFile)
{
    fake.progress = {QStringLiteral("Đang tải ảnh nhân vật..."), QStringLiteral("Đang tạo video nhảy...")};
    fake.holdGeneration();
    auto tool = readyTool();
    tool->danceResultPath = QStringLiteral("/old/result.mp4");
    Started run(tool->generateDance());
    // Two calls mean the balance was read and generation has started and is now held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() >= 2; }, test::kWaitMs));
    EXPECT_EQ(tool->danceStatus, QStringLiteral("Đang tạo video nhảy..."));
    // The old path is cleared when the run starts, before the job finishes.
    EXPECT_FALSE(tool->danceResultPath) << "a new run forgets the previous result";
    fake.releaseGeneration();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.done(); }, test::kWaitMs));

    ASSERT_TRUE(tool->danceResultPath);
    // The result is written into the temporary folder as dance_result_….mp4, holding the fake's
    // video bytes, and its player loops.
    const QFileInfo result(*tool->danceResultPath);
    EXPECT_EQ(result.path(), Paths::temporaryDir());
    EXPECT_TRUE(result.fileName().startsWith(QStringLiteral("dance_result_")));
    EXPECT_TRUE(result.fileName().endsWith(QStringLiteral(".mp4")));
    QFile file(result.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fake.video);
    ASSERT_TRUE(tool->danceResultPlayer);
    EXPECT_TRUE(tool->danceResultPlayer->isLooping());

    // A second run never writes over the first result.
    const QString first = *tool->danceResultPath;
    runTask(tool->generateDance());
    ASSERT_TRUE(tool->danceResultPath);
    EXPECT_NE(*tool->danceResultPath, first);
    EXPECT_TRUE(QFile::exists(first));
}

TEST_F(DanceToolTest, AShortBalanceSaysPriceAndBalanceAndStartsNothing)
{
    // 150 is below the price of 10 × 20 = 200, so the run stops after reading the balance.
    fake.credits = 150;
    auto tool = readyTool(10, QStringLiteral("1080p"));
    runTask(tool->generateDance());
    EXPECT_EQ(tool->danceStatus, QStringLiteral("Lỗi: Không đủ xu (cần 200 xu, hiện có 150 xu)"));
    EXPECT_EQ(fake.calls, QStringList{QStringLiteral("getCredits")});
    EXPECT_FALSE(tool->isDanceGenerating);

    // A balance equal to the price is enough.
    fake.credits = 200;
    runTask(tool->generateDance());
    EXPECT_TRUE(tool->danceStatus.startsWith(QStringLiteral("Tạo video thành công!")))
        << "equal to the price passes";
}

TEST_F(DanceToolTest, FailuresChargeNothingAndShowThePlainMessage)
{
    struct Case {
        const char* name;
        std::function<void(FakeDanceServices&)> arrange;
        QString status;
        bool stored;
    };
    const QList<Case> cases{
        {"job fails after the upload",
         [](FakeDanceServices& f) {
             f.generationFailure = QStringLiteral("Tạo video nhảy thất bại hoặc timeout");
         },
         QStringLiteral("Lỗi: Tạo video nhảy thất bại hoặc timeout"), false},
        {"library cannot store",
         [](FakeDanceServices& f) { f.saveFailure = QStringLiteral("Không thể ghi file video"); },
         QStringLiteral("Lỗi: Không thể ghi file video"), false},
        {"account locked meanwhile", [](FakeDanceServices& f) { f.locked = true; },
         QStringLiteral("Lỗi: Tài khoản đã bị khóa"), false},
    };
    for (const Case& c : cases) {
        // A fresh fake per case, so one case's failure setting does not carry into the next.
        FakeDanceServices local;
        c.arrange(local);
        DanceTool tool(local.services(), nullptr);
        tool.dancePersonImage = QByteArrayLiteral("person");
        tool.danceMotionPath = clip.path();
        tool.motionDurationSeconds = 10;
        runTask(tool.generateDance());
        EXPECT_EQ(tool.danceStatus, c.status) << c.name;
        // No case reaches the charge, and since stored is false in all three, none reaches
        // saveMetadata either. The locked case fails at checkLocked, which comes after generation
        // but before storing.
        EXPECT_FALSE(local.calls.join(',').contains(QStringLiteral("deduct"))) << c.name;
        EXPECT_EQ(local.calls.join(',').contains(QStringLiteral("saveMetadata")), c.stored) << c.name;
        EXPECT_FALSE(tool.danceResultPath) << c.name;
        EXPECT_FALSE(tool.danceResultPlayer) << c.name;
        EXPECT_FALSE(tool.isDanceGenerating) << c.name;
        EXPECT_TRUE(tool.dancePersonImage) << "the inputs stay: " << c.name;
    }
}

TEST_F(DanceToolTest, AChargeRefusedOrUnconfirmedAtTheEndKeepsTheVideo)
{
    const struct {
        ChargeOutcome charge;
        QString status;
    } cases[] = {
        {ChargeOutcome::Refused, QStringLiteral("Tạo video thành công!")},
        {ChargeOutcome::NotConfirmed,
         QStringLiteral("Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng.")},
    };
    for (const auto& c : cases) {
        // Reuses the fixture's fake with a new tool each time. Both outcomes still leave the
        // result path set, and a refused charge reports plain success without a price.
        fake.charged = c.charge;
        auto tool = readyTool();
        runTask(tool->generateDance());
        EXPECT_EQ(tool->danceStatus, c.status);
        EXPECT_TRUE(tool->danceResultPath);
    }
}

TEST_F(DanceToolTest, APressWhileTheBalanceIsReadStartsNothing)
{
    // With the balance read held, the first run is parked. The second press sees a run in progress
    // and returns at once.
    fake.holdCredits();
    auto tool = readyTool();
    Started first(tool->generateDance());
    Started second(tool->generateDance());
    EXPECT_TRUE(second.done());
    fake.releaseCredits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.done(); }, test::kWaitMs));
    // Only one balance read and one generate call are made in total.
    EXPECT_EQ(fake.calls.count(QStringLiteral("getCredits")), 1);
    EXPECT_EQ(fake.calls.filter(QStringLiteral("generate")).size(), 1);
}

TEST_F(DanceToolTest, AToolGoneDuringTheJobStoresChargesAndPlaysNothing)
{
    fake.holdGeneration();
    auto tool = readyTool();
    Started run(tool->generateDance());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() >= 2; }, test::kWaitMs));
    // The tool is destroyed while generation is held.
    tool.reset();
    fake.releaseGeneration();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.done(); }, test::kWaitMs));
    // Only the balance read and generate were made. Nothing is checked, stored or charged once the
    // tool is gone, and no result file reaches the temporary folder.
    EXPECT_EQ(fake.calls.size(), 2) << fake.calls.join(", ").toStdString();
    EXPECT_TRUE(QDir(Paths::temporaryDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(DanceToolTest, DownloadCopiesIntoTheDownloadsFolderMadeWhenMissing)
{
    auto tool = readyTool();
    // Before any run there is no result, so download leaves the status empty.
    runTask(tool->downloadDanceVideo());
    EXPECT_TRUE(tool->danceStatus.isEmpty()) << "nothing to copy without a result";

    runTask(tool->generateDance());
    // The copy is named dance_video_<milliseconds>.mp4, with the milliseconds taken from the
    // virtual clock.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1736000000123, Qt::UTC));
    runTask(tool->downloadDanceVideo());
    EXPECT_EQ(tool->danceStatus, QStringLiteral("Đã tải về: dance_video_1736000000123.mp4"));
    QFile copy(Paths::downloadsDir() + QStringLiteral("/dance_video_1736000000123.mp4"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), fake.video);

    // A home without a Downloads folder: it is made.
    const QString missing = root.path() + QStringLiteral("/home/Downloads");
    // Downloads is overridden to a folder that does not exist yet, and the download creates it.
    Paths::setOverride(Paths::Kind::Downloads, missing);
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1736000000456, Qt::UTC));
    runTask(tool->downloadDanceVideo());
    EXPECT_EQ(tool->danceStatus, QStringLiteral("Đã tải về: dance_video_1736000000456.mp4"));
    QFile made(missing + QStringLiteral("/dance_video_1736000000456.mp4"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), fake.video);

    // One that cannot be made (a file stands in its way) fails with a plain message.
    QFile blocker(root.path() + QStringLiteral("/blocked"));
    // A plain file named blocked makes blocked/Downloads impossible to create, and the error
    // message names that path.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Paths::setOverride(Paths::Kind::Downloads, blocker.fileName() + QStringLiteral("/Downloads"));
    runTask(tool->downloadDanceVideo());
    EXPECT_EQ(tool->danceStatus, QStringLiteral("Lỗi tải về: Không thể tạo thư mục ") + blocker.fileName() +
                                     QStringLiteral("/Downloads"));
}

// A real clip, named with "#", "%" and blanks, opened through the platform's dialog: it loops without
// failing, its two seconds show as the length, and a new person photo forgets the previous result.
TEST(DanceToolMotion, ARealClipWithAnAwkwardNameLoopsAndCountsItsSeconds)
{
    MediaBackend::initialize();
    TempRoot root;
    // The tool's limit on measuring a clip is not what this checks: on a clock that stands still the
    // length is read once the player has opened the clip or failed, however long a busy machine takes.
    VirtualClock clock;
    ScopedClock scopedClock{clock};
    SandboxClip clip;
    QFile source(clip.path());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The real clip's bytes are copied under a name with a hash, a percent sign and spaces.
    const QString awkward = clip.writeFile(QStringLiteral("nhảy #1 100% hay.mp4"), source.readAll());
    FakeFileDialogs dialogs;
    dialogs.queueOpenFile(awkward);
    FakeDanceServices fake;
    DanceTool::Services services = fake.services();
    services.openVideo = [](QString title, FileDialogs::Filter filter) {
        return FileDialogs::instance().openFile(nullptr, std::move(title), std::move(filter));
    };
    DanceTool tool(services, nullptr);
    // A previous result and an error status, both of which picking a clip must clear.
    tool.danceResultPath = QStringLiteral("/old.mp4");
    tool.danceStatus = QStringLiteral("Lỗi: cũ");

    runTask(tool.pickDanceMotionVideo());
    ASSERT_EQ(dialogs.calls().size(), 1);
    // The picker passes its own title to the dialog.
    EXPECT_EQ(dialogs.calls().front().title, QStringLiteral("Chọn video tham chiếu chuyển động"));
    ASSERT_TRUE(tool.motionPlayer);
    EXPECT_EQ(tool.danceMotionPath, awkward);
    EXPECT_EQ(tool.motionDurationSeconds, 2);
    EXPECT_TRUE(tool.motionPlayer->isLooping());
    // The player's source URL converts back to exactly the awkward path.
    EXPECT_EQ(tool.motionPlayer->source().toLocalFile(), awkward);
    EXPECT_FALSE(tool.danceResultPath);
    EXPECT_TRUE(tool.danceStatus.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tool.motionPlayer->frameImage().isNull(); }, kMediaWaitMs));

    // A second clip picked while the first plays is measured as well: the first one's player, let go,
    // must not hold up the opening of the next.
    dialogs.queueOpenFile(awkward);
    runTask(tool.pickDanceMotionVideo());
    ASSERT_TRUE(tool.motionPlayer);
    EXPECT_EQ(tool.motionDurationSeconds, 2);

    // What cannot be played has no known length: it counts as five seconds.
    dialogs.queueOpenFile(clip.writeFile(QStringLiteral("notes.mp4"), QByteArrayLiteral("not a video")));
    runTask(tool.pickDanceMotionVideo());
    ASSERT_TRUE(tool.motionPlayer);
    // A player is still created for the unplayable file; only its length falls back to five.
    EXPECT_EQ(tool.motionDurationSeconds, 5);

    // Clearing drops the player and the path and sets the length to zero, not to the five-second
    // fallback.
    tool.clearMotion();
    EXPECT_FALSE(tool.motionPlayer);
    EXPECT_FALSE(tool.danceMotionPath);
    EXPECT_EQ(tool.motionDurationSeconds, 0);
}

} // namespace
} // namespace velantis::test

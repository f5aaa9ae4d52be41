/*
 * Implements the dance tool's operations: picking the person photo and the motion video, pricing
 * by whole seconds, the run that reads the balance, has the video made, stores it and then
 * charges, and copying the result into Downloads. Each coroutine holds a QPointer to the tool and
 * returns after any co_await that the tool did not outlive. Every change to a field goes through
 * update(), so the panel redraws after it. The motion preview is measured before its length is
 * used for pricing, and players are let go through stopAndRelease rather than destroyed. The
 * motion file read and the download copy run on a worker thread.
 */
#include "features/dashboard/tools/dance/dance_tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <chrono>

#include "core/account/credit_service.h"
#include "core/generation/ai_service.h"
#include "core/generation/generation_support.h"
#include "core/library/video_storage_service.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/async_result.h"
#include "ui/media_player.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

// The tool shows the plain message of a failure, without the printed form's prefix.
QString plainMessage(std::exception_ptr error)
{
    // QString::remove drops every occurrence of the text, so "Exception: timeout" becomes
    // "timeout".
    return describeFailure(std::move(error)).remove(QStringLiteral("Exception: "));
}

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(
            QStringLiteral("Không thể đọc video tham chiếu %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll gives back whatever it managed to read without failing, so a read error is only seen
    // by checking error() afterwards.
    if (file.error() != QFileDevice::NoError)
        throw AppException(
            QStringLiteral("Không thể đọc video tham chiếu %1: %2").arg(path, file.errorString()));
    return bytes;
}

// A new file of its own in the temporary folder, never one that was there before; kept afterwards.
QString writeTemporaryResult(const QByteArray& bytes)
{
    // QTemporaryFile replaces the XXXXXX with unique characters and creates the file on open, so
    // an existing file is never reused.
    QTemporaryFile file(Paths::temporaryDir() + QStringLiteral("/dance_result_XXXXXX.mp4"));
    // Without this the file would be deleted when `file` leaves scope, and the result player and
    // the download need the path afterwards.
    file.setAutoRemove(false);
    if (!file.open())
        throw AppException(QStringLiteral("Không thể tạo file tạm: ") + file.errorString());
    // A short write or a failed flush removes the partial file so no truncated result is left
    // behind; the error text is taken before remove() can change it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.remove();
        throw AppException(QStringLiteral("Không thể ghi file tạm: ") + error);
    }
    return file.fileName();
}

void copyFile(const QString& source, const QString& target)
{
    // A home without a Downloads folder gets one, as the desktop would make it.
    const QString folder = QFileInfo(target).path();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("Không thể tạo thư mục ") + QDir::toNativeSeparators(folder));
    QFile file(source);
    // QFile::copy fails instead of overwriting when the target exists; that failure becomes the
    // "Lỗi tải về" status.
    if (!file.copy(target))
        throw AppException(QStringLiteral("Không thể sao chép sang %1: %2").arg(target, file.errorString()));
}

std::unique_ptr<MediaPlayer> loopingPlayer(const QString& path)
{
    // The returned player owns no view and is already playing in a loop.
    auto player = std::make_unique<MediaPlayer>();
    player->setLooping(true);
    player->setFile(path);
    player->play();
    return player;
}

// Paused, not stopped: stopping a playing pipeline holds the media thread that every player shares
// for up to a second, and a clip opened meanwhile (the next motion video) would wait behind it.
void stopAndRelease(std::unique_ptr<MediaPlayer>& player)
{
    // unique_ptr::release gives up ownership before MediaPlayer::release() lets the player go, and
    // leaves `player` null, so a second call does nothing.
    if (player)
        player.release()->release();
}

// Completes once `player` knows the length of its media (it has loaded it), has failed to, or `limit`
// has passed on the Clock, whichever comes first. Opening takes from a tenth of a second to a couple
// of seconds (the first video of the run), longer while the media thread is busy.
QCoro::Task<void> untilMeasured(MediaPlayer* player, std::chrono::milliseconds limit)
{
    // A player that already knows its length needs no wait.
    if (player->isLoaded())
        co_return;
    const AsyncResult<bool> measured;
    // Destroying `watch` at the end of the frame cuts all three connections and the timer's
    // callback, so a late signal cannot reach a finished wait.
    QObject watch; // the connections and the limit end with this frame
    QObject::connect(player, &MediaPlayer::loaded, &watch, [measured] { measured.resolve(true); });
    QObject::connect(player, &MediaPlayer::errorOccurred, &watch, [measured] { measured.resolve(false); });
    // every() repeats, but the first tick already settles the wait.
    const std::unique_ptr<ClockTimer> timer =
        Clock::instance().every(limit, &watch, [measured] { measured.resolve(false); });
    // The bool is not used: the caller reads the player's duration whatever the outcome.
    co_await measured;
}

} // namespace

// Binds the run's services to the CreditService, AiService and VideoStorageService singletons;
// each lambda moves its arguments into the call.
DanceTool::Services DanceTool::Services::product()
{
    Services services;
    services.getCredits = [] { return CreditService::instance().readCredits(); };
    services.checkLocked = [] { return CreditService::instance().checkLocked(); };
    services.generateDanceVideo = [](QByteArray person, QByteArray motion, QString resolution, int seconds,
                                     std::function<void(QString)> progress) {
        return AiService::generateDanceVideo(std::move(person), std::move(motion), std::move(resolution),
                                             seconds, std::move(progress));
    };
    services.deductForDance = [](int seconds, QString resolution, QString uid) {
        return CreditService::instance().deductForDance(seconds, std::move(resolution), std::move(uid));
    };
    services.uid = [] { return CreditService::instance().uid(); };
    services.saveVideo = [](QByteArray bytes, QString videoId) {
        return VideoStorageService::instance().saveVideo(std::move(bytes), std::move(videoId));
    };
    services.saveMetadata = [](QString videoId, QVariantMap record) {
        return VideoStorageService::instance().saveMetadata(std::move(videoId), std::move(record));
    };
    return services;
}

DanceTool::DanceTool(Services services, QObject* parent)
    : DashboardTool(parent), services_(std::move(services))
{
}

DanceTool::~DanceTool()
{
    // The players are paused and let go here instead of being destroyed by their unique_ptrs.
    release();
}

void DanceTool::release()
{
    stopAndRelease(motionPlayer);
    stopAndRelease(danceResultPlayer);
}

int DanceTool::motionSeconds(qint64 durationMs)
{
    // Integer division truncates: 12800 ms gives 12, and 900 ms gives 0, which becomes
    // kUnknownSeconds (5). Very long media is clamped to int's maximum.
    const qint64 seconds = durationMs / 1000;
    return seconds < 1 ? kUnknownSeconds : int(qMin<qint64>(seconds, std::numeric_limits<int>::max()));
}

qint64 DanceTool::priceFor(qint64 seconds, const QString& resolution)
{
    const CreditService& credits = CreditService::instance();
    // For example 12 seconds at "720p" costs 12 × the 720p rate; any other text, "720P" included,
    // takes the 1080p rate.
    return seconds * (resolution == QLatin1String("720p") ? credits.danceCostPerSecond720p
                                                          : credits.danceCostPerSecond1080p);
}

QCoro::Task<void> DanceTool::pickDancePerson()
{
    // The box stays tappable during a run, but a tap then picks nothing.
    if (isDanceGenerating)
        co_return;
    const QPointer<DanceTool> self(this);
    std::optional<FileDialogs::PickedFile> picked;
    try {
        // A failing picker leaves every field as it was and only sets the status.
        picked = co_await services_.pickImage();
    } catch (...) {
        if (self)
            update([&] { danceStatus = QStringLiteral("Lỗi: ") + plainMessage(std::current_exception()); });
        co_return;
    }
    // A cancelled dialog returns no file and changes nothing.
    if (!self || !picked)
        co_return;
    // A new person makes the old result and status stale, so both are cleared.
    update([&] {
        dancePersonImage = std::move(picked->bytes);
        danceResultPath.reset();
        danceStatus.clear();
    });
}

QCoro::Task<void> DanceTool::pickDanceMotionVideo()
{
    if (isDanceGenerating)
        co_return;
    const QPointer<DanceTool> self(this);
    const FileDialogs::Filter filter{QStringLiteral("Video"),
                                     {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("webm"),
                                      QStringLiteral("mkv"), QStringLiteral("avi")}};
    std::optional<QString> path;
    try {
        path = co_await services_.openVideo(QStringLiteral("Chọn video tham chiếu chuyển động"), filter);
    } catch (...) {
        if (self)
            update([&] { danceStatus = QStringLiteral("Lỗi: ") + plainMessage(std::current_exception()); });
        co_return;
    }
    if (!self || !path)
        co_return;
    // The old preview is let go before the new clip opens; danceMotionPath keeps the old path
    // until the new clip is measured.
    update([this] { stopAndRelease(motionPlayer); });
    std::unique_ptr<MediaPlayer> player = loopingPlayer(*path);
    // Waits at most kLengthWaitMs (5000 ms) for the length.
    co_await untilMeasured(player.get(), std::chrono::milliseconds(kLengthWaitMs));
    if (!self)
        co_return; // the new player goes with this frame
    // For example a 12.8 s clip is priced as 12 seconds; an unmeasured one as 5.
    const int seconds = motionSeconds(player->duration());
    update([&] {
        // Lets go of any player stored while this pick waited, such as one from an overlapping
        // pick, before replacing it.
        stopAndRelease(motionPlayer);
        danceMotionPath = *path;
        motionPlayer = std::move(player);
        motionDurationSeconds = seconds;
        danceResultPath.reset();
        danceStatus.clear();
    });
}

void DanceTool::clearPerson()
{
    update([this] { dancePersonImage.reset(); });
}

void DanceTool::clearMotion()
{
    update([this] {
        // Duration 0 later reads as unknown, but no run starts without a motion path anyway.
        stopAndRelease(motionPlayer);
        danceMotionPath.reset();
        motionDurationSeconds = 0;
    });
}

void DanceTool::setResolution(const QString& resolution)
{
    update([&] { danceResolution = resolution; });
}

QCoro::Task<void> DanceTool::generateDance()
{
    // starting_ covers the balance read, when isDanceGenerating is not yet set, so a second press
    // cannot start a second run.
    if (!dancePersonImage || !danceMotionPath || isDanceGenerating || starting_)
        co_return;
    // The inputs are copied now so a pick during the balance read does not change this run.
    const QByteArray person = *dancePersonImage;
    const QString motionPath = *danceMotionPath;
    // A length below one second is priced as 5 seconds, the same as an unmeasured clip.
    const int seconds = motionDurationSeconds < 1 ? kUnknownSeconds : int(motionDurationSeconds);
    const QString resolution = danceResolution;
    const qint64 price = priceFor(seconds, resolution);
    const QPointer<DanceTool> self(this);

    starting_ = true;
    int balance = 0;
    try {
        balance = co_await services_.getCredits();
    } catch (...) {
        if (self) {
            // starting_ is reset only while the tool lives; it is not shown by the panel, so it
            // needs no update().
            starting_ = false;
            update([&] { danceStatus = QStringLiteral("Lỗi: ") + plainMessage(std::current_exception()); });
        }
        co_return;
    }
    if (!self)
        co_return;
    starting_ = false;
    // For example a price of 60 against a balance of 40 shows "cần 60 xu, hiện có 40 xu" and
    // nothing runs.
    if (balance < price) {
        update([&] {
            danceStatus =
                QStringLiteral("Lỗi: Không đủ xu (cần %1 xu, hiện có %2 xu)").arg(price).arg(balance);
        });
        co_return;
    }
    co_await run(person, motionPath, seconds, resolution);
}

QCoro::Task<void> DanceTool::run(QByteArray person, QString motionPath, int seconds, QString resolution)
{
    const QPointer<DanceTool> self(this);
    // The id is taken once, so the charge at the end goes to the account that started the run.
    const QString uid = services_.uid();
    const qint64 price = priceFor(seconds, resolution);
    // No co_await separates this from starting_ = false, so no press can slip in between.
    update([this] {
        isDanceGenerating = true;
        danceStatus = QStringLiteral("Đang chuẩn bị...");
        danceResultPath.reset();
    });
    try {
        // Shared so that the worker's lambda and this frame both hold the buffer the file is read
        // into.
        auto motion = std::make_shared<QByteArray>();
        std::function<void()> read = [motion, motionPath] { *motion = readWhole(motionPath); };
        co_await WorkerThread::run(std::move(read));
        if (!self)
            co_return;
        // The progress callback checks the tool itself, since it can be called after the tool is
        // gone.
        auto progress = [self](QString text) {
            if (self)
                self->update([&] { self->danceStatus = text; });
        };
        const QByteArray video =
            co_await services_.generateDanceVideo(person, *motion, resolution, seconds, std::move(progress));
        if (!self)
            co_return;
        // A locked account is refused after generation but before anything is stored or charged.
        if (co_await services_.checkLocked()) {
            if (self)
                update([this] {
                    danceStatus = QStringLiteral("Lỗi: Tài khoản đã bị khóa");
                    isDanceGenerating = false;
                });
            co_return;
        }
        if (!self)
            co_return;
        const QString resultPath = writeTemporaryResult(video);
        // The id is the clock's milliseconds, so nowMs 123456 gives "dance_123456".
        const QString videoId = QStringLiteral("dance_") + QString::number(Clock::instance().nowMs());
        co_await services_.saveVideo(video, videoId);
        if (!self)
            co_return;
        const QVariantMap record{{QStringLiteral("type"), QStringLiteral("dance_video")},
                                 {QStringLiteral("resolution"), resolution},
                                 {QStringLiteral("duration"), seconds},
                                 {QStringLiteral("model"), QStringLiteral("motion-control-3.0")}};
        co_await services_.saveMetadata(videoId, record);
        if (!self)
            co_return;
        // Charging comes last, so a failure at any earlier step costs nothing.
        const ChargeOutcome charge = co_await services_.deductForDance(seconds, resolution, uid);
        if (!self)
            co_return;
        update([&] {
            stopAndRelease(danceResultPlayer);
            // The new result player starts looping at once; the previous one is let go first.
            danceResultPlayer = loopingPlayer(resultPath);
            danceResultPath = resultPath;
            if (charge == ChargeOutcome::Paid)
                danceStatus = QStringLiteral("Tạo video thành công! (-%1 xu)").arg(price);
            else if (charge == ChargeOutcome::NotConfirmed)
                danceStatus = notConfirmedText();
            else
                danceStatus = QStringLiteral("Tạo video thành công!");
            isDanceGenerating = false;
        });
    } catch (...) {
        // Any failure of any step ends the run with its message and frees the tool for a new run.
        if (self)
            update([&] {
                danceStatus = QStringLiteral("Lỗi: ") + plainMessage(std::current_exception());
                isDanceGenerating = false;
            });
    }
}

QCoro::Task<void> DanceTool::downloadDanceVideo()
{
    // Nothing to copy until a run has produced a result.
    if (!danceResultPath)
        co_return;
    const QString source = *danceResultPath;
    // A millisecond timestamp keeps each download's name distinct from earlier ones.
    const QString name =
        QStringLiteral("dance_video_") + QString::number(Clock::instance().nowMs()) + QStringLiteral(".mp4");
    const QString target = Paths::downloadsDir() + u'/' + name;
    const QPointer<DanceTool> self(this);
    try {
        std::function<void()> copy = [source, target] { copyFile(source, target); };
        co_await WorkerThread::run(std::move(copy));
        if (self)
            update([&] { danceStatus = QStringLiteral("Đã tải về: ") + name; });
    } catch (...) {
        if (self)
            update([&] {
                danceStatus = QStringLiteral("Lỗi tải về: ") + plainMessage(std::current_exception());
            });
    }
}

} // namespace velantis

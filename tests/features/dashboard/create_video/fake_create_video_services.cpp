#include "features/dashboard/create_video/fake_create_video_services.h"

#include "platform/app_exception.h"

namespace velantis::test {

FakeCreateVideoServices::~FakeCreateVideoServices()
{
    // The map is swapped out first, so anything a resumed call adds to waiting_ cannot alter the
    // map being walked. Every call still parked is resolved with true so its coroutine can finish.
    const auto waiting = std::exchange(waiting_, {});
    for (const QList<AsyncResult<bool>>& results : waiting)
        for (const AsyncResult<bool>& result : results)
            result.resolve(true);
}

void FakeCreateVideoServices::release(const QString& name)
{
    // The name is un-held before anyone is resumed, so a later call with this name goes straight
    // through.
    held_.remove(name);
    // take() empties and removes the entry, so isWaiting() turns false and each parked call is
    // resolved exactly once. Releasing a name with nothing waiting only clears the hold.
    const QList<AsyncResult<bool>> results = waiting_.take(name);
    for (const AsyncResult<bool>& result : results)
        result.resolve(true);
}

QCoro::Task<void> FakeCreateVideoServices::call(QString name)
{
    // Recorded on entry, so held and failing calls show in `calls` and in count() as well.
    calls.append(name);
    if (held_.contains(name)) {
        AsyncResult<bool> result;
        waiting_[name].append(result);
        co_await result;
    }
    // Checked only after any hold ends, so a held call fails when released. take() removes the
    // message, so the next call with the same name succeeds.
    if (failNext.contains(name))
        throw AppException(failNext.take(name));
}

CreateVideoServices FakeCreateVideoServices::services()
{
    // Each function hands its arguments to a coroutine without captures, as a lambda coroutine with
    // captures would not outlive its own call.
    CreateVideoServices s;
    // Every function captures this, so the fake has to outlive every use of the services it
    // returns.
    s.getCredits = [this] {
        return [](FakeCreateVideoServices* self) -> QCoro::Task<int> {
            co_await self->call(QStringLiteral("getCredits"));
            // Copies: QCoro moves what co_return names, fields included.
            auto result = self->credits;
            co_return result;
        }(this);
    };
    // Answered synchronously without call(), as are randomPose and videoModel below. None of the
    // three is logged, held or failed.
    s.currentUid = [this] { return uid; };
    s.checkLocked = [this] {
        return [](FakeCreateVideoServices* self) -> QCoro::Task<bool> {
            co_await self->call(QStringLiteral("checkLocked"));
            auto result = self->locked;
            co_return result;
        }(this);
    };
    s.classifyClothing = [this](QByteArray, QString mimeType) {
        return [](FakeCreateVideoServices* self, QString mime) -> QCoro::Task<QString> {
            // The MIME type is logged before the await, so it is kept even when the call is held
            // or fails. The image bytes are dropped.
            self->mimeTypes.append(mime);
            co_await self->call(QStringLiteral("classifyClothing"));
            auto result = self->category;
            co_return result;
        }(this, mimeType);
    };
    s.extractClothingOnly = [this](QByteArray, QString) {
        return [](FakeCreateVideoServices* self) -> QCoro::Task<std::optional<QByteArray>> {
            co_await self->call(QStringLiteral("extractClothingOnly"));
            auto result = self->cutOut;
            co_return result;
        }(this);
    };
    s.saveToGallery = [this](QByteArray image, QString kind) {
        return [](FakeCreateVideoServices* self, QByteArray bytes, QString k) -> QCoro::Task<QString> {
            self->gallery.append({k, bytes});
            // The logged name carries the kind. Kind "original" logs "gallery(original)" and,
            // unless it fails, returns "/gallery/original.jpg".
            co_await self->call(QStringLiteral("gallery(") + k + QLatin1Char(')'));
            co_return QStringLiteral("/gallery/") + k + QStringLiteral(".jpg");
        }(this, image, kind);
    };
    s.generateTryonImage = [this](QByteArray background, QByteArray clothing, QString compositePrompt,
                                  QByteArray modelImage, QString description, std::optional<QString> bust) {
        // The six arguments are packed into one TryOn before the coroutine starts, with
        // description landing in modelDescription.
        return [](FakeCreateVideoServices* self, TryOn args) -> QCoro::Task<QByteArray> {
            self->tryOns.append(args);
            co_await self->call(QStringLiteral("generateTryonImage"));
            auto result = self->tryOnResult;
            co_return result;
        }(this, TryOn{background, clothing, compositePrompt, modelImage, description, bust});
    };
    s.applyCustomerFace = [this](QByteArray target, QByteArray face) {
        return [](FakeCreateVideoServices* self, QByteArray t,
                  QByteArray f) -> QCoro::Task<std::optional<QByteArray>> {
            self->faceSwaps.append({t, f});
            co_await self->call(QStringLiteral("applyCustomerFace"));
            auto result = self->faceSwap;
            co_return result;
        }(this, target, face);
    };
    s.randomPose = [this](QString) { return pose; };
    s.useAsStartFrame = [this](QByteArray image) {
        return [](FakeCreateVideoServices* self, QByteArray bytes) -> QCoro::Task<bool> {
            self->startFrames.append(bytes);
            co_await self->call(QStringLiteral("useAsStartFrame"));
            auto result = self->startFrameReady;
            co_return result;
        }(this, image);
    };
    s.generateVideo = [this](int seconds, bool audio, QString prompt, QByteArray reference,
                             QString resolution) {
        return [](FakeCreateVideoServices* self, Video args) -> QCoro::Task<QByteArray> {
            self->videos.append(args);
            co_await self->call(QStringLiteral("generateVideo"));
            auto result = self->video;
            co_return result;
        }(this, Video{seconds, audio, prompt, reference, resolution});
    };
    s.videoModel = [] { return QStringLiteral("kling-3.0-video"); };
    s.deductForVideo = [this](QString resolution, int seconds, QString model, QString user) {
        return [](FakeCreateVideoServices* self, Charge args) -> QCoro::Task<ChargeOutcome> {
            self->charges.append(args);
            co_await self->call(QStringLiteral("deductForVideo"));
            co_return self->chargeOutcome;
        }(this, Charge{resolution, seconds, model, user});
    };
    s.saveVideo = [this](QByteArray bytes, QString id) {
        return [](FakeCreateVideoServices* self, QByteArray b, QString i) -> QCoro::Task<QString> {
            // Unlike the gallery and try-on calls, the bytes are stored only after the call
            // passes. A failed saveVideo leaves savedVideos without the id, so a later
            // getVideoPath for it yields nullopt. Thumbnails and metadata below follow the same
            // order.
            co_await self->call(QStringLiteral("saveVideo"));
            self->savedVideos.insert(i, b);
            co_return QStringLiteral("/videos/") + i + QStringLiteral(".mp4");
        }(this, bytes, id);
    };
    s.saveThumbnail = [this](QByteArray bytes, QString id) {
        return [](FakeCreateVideoServices* self, QByteArray b, QString i) -> QCoro::Task<QString> {
            co_await self->call(QStringLiteral("saveThumbnail"));
            self->thumbnails.insert(i, b);
            co_return QStringLiteral("/videos/") + i + QStringLiteral("_thumb.jpg");
        }(this, bytes, id);
    };
    s.saveMetadata = [this](QString id, QVariantMap record) {
        return [](FakeCreateVideoServices* self, QString i, QVariantMap r) -> QCoro::Task<void> {
            co_await self->call(QStringLiteral("saveMetadata"));
            self->metadata.insert(i, r);
        }(this, id, record);
    };
    s.getVideoPath = [this](QString id) {
        return [](FakeCreateVideoServices* self, QString i) -> QCoro::Task<std::optional<QString>> {
            co_await self->call(QStringLiteral("getVideoPath"));
            // Returns nullopt when paths are switched off or the id never went through a
            // successful saveVideo. Otherwise it returns videoFile when set, or else a made-up
            // path: id "a1" gives "/videos/a1.mp4".
            if (!self->videoPathKnown || !self->savedVideos.contains(i))
                co_return std::nullopt;
            if (!self->videoFile.isEmpty())
                co_return self->videoFile;
            co_return QStringLiteral("/videos/") + i + QStringLiteral(".mp4");
        }(this, id);
    };
    return s;
}

} // namespace velantis::test

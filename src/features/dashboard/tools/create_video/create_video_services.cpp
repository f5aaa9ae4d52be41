/*
 * Builds the production set of create-video services by binding each function slot to the credit,
 * generation, gallery and video-storage singletons or to AiService statics. The lambdas call each
 * singleton's instance() when they run, not when product() runs. None of them captures anything,
 * so a copied set keeps working after the tool is gone. Three local coroutines adapt the calls
 * that have no direct member to bind. One of them uploads the start frame and records its address
 * for the next video job.
 */
#include "features/dashboard/tools/create_video/create_video_services.h"

#include "core/account/credit_service.h"
#include "core/generation/ai_service.h"
#include "core/generation/cloudinary_service.h"
#include "core/generation/pose_prompts.h"
#include "core/library/image_gallery_service.h"
#include "core/library/video_storage_service.h"

namespace velantis {
namespace {

const QString kStartFrameFolder = QStringLiteral("velantis-video");

// Uploads the image to Cloudinary under kStartFrameFolder. It yields false when no address, or an
// empty one, comes back, and leaves AiService::lastCompositeUrl untouched in that case.
QCoro::Task<bool> uploadStartFrame(QByteArray image)
{
    const std::optional<QString> address = co_await CloudinaryService::uploadImage(image, kStartFrameFolder);
    if (!address || address->isEmpty())
        co_return false;
    // Besides the upload, recording the address in AiService::lastCompositeUrl is the only effect
    // of a successful call.
    AiService::lastCompositeUrl = address;
    co_return true;
}

// Forwards all six arguments unchanged to AiService::generateTryonImage and yields its bytes.
QCoro::Task<QByteArray> tryOn(QByteArray background, QByteArray clothing, QString compositePrompt,
                              QByteArray modelImage, QString modelDescription, std::optional<QString> bust)
{
    co_return co_await AiService::generateTryonImage(background, clothing, compositePrompt, modelImage,
                                                     modelDescription, bust);
}

// Forwards to AiService::generateVideoWithDownload and yields the downloaded video bytes.
QCoro::Task<QByteArray> video(int durationSeconds, bool generateAudio, QString prompt, QByteArray reference,
                              QString resolution)
{
    co_return co_await AiService::generateVideoWithDownload(durationSeconds, generateAudio, prompt, reference,
                                                            resolution);
}

} // namespace

CreateVideoServices CreateVideoServices::product()
{
    CreateVideoServices services;
    // CreditService::instance() is read at call time, so after a sign-in change during a run these
    // report the account signed in now.
    services.getCredits = [] { return CreditService::instance().readCredits(); };
    services.currentUid = [] { return CreditService::instance().uid(); };
    services.checkLocked = [] { return CreditService::instance().checkLocked(); };
    services.classifyClothing = &AiService::classifyClothing;
    services.extractClothingOnly = &AiService::extractClothingOnly;
    services.saveToGallery = [](QByteArray image, QString kind) {
        return ImageGalleryService::instance().saveImage(std::move(image), std::move(kind));
    };
    services.generateTryonImage = &tryOn;
    services.applyCustomerFace = &AiService::applyCustomerFace;
    services.randomPose = [](QString category) { return PosePrompts::getRandomPrompt(category); };
    services.useAsStartFrame = &uploadStartFrame;
    services.generateVideo = &video;
    services.videoModel = &AiService::zarvoVideoModel;
    services.deductForVideo = [](QString resolution, int seconds, QString model, QString uid) {
        return CreditService::instance().deductForVideo(std::move(resolution), seconds, std::move(model),
                                                        std::move(uid));
    };
    services.saveVideo = [](QByteArray bytes, QString id) {
        return VideoStorageService::instance().saveVideo(std::move(bytes), std::move(id));
    };
    services.saveThumbnail = [](QByteArray bytes, QString id) {
        return VideoStorageService::instance().saveThumbnail(std::move(bytes), std::move(id));
    };
    services.saveMetadata = [](QString id, QVariantMap record) {
        return VideoStorageService::instance().saveMetadata(std::move(id), std::move(record));
    };
    services.getVideoPath = [](QString id) {
        return VideoStorageService::instance().getVideoPath(std::move(id));
    };
    return services;
}

} // namespace velantis

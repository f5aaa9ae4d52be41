/*
 * Backs WfServices with the program's own singletons. Nearly every override moves its arguments
 * into one call and returns that call's task or value unchanged. The constructor forwards sign-in
 * changes. generateVideo picks one of two video calls by the start bytes. loadAsset reads a file
 * itself. Two calls reorder their arguments on the way through.
 */
#include "core/workflow/wf_product_services.h"

#include <QDir>
#include <QFile>

#include <utility>

#include "core/account/credit_service.h"
#include "core/generation/ai_service.h"
#include "core/generation/api_service.h"
#include "core/generation/pose_prompts.h"
#include "core/library/image_gallery_service.h"
#include "core/library/video_storage_service.h"
#include "core/workflow/wf_media_kind.h"
#include "platform/app_exception.h"
#include "platform/auth_client.h"
#include "platform/paths.h"

namespace velantis {

WfProductServices::WfProductServices(QObject* parent) : WfServices(parent)
{
    // This object is the context, so the forwarding ends when it is destroyed; each AuthClient
    // change becomes one signedInUserChanged.
    connect(&AuthClient::instance(), &AuthClient::authStateChanged, this, &WfServices::signedInUserChanged);
}

QString WfProductServices::signedInUid() const
{
    // With nobody signed in this yields an empty QString, which callers compare against the run
    // owner's uid.
    const std::optional<AuthUser> user = AuthClient::instance().currentUser();
    return user ? user->uid : QString();
}

qint64 WfProductServices::nodeCost(const QString& typeId) const
{
    // Read synchronously, so it can be checked before any work starts.
    return CreditService::instance().getWorkflowNodeCost(typeId);
}

QCoro::Task<int> WfProductServices::credits()
{
    return CreditService::instance().readCredits();
}

QCoro::Task<bool> WfProductServices::isLocked()
{
    return CreditService::instance().checkLocked();
}

QCoro::Task<ChargeOutcome> WfProductServices::chargeNode(QString typeId, QString nodeName, QString uid)
{
    // Charges the uid it is given, not whoever is signed in now, so a run's owner pays even after
    // another user signs in.
    return CreditService::instance().deductForWorkflowNode(std::move(typeId), std::move(nodeName),
                                                           std::move(uid));
}

QCoro::Task<std::optional<QByteArray>> WfProductServices::removeBackground(QByteArray image)
{
    return AiService::removeBackgroundPublic(std::move(image));
}

QCoro::Task<std::optional<QByteArray>> WfProductServices::extractClothing(QByteArray image, QString mimeType)
{
    return AiService::extractClothingOnly(std::move(image), std::move(mimeType));
}

QCoro::Task<ClothingAnalysis> WfProductServices::analyzeClothing(QByteArray image)
{
    return AiService::analyzeClothing(std::move(image));
}

QCoro::Task<std::optional<QByteArray>> WfProductServices::applyCustomerFace(QByteArray target,
                                                                            QByteArray face)
{
    return AiService::applyCustomerFace(std::move(target), std::move(face));
}

QString WfProductServices::randomPose(const QString& category)
{
    return PosePrompts::getRandomPrompt(category);
}

QCoro::Task<QByteArray> WfProductServices::generateTryonImage(QByteArray background, QByteArray clothing,
                                                              std::optional<QString> compositePrompt,
                                                              QByteArray modelImage, QString modelDescription)
{
    return AiService::generateTryonImage(std::move(background), std::move(clothing),
                                         std::move(compositePrompt), std::move(modelImage),
                                         std::move(modelDescription));
}

QCoro::Task<std::optional<QByteArray>> WfProductServices::imageToImage(QList<QByteArray> references,
                                                                       QString prompt, QString aspectRatio,
                                                                       std::optional<QString> model)
{
    return AiService::imageToImagePublic(std::move(references), std::move(prompt), std::move(aspectRatio),
                                         std::move(model));
}

QCoro::Task<std::optional<QByteArray>> WfProductServices::generateImage(QString prompt, QString aspectRatio,
                                                                        std::optional<QString> model)
{
    // AiService takes the prompt last, after the aspect ratio and model, so the arguments are
    // reordered here.
    return AiService::generateImagePublic(std::move(aspectRatio), std::move(model), std::move(prompt));
}

QString WfProductServices::buildVideoPrompt(QString scene, QString clothing, QStringList motions)
{
    return AiService::buildVideoPrompt(std::move(scene), std::move(clothing), std::move(motions));
}

QCoro::Task<QByteArray> WfProductServices::generateVideo(int durationSeconds, bool generateAudio,
                                                         QString prompt, QByteArray startImage,
                                                         QString quality, QString aspectRatio)
{
    // A wired picture is what the node starts from, whatever picture another tool made last.
    if (!WfMediaKind::isNonImageData(startImage))
        return AiService::generateVideoFromPicture(durationSeconds, generateAudio, std::move(prompt),
                                                   std::move(startImage), std::move(quality),
                                                   std::move(aspectRatio));
    // Reached only when WfMediaKind reports the start bytes as non-image data; all six arguments
    // still go through in the same order.
    return AiService::generateVideoWithDownload(durationSeconds, generateAudio, std::move(prompt),
                                                std::move(startImage), std::move(quality),
                                                std::move(aspectRatio));
}

QCoro::Task<std::optional<QByteArray>> WfProductServices::multiAngleGrid(QByteArray clothing,
                                                                         QByteArray model)
{
    // WfServices takes the clothing first, AiService the model first, so the two are swapped here
    // and in multiAnglePose.
    return AiService::generateMultiAngleGrid(std::move(model), std::move(clothing));
}

QCoro::Task<std::optional<QByteArray>> WfProductServices::multiAnglePose(QByteArray clothing,
                                                                         QByteArray model, QString pose)
{
    return AiService::generateMultiAnglePose(std::move(model), std::move(clothing), std::move(pose));
}

QList<QVariantMap> WfProductServices::modelPresets() const
{
    // The table is returned as ApiService gives it; the executor clamps a node's index into it.
    return ApiService::models();
}

QList<QVariantMap> WfProductServices::backgroundPresets() const
{
    return ApiService::backgrounds();
}

QByteArray WfProductServices::loadAsset(const QString& relativePath)
{
    // The path is joined to Paths::assetsDir(), so "a/b.png" is read from the assets folder's
    // a/b.png.
    QFile file(QDir(Paths::assetsDir()).filePath(relativePath));
    // A file that cannot be opened throws AppException naming its path instead of returning empty
    // bytes; an empty file that opens returns empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Không tải được ảnh mẫu: assets/") + relativePath);
    return file.readAll();
}

QCoro::Task<QString> WfProductServices::saveImage(QByteArray bytes, QString kind)
{
    return ImageGalleryService::instance().saveImage(std::move(bytes), std::move(kind));
}

QCoro::Task<QString> WfProductServices::saveVideo(QByteArray bytes, QString videoId)
{
    // The video bytes and their metadata are stored by two separate calls keyed by the same
    // videoId.
    return VideoStorageService::instance().saveVideo(std::move(bytes), std::move(videoId));
}

QCoro::Task<void> WfProductServices::saveVideoMetadata(QString videoId, QVariantMap metadata)
{
    return VideoStorageService::instance().saveMetadata(std::move(videoId), std::move(metadata));
}

} // namespace velantis

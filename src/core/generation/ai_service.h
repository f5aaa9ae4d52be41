/*
 * Declares the static-only front that UI code calls for remote image, garment, banner, food,
 * sheet, video, dance and stock-photo work. Each function returns either a QCoro task or a plain
 * setting. Only ImageTaskClient's header is included, because kFeatureImageFloor is copied from
 * its constant at compile time and lastCompositeUrl is a reference bound to its static. Reads and
 * writes through either name therefore touch one object. The default arguments declared here are
 * the values the areas receive when a caller leaves them out.
 */
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "core/generation/clothing_category.h"
#include "core/generation/image_task_client.h"
#include "platform/http_client.h"

namespace velantis {

// The one front of the remote generation services that callers use: every operation delegates to
// the class of its area, which states the area's contract.
// - ImageTaskClient: image tasks (every generated still image), lastCompositeUrl, kFeatureImageFloor
// - GarmentOperations: garment classification and analysis, cut-outs, try-on, customer face
// - PhotoToolOperations: the photo workspace's tools
// - BannerGenerator, FoodGenerator, SheetGenerator: banners, food shots, pose/expression/booth sheets
// - VideoJobClient: the media gateway's image-to-video jobs and settings
// - DanceJobClient: the media gateway's motion-transfer jobs
// - StockPhotoSearch: stock-photo search, query translation and download
// Class-level operations only; UI thread only.
class AiService final {
public:
    // Deleted so that no AiService object can exist. Every member is static and is called as
    // AiService::name.
    AiService() = delete;

    // The image task client's floor and shared result address, under the front's names.
    static constexpr qsizetype kFeatureImageFloor = ImageTaskClient::kFeatureImageFloor;

    // ---- ImageTaskClient ----

    static inline std::optional<QString>& lastCompositeUrl = ImageTaskClient::lastCompositeUrl;

    // Omitting the last three arguments sends 9:16, no model override and 1k. For example,
    // imageCompletion(imgs, p) reaches the image task client as (imgs, p, "9:16", nullopt, "1k").
    static QCoro::Task<std::optional<QByteArray>>
    imageCompletion(QList<QByteArray> images, QString prompt, QString aspectRatio = QStringLiteral("9:16"),
                    std::optional<QString> modelOverride = std::nullopt,
                    QString resolution = QStringLiteral("1k"));

    // Takes the same five values as imageCompletion, but prompt comes first and there are no
    // defaults, so every argument must be given.
    static QCoro::Task<std::optional<QByteArray>> img2imgKestrova(QString prompt, QList<QByteArray> images,
                                                                  QString aspectRatio,
                                                                  std::optional<QString> modelOverride,
                                                                  QString resolution);

    // Only aspectRatio and prompt are required. referenceUrls defaults to no list at all rather
    // than an empty list.
    static QCoro::Task<std::optional<QByteArray>> kestrovaGenerateImage(
        QString aspectRatio, QString prompt, std::optional<QStringList> referenceUrls = std::nullopt,
        QString resolution = QStringLiteral("1k"), std::optional<QString> modelOverride = std::nullopt);

    static QCoro::Task<std::optional<QString>> pollZarvoStatus(QString taskId);

    static QCoro::Task<std::optional<QByteArray>> downloadResultImage(QString address);

    // No defaults here, and the ratio precedes the prompt, unlike the image-completion entries.
    static QCoro::Task<std::optional<QByteArray>>
    generateImagePublic(QString aspectRatio, std::optional<QString> modelOverride, QString prompt);
    // Defaults to a square 1:1 ratio, where imageCompletion defaults to 9:16.
    static QCoro::Task<std::optional<QByteArray>>
    imageToImagePublic(QList<QByteArray> images, QString prompt, QString aspectRatio = QStringLiteral("1:1"),
                       std::optional<QString> modelOverride = std::nullopt);

    // These four image-service settings are fetched from ImageTaskClient afresh on each call.
    static QString zarvoImageModel();
    static QString zarvoApiKey();
    static QString zarvoBaseUrl();
    static HttpHeaders zarvoHeaders();

    // ---- GarmentOperations ----

    static QCoro::Task<QString> classifyClothing(QByteArray image, QString mimeType);

    // Resolves to a ClothingAnalysis value rather than an optional, so the result type has no
    // empty state of its own.
    static QCoro::Task<ClothingAnalysis> analyzeClothing(QByteArray image);

    static QCoro::Task<std::optional<QByteArray>> extractClothingOnly(QByteArray image, QString mimeType);

    static QCoro::Task<std::optional<QByteArray>> removeBackgroundPublic(QByteArray image);

    // Only bustPrompt may be left out. compositePrompt must always be passed, as std::nullopt when
    // there is none.
    static QCoro::Task<QByteArray> generateTryonImage(QByteArray background, QByteArray clothing,
                                                      std::optional<QString> compositePrompt,
                                                      QByteArray modelImage, QString modelDescription,
                                                      std::optional<QString> bustPrompt = std::nullopt);

    static QCoro::Task<std::optional<QByteArray>> applyCustomerFace(QByteArray target, QByteArray face);

    // ---- PhotoToolOperations ----

    static QCoro::Task<std::optional<QByteArray>> processPtsAi(std::optional<QByteArray> photo, QString tool,
                                                               QString text);

    // ---- BannerGenerator ----

    static const QStringList& bannerStyles();

    // character is the one required image, and garment and logo may be std::nullopt. None of the
    // eight parameters has a default.
    static QCoro::Task<std::optional<QByteArray>>
    generateBanner(QByteArray character, std::optional<QByteArray> garment, std::optional<QByteArray> logo,
                   QString shopName, QString promotion, QString note, QString style, QString aspectRatio);

    // banner and character share a type, so their order is not type-checked.
    static QCoro::Task<std::optional<QByteArray>> refineBannerFace(QString aspectRatio, QByteArray banner,
                                                                   QByteArray character);

    // ---- FoodGenerator ----

    static const QStringList& foodStyles();

    static QCoro::Task<std::optional<QByteArray>> enhanceFoodImage(QString style, QByteArray photo);

    // ---- SheetGenerator ----

    static QCoro::Task<std::optional<QByteArray>> generateMultiAngleGrid(QByteArray face,
                                                                         QByteArray clothing);
    static QCoro::Task<std::optional<QByteArray>> generateMultiAnglePose(QByteArray face, QByteArray clothing,
                                                                         QString pose);
    static QCoro::Task<std::optional<QByteArray>> generateExpressionSheet(QByteArray face);
    // style is an int here, unlike the string style names used for banners and food shots.
    static QCoro::Task<std::optional<QByteArray>>
    generatePhotoboxStrip(QByteArray face, std::optional<QByteArray> clothing, int style);

    // ---- VideoJobClient ----

    static QCoro::Task<QByteArray> generateVideoWithDownload(int durationSeconds, bool generateAudio,
                                                             QString prompt, QByteArray referenceImageBytes,
                                                             QString resolution,
                                                             QString aspectRatio = QStringLiteral("9:16"));

    // Same shape as generateVideoWithDownload, but aspectRatio has no default.
    static QCoro::Task<QByteArray> generateVideoFromPicture(int durationSeconds, bool generateAudio,
                                                            QString prompt, QByteArray picture,
                                                            QString resolution, QString aspectRatio);

    // aspectRatio leads here, while the two sibling video entries take it last.
    static QCoro::Task<QByteArray> generateVideo(QString aspectRatio, int durationSeconds, bool generateAudio,
                                                 QString prompt, QByteArray referenceImageBytes,
                                                 QString resolution);

    // Resolves to a string rather than bytes.
    static QCoro::Task<QString> videoStartFrame(QString aspectRatio, QString prompt,
                                                QByteArray referenceImageBytes);

    // Takes the start frame as a string address, then the usual video settings.
    static QCoro::Task<QByteArray> generateVideoFrom(QString startFrameUrl, QString aspectRatio,
                                                     int durationSeconds, bool generateAudio, QString prompt,
                                                     QString resolution);

    // minutes is passed through as given, and any limit it sets is applied by VideoJobClient.
    static QCoro::Task<std::optional<QString>> pollJobStatus(QString jobId, int minutes);

    // The only non-task generator entry: it returns the prompt string directly.
    static QString buildVideoPrompt(QString scene, QString clothing, QStringList motions);

    // These unprefixed getters belong to VideoJobClient. The image service's equivalents carry the
    // zarvo prefix.
    static QString baseUrl();
    static QString apiKey();
    static QString videoModel();
    // Despite the zarvo prefix, this one comes from VideoJobClient, not ImageTaskClient.
    static QString zarvoVideoModel();
    static HttpHeaders headers();

    // ---- DanceJobClient ----

    static QCoro::Task<QByteArray> generateDanceVideo(QByteArray personImage, QByteArray motionVideo,
                                                      QString resolution, int durationSeconds,
                                                      std::function<void(QString)> progress);

    // The image upload yields an optional string, while the video upload below yields a plain
    // string.
    static QCoro::Task<std::optional<QString>> uploadToKestrova(QByteArray imageBytes);

    static QCoro::Task<QString> uploadVideoToKestrova(QByteArray videoBytes);

    // ---- StockPhotoSearch ----

    static QCoro::Task<QVariantMap> searchGallery(int page, QString query);
    // Yields the translated text as a plain string, with no empty-optional case.
    static QCoro::Task<QString> translateToEnglish(QString text);
    // The stock-photo download yields plain bytes. Image-task results use downloadResultImage,
    // which yields an optional.
    static QCoro::Task<QByteArray> downloadImage(QString address);

    // Stock-photo search settings, read from StockPhotoSearch on each call.
    static QString pexelsApiKey();
    static QString pexelsBaseUrl();
};

} // namespace velantis

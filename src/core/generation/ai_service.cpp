/*
 * Implements each AiService entry point as a plain forwarding call: it moves its by-value
 * arguments into the matching static function of the area class and returns that function's task
 * or value unchanged. None of these bodies contains co_await or co_return, so none is itself a
 * coroutine, and no extra coroutine frame sits between the caller and the area. Default arguments
 * come from AiService's declarations, so the area always receives an explicit value for every
 * parameter, and any defaults the area declares are never used through this front. No state is
 * held here; the shared composite address and floor constant live in ImageTaskClient.
 */
#include "core/generation/ai_service.h"

#include <utility>

#include "core/generation/banner_generator.h"
#include "core/generation/dance_job_client.h"
#include "core/generation/food_generator.h"
#include "core/generation/garment_operations.h"
#include "core/generation/photo_tool_operations.h"
#include "core/generation/sheet_generator.h"
#include "core/generation/stock_photo_search.h"
#include "core/generation/video_job_client.h"

namespace velantis {

// The tasks start at once when called, so handing the area's task back is the same as awaiting it.

// ---- ImageTaskClient ----

QCoro::Task<std::optional<QByteArray>> AiService::imageCompletion(QList<QByteArray> images, QString prompt,
                                                                  QString aspectRatio,
                                                                  std::optional<QString> modelOverride,
                                                                  QString resolution)
{
    // Arguments are passed on in the order they arrive. Each one is a list, string or optional, so
    // swapping two of the same type, such as prompt and aspectRatio, still compiles and quietly
    // sends the wrong value.
    return ImageTaskClient::imageCompletion(std::move(images), std::move(prompt), std::move(aspectRatio),
                                            std::move(modelOverride), std::move(resolution));
}

QCoro::Task<std::optional<QByteArray>> AiService::img2imgKestrova(QString prompt, QList<QByteArray> images,
                                                                  QString aspectRatio,
                                                                  std::optional<QString> modelOverride,
                                                                  QString resolution)
{
    // Unlike imageCompletion, prompt comes before images here. The call compiles only while
    // ImageTaskClient::img2imgKestrova takes the values in this order, so a reorder must be made
    // on both sides.
    return ImageTaskClient::img2imgKestrova(std::move(prompt), std::move(images), std::move(aspectRatio),
                                            std::move(modelOverride), std::move(resolution));
}

QCoro::Task<std::optional<QByteArray>>
AiService::kestrovaGenerateImage(QString aspectRatio, QString prompt,
                                 std::optional<QStringList> referenceUrls, QString resolution,
                                 std::optional<QString> modelOverride)
{
    // referenceUrls stays optional all the way through: the header's std::nullopt default reaches
    // the area as std::nullopt, not as an empty list.
    return ImageTaskClient::kestrovaGenerateImage(std::move(aspectRatio), std::move(prompt),
                                                  std::move(referenceUrls), std::move(resolution),
                                                  std::move(modelOverride));
}

QCoro::Task<std::optional<QString>> AiService::pollZarvoStatus(QString taskId)
{
    // Parameters are taken by value and then moved. A caller passing a named QString still keeps
    // its own copy, and only the parameter is consumed.
    return ImageTaskClient::pollZarvoStatus(std::move(taskId));
}

QCoro::Task<std::optional<QByteArray>> AiService::downloadResultImage(QString address)
{
    // The area's optional result is handed back untouched. An empty optional stays empty, and this
    // layer adds no retry or fallback.
    return ImageTaskClient::downloadResultImage(std::move(address));
}

QCoro::Task<std::optional<QByteArray>>
AiService::generateImagePublic(QString aspectRatio, std::optional<QString> modelOverride, QString prompt)
{
    // This entry takes aspectRatio first and prompt last, the reverse of imageCompletion's
    // prompt-then-ratio order.
    return ImageTaskClient::generateImagePublic(std::move(aspectRatio), std::move(modelOverride),
                                                std::move(prompt));
}

QCoro::Task<std::optional<QByteArray>> AiService::imageToImagePublic(QList<QByteArray> images, QString prompt,
                                                                     QString aspectRatio,
                                                                     std::optional<QString> modelOverride)
{
    // When the caller omits the ratio, the 1:1 default declared for this entry reaches the area,
    // not imageCompletion's 9:16.
    return ImageTaskClient::imageToImagePublic(std::move(images), std::move(prompt), std::move(aspectRatio),
                                               std::move(modelOverride));
}

QString AiService::zarvoImageModel()
{
    // Each call asks ImageTaskClient again, and this front caches nothing. A change in what the
    // area returns shows up on the next call.
    return ImageTaskClient::zarvoImageModel();
}

QString AiService::zarvoApiKey()
{
    // The key string is passed straight through by value. Nothing here stores or transforms it.
    return ImageTaskClient::zarvoApiKey();
}

QString AiService::zarvoBaseUrl()
{
    return ImageTaskClient::zarvoBaseUrl();
}

// These headers come from the image task client. They are a separate function from headers(),
// which the video client supplies, so the two must not be used in place of each other.
HttpHeaders AiService::zarvoHeaders()
{
    return ImageTaskClient::zarvoHeaders();
}

// ---- GarmentOperations ----

QCoro::Task<QString> AiService::classifyClothing(QByteArray image, QString mimeType)
{
    // The task yields a plain string rather than an optional, so this layer has no empty case.
    // What an unreadable image produces is decided by GarmentOperations.
    return GarmentOperations::classifyClothing(std::move(image), std::move(mimeType));
}

QCoro::Task<ClothingAnalysis> AiService::analyzeClothing(QByteArray image)
{
    // Takes only the bytes, with no MIME type, unlike classifyClothing and extractClothingOnly.
    return GarmentOperations::analyzeClothing(std::move(image));
}

QCoro::Task<std::optional<QByteArray>> AiService::extractClothingOnly(QByteArray image, QString mimeType)
{
    // The MIME type travels with the bytes. Both are moved, so the image data is not copied on the
    // way through.
    return GarmentOperations::extractClothingOnly(std::move(image), std::move(mimeType));
}

QCoro::Task<std::optional<QByteArray>> AiService::removeBackgroundPublic(QByteArray image)
{
    // Unlike extractClothingOnly, this entry takes no MIME type.
    return GarmentOperations::removeBackgroundPublic(std::move(image));
}

QCoro::Task<QByteArray> AiService::generateTryonImage(QByteArray background, QByteArray clothing,
                                                      std::optional<QString> compositePrompt,
                                                      QByteArray modelImage, QString modelDescription,
                                                      std::optional<QString> bustPrompt)
{
    // All six values are passed in declared order. background, clothing and modelImage are all
    // QByteArray, so a swap between them compiles. An omitted bustPrompt arrives as std::nullopt
    // from the header default, and the result is plain bytes rather than an optional.
    return GarmentOperations::generateTryonImage(std::move(background), std::move(clothing),
                                                 std::move(compositePrompt), std::move(modelImage),
                                                 std::move(modelDescription), std::move(bustPrompt));
}

QCoro::Task<std::optional<QByteArray>> AiService::applyCustomerFace(QByteArray target, QByteArray face)
{
    // target comes first and face second. Both are QByteArray, so the compiler cannot catch a
    // swap.
    return GarmentOperations::applyCustomerFace(std::move(target), std::move(face));
}

// ---- PhotoToolOperations ----

QCoro::Task<std::optional<QByteArray>> AiService::processPtsAi(std::optional<QByteArray> photo, QString tool,
                                                               QString text)
{
    // A missing photo is forwarded as std::nullopt, and tool and text are passed as given. Which
    // tools accept no photo is decided by PhotoToolOperations.
    return PhotoToolOperations::processPtsAi(std::move(photo), std::move(tool), std::move(text));
}

// ---- BannerGenerator ----

const QStringList& AiService::bannerStyles()
{
    // The const reference is handed straight through, so the caller reads the banner area's own
    // list and no copy is made here.
    return BannerGenerator::bannerStyles();
}

QCoro::Task<std::optional<QByteArray>>
AiService::generateBanner(QByteArray character, std::optional<QByteArray> garment,
                          std::optional<QByteArray> logo, QString shopName, QString promotion, QString note,
                          QString style, QString aspectRatio)
{
    // Five QString parameters sit in a row (shopName, promotion, note, style, aspectRatio), so
    // their order must match BannerGenerator exactly. A swap compiles and sends text to the wrong
    // slot. garment and logo may be std::nullopt.
    return BannerGenerator::generateBanner(std::move(character), std::move(garment), std::move(logo),
                                           std::move(shopName), std::move(promotion), std::move(note),
                                           std::move(style), std::move(aspectRatio));
}

QCoro::Task<std::optional<QByteArray>> AiService::refineBannerFace(QString aspectRatio, QByteArray banner,
                                                                   QByteArray character)
{
    // aspectRatio leads here. banner and character are both QByteArray, so they must not be
    // transposed.
    return BannerGenerator::refineBannerFace(std::move(aspectRatio), std::move(banner), std::move(character));
}

// ---- FoodGenerator ----

const QStringList& AiService::foodStyles()
{
    // Like bannerStyles, this returns a reference to the area's list rather than a copy.
    return FoodGenerator::foodStyles();
}

QCoro::Task<std::optional<QByteArray>> AiService::enhanceFoodImage(QString style, QByteArray photo)
{
    // style precedes photo in this entry.
    return FoodGenerator::enhanceFoodImage(std::move(style), std::move(photo));
}

// ---- SheetGenerator ----

QCoro::Task<std::optional<QByteArray>> AiService::generateMultiAngleGrid(QByteArray face, QByteArray clothing)
{
    // face comes first and clothing second. Both are byte arrays, so the order matters and is not
    // type-checked.
    return SheetGenerator::generateMultiAngleGrid(std::move(face), std::move(clothing));
}

QCoro::Task<std::optional<QByteArray>> AiService::generateMultiAnglePose(QByteArray face, QByteArray clothing,
                                                                         QString pose)
{
    // Adds the pose string after the same face and clothing pair used by generateMultiAngleGrid.
    return SheetGenerator::generateMultiAnglePose(std::move(face), std::move(clothing), std::move(pose));
}

QCoro::Task<std::optional<QByteArray>> AiService::generateExpressionSheet(QByteArray face)
{
    // Needs only the face image.
    return SheetGenerator::generateExpressionSheet(std::move(face));
}

QCoro::Task<std::optional<QByteArray>>
AiService::generatePhotoboxStrip(QByteArray face, std::optional<QByteArray> clothing, int style)
{
    // style is an int copied as is, and clothing may be std::nullopt.
    return SheetGenerator::generatePhotoboxStrip(std::move(face), std::move(clothing), style);
}

// ---- VideoJobClient ----

QCoro::Task<QByteArray> AiService::generateVideoWithDownload(int durationSeconds, bool generateAudio,
                                                             QString prompt, QByteArray referenceImageBytes,
                                                             QString resolution, QString aspectRatio)
{
    // durationSeconds and generateAudio are copied. Because an int converts to bool implicitly,
    // swapping those two still compiles. The task yields plain bytes rather than an optional.
    return VideoJobClient::generateVideoWithDownload(durationSeconds, generateAudio, std::move(prompt),
                                                     std::move(referenceImageBytes), std::move(resolution),
                                                     std::move(aspectRatio));
}

QCoro::Task<QByteArray> AiService::generateVideoFromPicture(int durationSeconds, bool generateAudio,
                                                            QString prompt, QByteArray picture,
                                                            QString resolution, QString aspectRatio)
{
    // Same shape as generateVideoWithDownload, but aspectRatio has no default, so callers must
    // always supply it.
    return VideoJobClient::generateVideoFromPicture(durationSeconds, generateAudio, std::move(prompt),
                                                    std::move(picture), std::move(resolution),
                                                    std::move(aspectRatio));
}

QCoro::Task<QByteArray> AiService::generateVideo(QString aspectRatio, int durationSeconds, bool generateAudio,
                                                 QString prompt, QByteArray referenceImageBytes,
                                                 QString resolution)
{
    // aspectRatio comes first in this entry, while its two sibling video calls take it last.
    return VideoJobClient::generateVideo(std::move(aspectRatio), durationSeconds, generateAudio,
                                         std::move(prompt), std::move(referenceImageBytes),
                                         std::move(resolution));
}

QCoro::Task<QString> AiService::videoStartFrame(QString aspectRatio, QString prompt,
                                                QByteArray referenceImageBytes)
{
    // Resolves to a string rather than video bytes.
    return VideoJobClient::videoStartFrame(std::move(aspectRatio), std::move(prompt),
                                           std::move(referenceImageBytes));
}

QCoro::Task<QByteArray> AiService::generateVideoFrom(QString startFrameUrl, QString aspectRatio,
                                                     int durationSeconds, bool generateAudio, QString prompt,
                                                     QString resolution)
{
    // startFrameUrl is the first argument, followed by the same settings the other video entries
    // take.
    return VideoJobClient::generateVideoFrom(std::move(startFrameUrl), std::move(aspectRatio),
                                             durationSeconds, generateAudio, std::move(prompt),
                                             std::move(resolution));
}

QCoro::Task<std::optional<QString>> AiService::pollJobStatus(QString jobId, int minutes)
{
    // minutes is passed as given. Any time limit it implies is enforced by VideoJobClient, not
    // here.
    return VideoJobClient::pollJobStatus(std::move(jobId), minutes);
}

QString AiService::buildVideoPrompt(QString scene, QString clothing, QStringList motions)
{
    // A synchronous call that returns the prompt string directly, with no task to await. motions
    // is moved in whole.
    return VideoJobClient::buildVideoPrompt(std::move(scene), std::move(clothing), std::move(motions));
}

QString AiService::baseUrl()
{
    // These unprefixed video settings come from VideoJobClient. The image-service settings carry
    // the zarvo prefix and come from ImageTaskClient.
    return VideoJobClient::baseUrl();
}

QString AiService::apiKey()
{
    return VideoJobClient::apiKey();
}

QString AiService::videoModel()
{
    return VideoJobClient::videoModel();
}

QString AiService::zarvoVideoModel()
{
    // Despite its zarvo prefix, this model name is read from VideoJobClient, not from
    // ImageTaskClient like the other zarvo getters.
    return VideoJobClient::zarvoVideoModel();
}

HttpHeaders AiService::headers()
{
    // Video-client headers, separate from zarvoHeaders.
    return VideoJobClient::headers();
}

// ---- DanceJobClient ----

QCoro::Task<QByteArray> AiService::generateDanceVideo(QByteArray personImage, QByteArray motionVideo,
                                                      QString resolution, int durationSeconds,
                                                      std::function<void(QString)> progress)
{
    // The std::function is moved into the area, and this layer never invokes it. When, and how
    // often, progress text arrives is set by DanceJobClient.
    return DanceJobClient::generateDanceVideo(std::move(personImage), std::move(motionVideo),
                                              std::move(resolution), durationSeconds, std::move(progress));
}

QCoro::Task<std::optional<QString>> AiService::uploadToKestrova(QByteArray imageBytes)
{
    // An image upload yields an optional string.
    return DanceJobClient::uploadToKestrova(std::move(imageBytes));
}

QCoro::Task<QString> AiService::uploadVideoToKestrova(QByteArray videoBytes)
{
    // The video upload yields a plain string, not an optional, so its failure handling differs
    // from uploadToKestrova's.
    return DanceJobClient::uploadVideoToKestrova(std::move(videoBytes));
}

// ---- StockPhotoSearch ----

QCoro::Task<QVariantMap> AiService::searchGallery(int page, QString query)
{
    // page is copied and comes before query.
    return StockPhotoSearch::searchGallery(page, std::move(query));
}

QCoro::Task<QString> AiService::translateToEnglish(QString text)
{
    // text is moved through, and the result is a plain string.
    return StockPhotoSearch::translateToEnglish(std::move(text));
}

QCoro::Task<QByteArray> AiService::downloadImage(QString address)
{
    // The stock-photo download yields plain bytes. Image-task results use downloadResultImage
    // instead, which yields an optional.
    return StockPhotoSearch::downloadImage(std::move(address));
}

QString AiService::pexelsApiKey()
{
    // Stock-photo settings are read from StockPhotoSearch on every call.
    return StockPhotoSearch::pexelsApiKey();
}

QString AiService::pexelsBaseUrl()
{
    return StockPhotoSearch::pexelsBaseUrl();
}

} // namespace velantis

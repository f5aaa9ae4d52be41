/*
 * Drives the create-video dashboard tool: picking garment, model and scene pictures, checking the
 * balance, and running a five-step pipeline from garment photo to stored video. generateVideo
 * guards against re-entry and short credits, then runSteps does the work through the injected
 * CreateVideoServices. It caches each step's output, with pipelineStep marking the last one
 * finished. When a run fails, showResumeDialog offers to rerun or to clear the cache; a rerun
 * skips finished steps whose output is still cached. Coroutines hold a QPointer to the tool and
 * stop touching it once it is gone, while the video step keeps to locals so a finished video is
 * still stored and charged.
 */
#include "features/dashboard/tools/create_video/create_video_tool.h"

#include <QFile>
#include <QMimeDatabase>
#include <QPointer>

#include <chrono>

#include "core/account/credit_service.h"
#include "core/generation/ai_service.h"
#include "core/generation/api_service.h"
#include "core/generation/generation_support.h"
#include "core/imaging/convert_to_jpeg.h"
#include "features/dashboard/picture_check.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/glyphs.h"

namespace velantis {
namespace {

// Id used for both modelId and backgroundId when the user supplies their own picture instead of a
// built-in entry.
const QString kCustom = QStringLiteral("custom");
// Display name given to a custom model or scene.
const QString kOwnName = QStringLiteral("Của tôi");

// A gallery copy nobody waits for: its failure is only a diagnostic line.
QCoro::Task<void> saveQuietly(QCoro::Task<QString> save)
{
    try {
        // Callers never await the task returned here, so the run goes on while the save finishes.
        co_await std::move(save);
    } catch (...) {
        GenerationSupport::debug(QStringLiteral("ImageGallery: save failed: ") +
                                 describeFailure(std::current_exception()));
    }
}

// Reads a bundled file under the assets directory; a missing or unreadable file gives an empty
// array, not an error.
QByteArray readAsset(const QString& relativePath)
{
    QFile file(Paths::assetsDir() + QLatin1Char('/') + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Treats absent and present-but-empty alike, so a cache slot holding an empty value counts as not
// filled.
bool isEmpty(const std::optional<QByteArray>& bytes)
{
    return !bytes || bytes->isEmpty();
}

bool isEmpty(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

// Maps a finished pipeline step to its name for the resume dialog. Step 0, or anything above 4,
// gives an empty string, which leaves out the completed line.
QString completedStepName(int step)
{
    switch (step) {
    case 1:
        return QStringLiteral("tách quần áo");
    case 2:
        return QStringLiteral("tạo ảnh thử đồ");
    case 3:
        return QStringLiteral("ghép mặt");
    case 4:
        return QStringLiteral("build prompt");
    default:
        return QString();
    }
}

} // namespace

const QString CreateVideoTool::kBustInstruction = QStringLiteral(
    "Increase the bust size further, with very full, rounded volume and pronounced cleavage. The chest "
    "should appear tight, firm, and visually dominant. Without increasing the waist.");
const QString CreateVideoTool::kClothingPhrase =
    QStringLiteral("wearing the fashion clothing shown in the reference image");

const FileDialogs::ImageOptions CreateVideoTool::kPickOptions{2048, 2048, 85};

// Loads the built-in scenario tiles and the model list once at construction. The services are kept
// by value, and each run copies them again.
CreateVideoTool::CreateVideoTool(Hooks hooks, CreateVideoServices services, QObject* parent)
    : DashboardTool(parent), scenarios(builtInScenarios()), models(ApiService::models()),
      hooks_(std::move(hooks)), services_(std::move(services))
{
}

CreateVideoTool::~CreateVideoTool() = default;

// Built once on first use and shared by every tool; the first tile's id, maychaybo, is also the
// default that tapOwnTile returns to.
const QList<CreateVideoTool::ScenarioTile>& CreateVideoTool::builtInScenarios()
{
    static const QList<ScenarioTile> tiles{
        {QStringLiteral("maychaybo"), QStringLiteral("Máy Chạy Bộ"), Glyph::kDirectionsRun,
         QStringLiteral("mauchaybo.jpg")},
        {QStringLiteral("studio"), QStringLiteral("Studio Zoom"), Glyph::kCamera,
         QStringLiteral("studio.jpg")},
        {QStringLiteral("bedroom"), QStringLiteral("Walk & Turn"), Glyph::kBedroomParent,
         QStringLiteral("bedroom.jpg")},
        {QStringLiteral("mirror"), QStringLiteral("Gương Soi"), Glyph::kVerticalSplit,
         QStringLiteral("mirror.jpg")},
    };
    return tiles;
}

// Gives the lower-cased text after the last dot: "Shirt.HEIC" gives "heic" and "a.tar.gz" gives
// "gz". A name without a dot gives an empty string, which pickImage then sends to conversion.
QString CreateVideoTool::extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Swaps the last extension for .jpg: "photo.heic" becomes "photo.jpg", and "scan" becomes
// "scan.jpg".
QString CreateVideoTool::jpegName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".jpg");
}

// Only a duration of 8 is actually moved to the new base. One already equal to it stays the same,
// and any other user choice is kept.
void CreateVideoTool::applyBaseDuration(qint64 baseDurationSeconds)
{
    if (durationSeconds == baseDurationSeconds || durationSeconds == 8)
        durationSeconds = baseDurationSeconds;
}

QCoro::Task<void> CreateVideoTool::pickImage()
{
    // A second tap while the picker is open, or during the delay before it, is ignored.
    if (isPickingImage)
        co_return;
    update([this] { isPickingImage = true; });
    const QPointer<CreateVideoTool> self(this);
    // The tool may be destroyed during this delay, hence the check before the dialog opens.
    co_await Clock::instance().delay(std::chrono::milliseconds(kPickDelayMs));
    if (!self)
        co_return;

    try {
        // Cancelling yields no file, which leaves the current garment as it was.
        std::optional<FileDialogs::PickedFile> picked = co_await hooks_.pick(kPickOptions);
        if (self && picked) {
            QByteArray bytes = std::move(picked->bytes);
            QString name = picked->name;
            const QString extension = extensionOf(name);
            bool usable = true;
            // Pictures already in these formats are stored unconverted. Every other extension,
            // including none, goes through JPEG conversion, and the file name changes to match.
            if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") ||
                extension == QLatin1String("png")) {
                // Kept as they are, but only if they are a picture at all.
                usable = co_await PictureCheck::decodesInBackground(bytes);
                if (!self)
                    co_return;
                if (!usable)
                    hooks_.showFailure(PictureCheck::refusal(name));
            } else {
                GenerationSupport::debug(QStringLiteral("Converting .") + extension +
                                         QStringLiteral(" to JPEG"));
                std::optional<QByteArray> jpeg = co_await convertToJpegInBackground(bytes);
                if (!self)
                    co_return;
                if (!jpeg) {
                    usable = false;
                    hooks_.showFailure(PictureCheck::refusal(name));
                } else {
                    bytes = std::move(*jpeg);
                    name = jpegName(name);
                    GenerationSupport::debug(QStringLiteral("Converted to JPEG: %1 bytes").arg(bytes.size()));
                }
            }
            // A refused or failed file leaves the previous garment and its name in place.
            if (usable)
                update([&] {
                    clothingImage = std::move(bytes);
                    clothingFileName = name;
                });
        }
    } catch (...) {
        // A failure after the tool is gone is dropped; isPickingImage is cleared below either way
        // while the tool exists.
        if (self)
            hooks_.showFailure(QStringLiteral("Lỗi chọn ảnh: ") + describeFailure(std::current_exception()));
    }
    if (self)
        update([this] { isPickingImage = false; });
}

// A duration below 1 means none was chosen, so the credit service's base duration is used.
qint64 CreateVideoTool::effectiveDuration() const
{
    return durationSeconds < 1 ? CreditService::instance().baseDurationSeconds : durationSeconds;
}

// Gives the extra charge beyond the base. With a base of 5 seconds, 10 seconds chosen and an
// extraSecondCost of 3, it gives 5 × 3 = 15; at or under the base it is empty.
std::optional<qint64> CreateVideoTool::surcharge() const
{
    const CreditService& credits = CreditService::instance();
    const qint64 extra = effectiveDuration() - credits.baseDurationSeconds;
    if (extra <= 0)
        return std::nullopt;
    return extra * credits.extraSecondCost;
}

// An unknown id falls back to the first tile's name, and an empty list gives an empty string.
QString CreateVideoTool::scenarioName(const QString& id) const
{
    for (const ScenarioTile& tile : scenarios)
        if (tile.id == id)
            return tile.name;
    return scenarios.isEmpty() ? QString() : scenarios.first().name;
}

// Does the same lookup over the model maps by their id entry, falling back to the first model's
// name.
QString CreateVideoTool::modelName(const QString& id) const
{
    for (const QVariantMap& model : models)
        if (model.value(QStringLiteral("id")).toString() == id)
            return model.value(QStringLiteral("name")).toString();
    return models.isEmpty() ? QString() : models.first().value(QStringLiteral("name")).toString();
}

// Matches by extension only: "shirt.png" gives image/png, and a missing name is treated as
// image.jpg. An unknown extension gives the default type, which is replaced by image/jpeg.
QString CreateVideoTool::mimeTypeFor(const std::optional<QString>& fileName)
{
    static const QMimeDatabase database;
    const QString name = fileName.value_or(QStringLiteral("image.jpg"));
    const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("image/jpeg") : type.name();
}

// A built-in model comes from ApiService. The custom one needs its picture, or the run fails with
// an AppException before any generation service is called. An empty description gets a default
// prompt.
QVariantMap CreateVideoTool::runModel() const
{
    if (modelId != kCustom)
        return ApiService::getModel(modelId);
    if (isEmpty(customModelImage))
        throw AppException(QStringLiteral("Chưa chọn ảnh người mẫu của bạn"));
    const QString description = customCharacterController.trimmed();
    return {{QStringLiteral("id"), kCustom},
            {QStringLiteral("name"), kOwnName},
            {QStringLiteral("image"), QString()},
            {QStringLiteral("prompt"),
             description.isEmpty()
                 ? QStringLiteral("a beautiful Vietnamese woman, elegant fashion model, confident posture")
                 : description}};
}

// Works like runModel, and also supplies the compositePrompt that step 2 hands to the try-on
// generator for a custom scene.
QVariantMap CreateVideoTool::runScene() const
{
    if (backgroundId != kCustom)
        return ApiService::getBackground(backgroundId);
    if (isEmpty(customBackgroundImage))
        throw AppException(QStringLiteral("Chưa chọn ảnh kịch bản của bạn"));
    const QString scene = customSceneController.trimmed();
    return {{QStringLiteral("id"), kCustom},
            {QStringLiteral("name"), kOwnName},
            {QStringLiteral("image"), QString()},
            {QStringLiteral("prompt"),
             scene.isEmpty()
                 ? QStringLiteral("Beautiful background, cinematic lighting, professional fashion video.")
                 : scene},
            {QStringLiteral("compositePrompt"),
             QStringLiteral("Place the dressed person from image 1 into the background from image 2. Keep "
                            "the exact same face, clothing, and body proportions. Full body shot head to "
                            "toe. Realistic lighting. Photorealistic, sharp focus.")}};
}

QCoro::Task<void> CreateVideoTool::tapOwnScene()
{
    co_await tapOwnTile(true);
}

QCoro::Task<void> CreateVideoTool::tapOwnModel()
{
    co_await tapOwnTile(false);
}

// Both tiles share this logic through references to their own selection and picture, so the
// assignments inside update() write to backgroundId or modelId directly.
QCoro::Task<void> CreateVideoTool::tapOwnTile(bool scene)
{
    QString& selection = scene ? backgroundId : modelId;
    std::optional<QByteArray>& picture = scene ? customBackgroundImage : customModelImage;
    // A tap on the tile already showing the user's picture toggles back. The selection returns to
    // the built-in default and the picture is dropped, with no dialog.
    if (selection == kCustom) {
        update([&] {
            selection = scene ? QStringLiteral("maychaybo") : QStringLiteral("model_1");
            picture.reset();
        });
        co_return;
    }
    const QPointer<CreateVideoTool> self(this);
    const std::optional<FileDialogs::PickedFile> picked = co_await hooks_.openImage();
    if (!self || !picked)
        co_return;
    // A file that is no picture is refused now, as the garment picker does, not by the run later.
    const bool usable = co_await PictureCheck::decodesInBackground(picked->bytes);
    if (!self)
        co_return;
    if (!usable) {
        hooks_.showFailure(PictureCheck::refusal(picked->name));
        co_return;
    }
    // The selection becomes kCustom only once a picture that decodes is stored.
    update([&] {
        picture = picked->bytes;
        selection = kCustom;
    });
}

// Resetting pipelineStep to 0 and emptying every cache makes the next run start from step 1 and
// read the model and scene choices again.
void CreateVideoTool::clearPipelineCache()
{
    pipelineStep = 0;
    pipelineStepLabel.clear();
    cachedClothing.reset();
    cachedCategory.reset();
    cachedTryOn.reset();
    cachedComposite.reset();
    cachedVideoPrompt.reset();
    cachedModelImage.reset();
    cachedBackgroundImage.reset();
    cachedModel.reset();
    cachedBackground.reset();
}

QCoro::Task<void> CreateVideoTool::generateVideo()
{
    // checkingCredits_ blocks a second tap during the balance read, before isGenerating is set.
    if (isGenerating || checkingCredits_)
        co_return;
    if (isEmpty(clothingImage)) {
        hooks_.showMissingGarment(QStringLiteral("Vui lòng chọn ảnh quần áo trước!"));
        co_return;
    }
    const QPointer<CreateVideoTool> self(this);
    // Copied: the run may outlive the tool once its video is being made.
    const CreateVideoServices services = services_;
    // The price uses the resolution and duration chosen at the moment of the tap.
    const qint64 price = CreditService::instance().getVideoCost(resolution, effectiveDuration());
    checkingCredits_ = true;
    int balance = 0;
    QString readFailure;
    try {
        balance = co_await services.getCredits();
    } catch (...) {
        // A balance that could not be read is not a short one: nothing starts, the user is told why.
        readFailure = describeFailure(std::current_exception());
    }
    if (!self)
        co_return;
    checkingCredits_ = false;
    if (!readFailure.isEmpty()) {
        hooks_.showFailure(QStringLiteral("Lỗi: ") + readFailure);
        co_return;
    }
    // The store shortcut holds only a QPointer, so tapping it after the tool is destroyed does
    // nothing.
    if (balance < price) {
        hooks_.showShortCredits(QStringLiteral("Không đủ xu! Cần ") + QString::number(price) +
                                    QStringLiteral(" xu. Bấm để nạp thêm."),
                                [self] {
                                    if (self)
                                        self->hooks_.openCreditStore();
                                });
        co_return;
    }

    // Taken before any step, so that runSteps can refuse to store the video if another account
    // signs in meanwhile.
    const QString runUid = services.currentUid();
    update([this] {
        isGenerating = true;
        elapsedSeconds = 0;
        generationStatus = QStringLiteral("Đang phân tích quần áo...");
    });
    // Counts elapsedSeconds up once a second while the run is in progress; elapsedTimer is reset
    // after the run.
    elapsedTimer = Clock::instance().every(std::chrono::seconds(1), this,
                                           [this] { update([this] { ++elapsedSeconds; }); });
    std::optional<QString> failure;
    try {
        co_await runSteps(services, runUid);
    } catch (...) {
        failure = describeFailure(std::current_exception());
        GenerationSupport::debug(QStringLiteral("Create video failed: ") + *failure);
    }
    if (!self)
        co_return;
    elapsedTimer.reset();
    update([this] {
        isGenerating = false;
        generationStatus.clear();
    });
    // Only a thrown failure opens the resume dialog. A run that stops because the account changed
    // ends silently and keeps its caches.
    if (failure)
        showResumeDialog(*failure);
}

QCoro::Task<void> CreateVideoTool::runSteps(CreateVideoServices services, QString runUid)
{
    const QPointer<CreateVideoTool> self(this);
    const QString mimeType = mimeTypeFor(clothingFileName);

    // Model and scene are resolved only when step 1 has not finished or the cache is empty. A
    // resumed run therefore keeps the choices of the failed run, even if the user has changed them
    // since.
    if (pipelineStep < 1 || isEmpty(cachedModelImage)) {
        const QVariantMap model = runModel();
        // The custom branch dereferences customModelImage, which runModel has just checked is
        // present and not empty.
        const QByteArray modelImage =
            model.value(QStringLiteral("id")).toString() == kCustom
                ? *customModelImage
                : readAsset(QStringLiteral("models/") + model.value(QStringLiteral("image")).toString());
        const QVariantMap scene = runScene();
        const QByteArray sceneImage =
            scene.value(QStringLiteral("id")).toString() == kCustom
                ? *customBackgroundImage
                : readAsset(QStringLiteral("backgrounds/") + scene.value(QStringLiteral("image")).toString());
        cachedModelImage = modelImage;
        cachedBackgroundImage = sceneImage;
        cachedModel = model;
        cachedBackground = scene;
    }
    const QByteArray modelImage = *cachedModelImage;
    const QByteArray sceneImage = cachedBackgroundImage.value_or(QByteArray());
    const QVariantMap model = cachedModel.value_or(QVariantMap());
    const QVariantMap scene = cachedBackground.value_or(QVariantMap());

    QByteArray garment;
    QString category;
    // Running step 1 again sets pipelineStep back to 1. Because each later step checks
    // pipelineStep before its own cache, steps 2 to 4 then run again too.
    if (pipelineStep < 1 || isEmpty(cachedClothing)) {
        update([this] { generationStatus = QStringLiteral("Bước 1/5: Đang phân tích quần áo..."); });
        const QByteArray photo = *clothingImage;
        // Both in flight together; a failure of either fails the step once both have ended.
        QCoro::Task<QString> classifying = services.classifyClothing(photo, mimeType);
        QCoro::Task<std::optional<QByteArray>> extracting = services.extractClothingOnly(photo, mimeType);
        // When both calls fail, the classifier's error is kept over the extractor's, and both are
        // awaited before the step rethrows.
        std::exception_ptr error;
        std::optional<QByteArray> cutOut;
        try {
            category = co_await std::move(classifying);
        } catch (...) {
            error = std::current_exception();
        }
        try {
            cutOut = co_await std::move(extracting);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        if (!self)
            co_return;
        if (error)
            std::rethrow_exception(error);
        // A cut-out no larger than kMinImageBytes is treated as failed, and the original photo is
        // used as the garment instead.
        const bool useCutOut = cutOut && cutOut->size() > kMinImageBytes;
        garment = useCutOut ? *cutOut : photo;
        GenerationSupport::debug(QStringLiteral("Clothing classified: ") + category +
                                 QStringLiteral(", extracted: ") +
                                 QString::number(cutOut ? cutOut->size() : 0) + QStringLiteral(" bytes"));
        // The gallery copies go through saveQuietly, so a failed save does not stop the run.
        saveQuietly(services.saveToGallery(photo, QStringLiteral("original")));
        if (useCutOut)
            saveQuietly(services.saveToGallery(*cutOut, QStringLiteral("extract")));
        update([&] {
            cachedClothing = garment;
            cachedCategory = category;
            pipelineStep = 1;
            pipelineStepLabel = QStringLiteral("phân tích quần áo");
        });
    } else {
        garment = *cachedClothing;
        // A cached garment without a category falls back to dress for the pose choice in step 4.
        category = isEmpty(cachedCategory) ? QStringLiteral("dress") : *cachedCategory;
        GenerationSupport::debug(QStringLiteral("Resume: skipping step 1 (extract clothing), category=") +
                                 category);
    }

    QByteArray tryOn;
    if (pipelineStep < 2 || isEmpty(cachedTryOn)) {
        update([this] { generationStatus = QStringLiteral("Bước 2/5: Đang tạo ảnh thử đồ..."); });
        // kBustInstruction goes to the try-on generator only when enhanceBust is set.
        const std::optional<QString> bust = enhanceBust ? std::optional(kBustInstruction) : std::nullopt;
        tryOn = co_await services.generateTryonImage(
            sceneImage, garment, scene.value(QStringLiteral("compositePrompt")).toString(), modelImage,
            model.value(QStringLiteral("prompt")).toString(), bust);
        if (!self)
            co_return;
        // A result that is too small fails the run with this step's label, so the resume dialog
        // names it; pipelineStep stays where it was.
        if (tryOn.size() < kMinImageBytes) {
            update([this] { pipelineStepLabel = QStringLiteral("tạo ảnh thử đồ"); });
            throw AppException(QStringLiteral("Tạo ảnh thử đồ thất bại"));
        }
        GenerationSupport::debug(QStringLiteral("Try-on image generated: ") + QString::number(tryOn.size()) +
                                 QStringLiteral(" bytes"));
        update([&] {
            cachedTryOn = tryOn;
            pipelineStep = 2;
            pipelineStepLabel = QStringLiteral("tạo ảnh thử đồ");
        });
    } else {
        tryOn = *cachedTryOn;
        GenerationSupport::debug(QStringLiteral("Resume: skipping step 2 (try-on image)"));
    }

    // Waits kSettleWait after step 2 on every run, including when step 2 was skipped from the
    // cache.
    co_await Clock::instance().delay(kSettleWait);
    if (!self)
        co_return;

    QByteArray finalReference;
    bool referenceFromCache = false;
    if (pipelineStep < 3 || isEmpty(cachedComposite)) {
        update([this] { generationStatus = QStringLiteral("Bước 3/5: Đang ghép mặt người mẫu..."); });
        // The model picture is the face source, put onto the try-on image.
        const std::optional<QByteArray> swapped = co_await services.applyCustomerFace(tryOn, modelImage);
        if (!self)
            co_return;
        GenerationSupport::debug(QStringLiteral("Face swap: ") +
                                 QString::number(swapped ? swapped->size() : 0) + QStringLiteral(" bytes"));
        if (!swapped || swapped->size() < kMinImageBytes) {
            update([this] { pipelineStepLabel = QStringLiteral("ghép mặt người mẫu"); });
            throw AppException(QStringLiteral("Ghép mặt người mẫu thất bại. Vui lòng thử lại."));
        }
        finalReference = *swapped;
        saveQuietly(services.saveToGallery(finalReference, QStringLiteral("composite")));
        update([&] {
            cachedComposite = finalReference;
            pipelineStep = 3;
            pipelineStepLabel = QStringLiteral("ghép mặt");
        });
    } else {
        finalReference = *cachedComposite;
        // Marks that the reference was not made in this run, so step 5 must upload it as the start
        // frame before the video job.
        referenceFromCache = true;
        GenerationSupport::debug(QStringLiteral("Resume: skipping step 3 (face swap)"));
    }

    QString prompt;
    if (pipelineStep < 4 || isEmpty(cachedVideoPrompt)) {
        update([this] {
            generationStatus =
                QStringLiteral("Bước 4/5: Đang tạo video thời trang...\nQuá trình mất 2-5 phút");
        });
        // A random pose for the garment category; it is cached only as part of the finished
        // prompt, not on its own.
        const QString motion = services.randomPose(category);
        GenerationSupport::debug(QStringLiteral("Auto pose (") + category + QStringLiteral("): ") +
                                 motion.left(80) + QStringLiteral("..."));
        // Cutting the length of "wearing " off the front leaves "the fashion clothing shown in the
        // reference image".
        const QStringList motions{motion};
        // The prompt builder puts "wearing " before the description itself.
        prompt = AiService::buildVideoPrompt(scene.value(QStringLiteral("prompt")).toString(),
                                             kClothingPhrase.mid(QStringLiteral("wearing ").size()), motions);
        update([&] {
            cachedVideoPrompt = prompt;
            pipelineStep = 4;
            pipelineStepLabel = QStringLiteral("tạo video");
        });
    } else {
        prompt = *cachedVideoPrompt;
        GenerationSupport::debug(QStringLiteral("Resume: skipping step 4 (build prompt)"));
    }

    update(
        [this] { generationStatus = QStringLiteral("Bước 5/5: Đang tạo video...\nQuá trình mất 2-5 phút"); });
    // Settings are read here, so changes made while steps 1 to 4 ran apply to the video.
    const int seconds = int(effectiveDuration());
    const bool audio = generateAudio;
    const QString quality = resolution;
    // What the store needs, taken now: the dashboard may be gone when the video arrives.
    const QByteArray thumbnail = clothingImage.value_or(QByteArray());
    // Records the ids as selected now next to the names of the model and scene the run used. These
    // differ when a resumed run kept older choices.
    const QVariantMap metadata{
        {QStringLiteral("clothing_vi"), QStringLiteral("Video thời trang")},
        {QStringLiteral("clothing_en"), kClothingPhrase},
        {QStringLiteral("background_id"), backgroundId},
        {QStringLiteral("background_name"), scene.value(QStringLiteral("name")).toString()},
        {QStringLiteral("model_id"), modelId},
        {QStringLiteral("model_name"), model.value(QStringLiteral("name")).toString()},
    };
    if (referenceFromCache) {
        // The face swap that ran in an earlier run is no longer the last image task: its picture
        // must be made the start frame, or the video would start from some other image.
        const bool ready = co_await services.useAsStartFrame(finalReference);
        if (!self)
            co_return;
        if (!ready)
            throw AppException(QStringLiteral("video: no start image URL available"));
    }
    // If this throws, pipelineStep stays at 4. A resumed run then reuses the composite and prompt
    // and only asks for the video again.
    const QByteArray video = co_await services.generateVideo(seconds, audio, prompt, finalReference, quality);

    // From here on only locals until `self` is checked again.
    if (services.currentUid() != runUid) {
        // A different signed-in user means the video is dropped: it is not stored or charged, the
        // caches are kept, and no error is raised.
        GenerationSupport::debug(QStringLiteral("Create video: the user changed during the run; not stored"));
        co_return;
    }
    // A locked account fails the run after the video exists, so the video is neither stored nor
    // charged.
    if (co_await services.checkLocked())
        throw AppException(QStringLiteral("Tài khoản đã bị khóa"));
    // The id is the clock's milliseconds with "_0" appended, and the video, thumbnail and metadata
    // all share it.
    const QString videoId = QString::number(Clock::instance().nowMs()) + QStringLiteral("_0");
    // Storage runs before the charge, in this order. A failed save fails the run with no charge
    // and leaves pipelineStep at 4 for a resume.
    co_await services.saveVideo(video, videoId);
    co_await services.saveThumbnail(thumbnail, videoId);
    co_await services.saveMetadata(videoId, metadata);
    // Starts as Refused, which is what remains if the charge throws; only NotConfirmed produces a
    // notice.
    ChargeOutcome charge = ChargeOutcome::Refused;
    try {
        // The video is the user's whether or not the charge goes through.
        charge = co_await services.deductForVideo(quality, seconds, services.videoModel(), runUid);
    } catch (...) {
        GenerationSupport::debug(QStringLiteral("Create video: charge failed: ") +
                                 describeFailure(std::current_exception()));
    }
    if (!self)
        co_return;
    if (charge == ChargeOutcome::NotConfirmed)
        hooks_.showNotice(notConfirmedText());

    // Only a run that stored its video clears the cache, so the next tap starts from step 1.
    update([this] { clearPipelineCache(); });
    const std::optional<QString> path = co_await services.getVideoPath(videoId);
    // The preview opens only when the stored video has a path and the tool still exists.
    if (path && self)
        hooks_.openPreview(*path, videoId, QStringLiteral("Video thời trang"));
}

// With pipelineStep 2, the completed line names step 2 and ends in "(bước 2/5)"; with 0 there is
// no completed line. A leading "Exception: " is cut from the error text.
CreateVideoTool::ResumePrompt CreateVideoTool::resumePrompt(const QString& errorText) const
{
    ResumePrompt prompt;
    const QString name = completedStepName(pipelineStep);
    if (!name.isEmpty())
        prompt.completed = QStringLiteral("Đã hoàn thành: ") + name + QStringLiteral(" (bước ") +
                           QString::number(pipelineStep) + QStringLiteral("/5)");
    prompt.failedStep = QStringLiteral("Lỗi: ") + pipelineStepLabel;
    static const QString prefix = QStringLiteral("Exception: ");
    prompt.error = errorText.startsWith(prefix) ? errorText.mid(prefix.size()) : errorText;
    return prompt;
}

void CreateVideoTool::showResumeDialog(QString errorText)
{
    // The dialog task is not awaited, so this returns while the question is still open.
    askResume(resumePrompt(errorText));
}

// A dismissed dialog keeps the cache for a later tap. A yes starts a new run that resumes from the
// cache, and a no clears it.
QCoro::Task<void> CreateVideoTool::askResume(ResumePrompt prompt)
{
    const QPointer<CreateVideoTool> self(this);
    const std::optional<bool> answer = co_await hooks_.askResume(std::move(prompt));
    if (!self || !answer)
        co_return;
    if (*answer)
        generateVideo();
    else
        update([this] { clearPipelineCache(); });
}

} // namespace velantis

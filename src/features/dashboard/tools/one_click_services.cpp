/*
 * Builds the production OneClickServices by binding each service function to CreditService,
 * AiService or ImageGalleryService. Prices and deductions are routed by the deduction type string.
 * File writes go through QSaveFile via WorkerThread::run. The screen functions (pickImage,
 * saveFile, showSuccess) are not set here, and calling one while it is still empty throws
 * std::bad_function_call.
 */
#include "features/dashboard/tools/one_click_services.h"

#include <QSaveFile>

#include "core/account/credit_service.h"
#include "core/generation/ai_service.h"
#include "core/generation/generation_support.h"
#include "core/library/image_gallery_service.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

// Any type other than "banner", "food" or "extract_clothing" costs multiAngleCost; this covers
// "multi_angle" and any unknown string.
qint64 priceOf(const QString& type)
{
    const CreditService& credits = CreditService::instance();
    if (type == QLatin1String("banner"))
        return credits.bannerCost;
    if (type == QLatin1String("food"))
        return credits.foodCost;
    if (type == QLatin1String("extract_clothing"))
        return credits.extractCost;
    return credits.multiAngleCost;
}

// The routing mirrors priceOf, so the price checked for a type and the charge taken for it come
// from the same branch.
QCoro::Task<ChargeOutcome> deductFor(QString type, QString model, QString uid)
{
    CreditService& credits = CreditService::instance();
    if (type == QLatin1String("banner"))
        co_return co_await credits.deductForBanner(model, uid);
    if (type == QLatin1String("food"))
        co_return co_await credits.deductForFood(model, uid);
    if (type == QLatin1String("extract_clothing"))
        co_return co_await credits.deductForExtract(model, uid);
    co_return co_await credits.deductForMultiAngle(model, uid);
}

// Written whole into a temporary file and renamed over the target, so a failed write leaves an
// existing file as it was.
QCoro::Task<bool> writeWhole(QString path, QByteArray bytes)
{
    bool written = false;
    // The lambda captures path, bytes and written by reference. written is read only after the
    // co_await resumes.
    co_await WorkerThread::run([&] {
        QSaveFile file(path);
        // Each step short-circuits: a failed open writes nothing, and a short write skips commit,
        // so QSaveFile discards its temporary file.
        written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    });
    // Only the path is printed, not the cause.
    if (!written)
        GenerationSupport::debug(QStringLiteral("Save copy failed: ") + path);
    co_return written;
}

} // namespace

OneClickServices OneClickServices::product()
{
    OneClickServices services;
    // Each lambda looks up CreditService::instance() at call time, not when product() runs.
    services.getCredits = [] { return CreditService::instance().readCredits(); };
    services.price = priceOf;
    services.deduct = deductFor;
    services.isLocked = [] { return CreditService::instance().isLocked; };
    services.uid = [] { return CreditService::instance().uid(); };
    services.imageModel = [] { return AiService::zarvoImageModel(); };
    services.extractClothingOnly = AiService::extractClothingOnly;
    services.generateBanner = AiService::generateBanner;
    services.refineBannerFace = AiService::refineBannerFace;
    services.enhanceFoodImage = AiService::enhanceFoodImage;
    services.generateMultiAngleGrid = AiService::generateMultiAngleGrid;
    services.generateExpressionSheet = AiService::generateExpressionSheet;
    services.generatePhotoboxStrip = AiService::generatePhotoboxStrip;
    services.processPtsAi = AiService::processPtsAi;
    services.ptsPrice = [](const QString& toolId) {
        return CreditService::instance().getPtsToolCost(toolId);
    };
    services.deductForPtsAi = [](QString toolId, QString toolName, QString uid) {
        return CreditService::instance().deductForPtsAi(std::move(toolId), std::move(toolName),
                                                        std::move(uid));
    };
    // The gallery kind passes through unchanged; the tools choose it.
    services.saveToGallery = [](QByteArray bytes, QString kind) {
        return ImageGalleryService::instance().saveImage(std::move(bytes), std::move(kind));
    };
    // writeWhole fits the writeFile signature directly.
    services.writeFile = writeWhole;
    return services;
}

} // namespace velantis

/*
 * Operations of the garment extraction tool: picking a photo, running the extraction through the
 * shared OneClickRun flow, and saving the result to the device. A run is described as a Plan
 * (type, status texts, generator, result floor, gallery kind, done message), and OneClickRun::run
 * drives it against the tool's fields passed as references, readingBalance_ included.
 */
#include "features/dashboard/tools/extract_clothing/extract_clothing_tool.h"

#include <QPointer>
#include <QStringList>

#include "features/dashboard/tools/one_click_run.h"

namespace velantis {

ExtractClothingTool::ExtractClothingTool(OneClickServices services, QObject* parent)
    : DashboardTool(parent), services_(std::move(services))
{
}

QCoro::Task<void> ExtractClothingTool::pickExtractImage()
{
    // No picking while a run is in progress.
    if (isExtracting)
        co_return;
    const QPointer<ExtractClothingTool> self(this);
    std::optional<QByteArray> bytes = co_await OneClickRun::pickImage(services_);
    if (!self || !bytes)
        co_return;
    update([&] {
        // A new photo makes the previous result and status stale.
        extractImage = std::move(bytes);
        extractResult.reset();
        extractStatus.clear();
    });
}

QCoro::Task<void> ExtractClothingTool::runExtractClothing()
{
    if (!extractImage)
        co_return;
    // The photo is copied into the generator so a later pick cannot change the running extraction.
    const QByteArray photo = *extractImage;
    OneClickRun::Plan plan;
    plan.type = QStringLiteral("extract_clothing");
    plan.startStatus = QStringLiteral("Đang tách trang phục...");
    plan.keepResult = true;
    plan.generate = [this, photo] {
        return services_.extractClothingOnly(photo, QStringLiteral("image/jpeg"));
    };
    plan.floor = kResultFloor;
    plan.floorMessage = QStringLiteral("Tách thất bại");
    plan.galleryKind = QStringLiteral("extracted");
    plan.doneMessage = QStringLiteral("Tách thành công! Ảnh đã lưu vào Thư Viện.");
    const OneClickRun::Fields fields{isExtracting, extractStatus, extractResult, readingBalance_};
    co_await OneClickRun::run(this, fields, services_, std::move(plan));
}

QCoro::Task<void> ExtractClothingTool::saveExtractedToDevice()
{
    if (!extractResult)
        co_return;
    const QPointer<ExtractClothingTool> self(this);
    const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("png")};
    const bool written =
        co_await OneClickRun::saveCopy(services_, *extractResult, QStringLiteral("Lưu ảnh trang phục"),
                                       QStringLiteral("trang_phu"), extensions);
    // The success message needs both a written file and a tool that still exists.
    if (written && self)
        services_.showSuccess(QStringLiteral("Đã tải về máy thành công!"));
}

} // namespace velantis

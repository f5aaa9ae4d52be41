/*
 * Implements the food tool's actions: picking and removing the reference photo, choosing a style
 * from a fixed table, starting a run and saving its result. Every field change goes through
 * update(). The run itself is handed to OneClickRun::run with a plan and references to the busy
 * flag, status, result and balance flag, so that shared routine writes those fields while the run
 * is in progress.
 */
#include "features/dashboard/tools/food/food_tool.h"

#include <QPointer>
#include <QStringList>

#include "features/dashboard/tools/one_click_run.h"

namespace velantis {

FoodTool::FoodTool(OneClickServices services, QObject* parent)
    : DashboardTool(parent), services_(std::move(services))
{
}

const QList<FoodTool::Style>& FoodTool::styles()
{
    // The table is built once, on first use. The panel builds its chips in this order, and the
    // default style id "hero" is its first entry.
    static const QList<Style> table{
        {QStringLiteral("hero"), QStringLiteral("Hero Shot")},
        {QStringLiteral("moody"), QStringLiteral("Dark Moody")},
        {QStringLiteral("topdown"), QStringLiteral("Flat Lay")},
        {QStringLiteral("minimal"), QStringLiteral("Tối giản")},
        {QStringLiteral("natural"), QStringLiteral("Ánh sáng tự nhiên")},
        {QStringLiteral("street"), QStringLiteral("Đường phố")},
        {QStringLiteral("luxury"), QStringLiteral("Fine Dining")},
        {QStringLiteral("vibrant"), QStringLiteral("Rực rỡ")},
        {QStringLiteral("closeup"), QStringLiteral("Cận cảnh Macro")},
        {QStringLiteral("steam"), QStringLiteral("Khói & Hơi nóng")},
        {QStringLiteral("pastel"), QStringLiteral("Pastel Cafe")},
        {QStringLiteral("cinematic"), QStringLiteral("Cinematic Film")},
    };
    return table;
}

QCoro::Task<void> FoodTool::pickFoodRef()
{
    if (isFoodGenerating)
        co_return;
    // The file picker is awaited, so the tool may be destroyed in the meantime; self is checked
    // before any member is touched.
    const QPointer<FoodTool> self(this);
    std::optional<QByteArray> bytes = co_await OneClickRun::pickImage(services_);
    if (!self || !bytes)
        co_return;
    // A new photo clears the old result and status, because they belonged to the previous photo.
    update([&] {
        foodRefImage = std::move(bytes);
        foodResult.reset();
        foodStatus.clear();
    });
}

void FoodTool::removeFoodRef()
{
    update([this] { foodRefImage.reset(); });
}

void FoodTool::chooseStyle(const QString& id)
{
    if (!isFoodGenerating)
        update([&] { foodStyleId = id; });
}

QCoro::Task<void> FoodTool::generateFood()
{
    if (!foodRefImage) {
        update([this] { foodStatus = QStringLiteral("Hãy tải ảnh món ăn lên!"); });
        co_return;
    }
    // The photo is copied here, so removing it during the run does not change what is sent.
    // foodStyleId, by contrast, is read when generate is called.
    const QByteArray photo = *foodRefImage;
    OneClickRun::Plan plan;
    plan.type = QStringLiteral("food");
    plan.startStatus = QStringLiteral("Đang nâng cấp ảnh...");
    plan.generate = [this, photo] { return services_.enhanceFoodImage(foodStyleId, photo); };
    plan.floor = kResultFloor;
    plan.floorMessage = QStringLiteral("Kết quả rỗng");
    // Nothing keeps a food shot but this tool: one that arrives after the dashboard closed is not charged.
    plan.stopIfGoneBeforeCharge = true;
    plan.doneMessage = QStringLiteral("Ảnh đã nâng cấp xong!");
    const OneClickRun::Fields fields{isFoodGenerating, foodStatus, foodResult, readingBalance_};
    co_await OneClickRun::run(this, fields, services_, std::move(plan));
}

QCoro::Task<void> FoodTool::saveFood()
{
    // There is nothing to save until a run has produced a result, so the view's save request is
    // ignored until then.
    if (!foodResult)
        co_return;
    const QStringList extensions{QStringLiteral("jpg")};
    co_await OneClickRun::saveCopy(services_, *foodResult, QStringLiteral("Lưu ảnh món ăn"),
                                   QStringLiteral("food"), extensions);
}

} // namespace velantis

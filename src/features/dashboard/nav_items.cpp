/*
 * Turns either the built-in tool table or a remote feature list into the sidebar's item list. Each
 * item is priced from the current credit figures through getFeatureCost, and a settings item with
 * cost 0 is appended last.
 */
#include "features/dashboard/nav_items.h"

#include <QMetaType>

#include "core/account/credit_service.h"
#include "features/dashboard/tool_tab.h"

namespace velantis {
namespace {

// Copies the entry's tab, icon and label, and prices it by the entry's id, not by its label.
NavItems::Item itemOf(const ToolNavEntry& entry, const CreditService& credits)
{
    return {entry.tab, entry.icon, entry.label, NavItems::getFeatureCost(entry.id, credits)};
}

} // namespace

QList<NavItems::Item> NavItems::build(const std::optional<QList<QVariantMap>>& featureItems,
                                      const CreditService& credits)
{
    QList<Item> items;
    // No list at all yields every built-in tool. A list that is present but empty yields only the
    // settings item.
    if (!featureItems) {
        for (const ToolNavEntry& entry : ToolNavEntry::all())
            items.append(itemOf(entry, credits));
    } else {
        for (const QVariantMap& feature : *featureItems) {
            const QVariant id = feature.value(QStringLiteral("id"));
            const QVariant enabled = feature.value(QStringLiteral("enabled"));
            // A text "true" or a number 1 is not the flag: only a real boolean true shows the tool.
            if (id.typeId() != QMetaType::QString || enabled.typeId() != QMetaType::Bool || !enabled.toBool())
                continue;
            // Ids with no known entry are skipped without notice.
            if (const ToolNavEntry* entry = ToolNavEntry::find(id.toString()))
                items.append(itemOf(*entry, credits));
        }
    }
    const ToolNavEntry& settings = ToolNavEntry::settings();
    // Settings always carries cost 0, so it never shows a badge.
    items.append({settings.tab, settings.icon, settings.label, 0});
    return items;
}

// Matches exactly and case-sensitively. For create_video the 720p figure is shown, and for
// ai_dance the per-second 1080p figure, each as a single number. Any id not listed gets 0 and
// therefore no badge.
qint64 NavItems::getFeatureCost(const QString& toolId, const CreditService& credits)
{
    if (toolId == QLatin1String("create_video"))
        return credits.videoCost720p;
    if (toolId == QLatin1String("multi_angle"))
        return credits.multiAngleCost;
    if (toolId == QLatin1String("ai_banner"))
        return credits.bannerCost;
    if (toolId == QLatin1String("ai_food"))
        return credits.foodCost;
    if (toolId == QLatin1String("ai_dance"))
        return credits.danceCostPerSecond1080p;
    if (toolId == QLatin1String("extract_clothing"))
        return credits.extractCost;
    return 0;
}

} // namespace velantis

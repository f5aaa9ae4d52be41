#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velantis {

class CreditService;

// The sidebar's tool list, worked out from the remote tool list and the prices of the moment.
class NavItems final {
public:
    struct Item {
        int tab;
        char16_t icon;
        QString label;
        qint64 cost; // shown as a badge when above 0

        bool operator==(const Item&) const = default;
    };

    NavItems() = delete;

    // Before a remote list arrives (`featureItems` none): the built-in tools in their order. Otherwise
    // the remote entries in their order whose enabled is exactly the boolean true and whose id is a
    // known tool id; an id listed twice gives two items. The settings item always comes last.
    static QList<Item> build(const std::optional<QList<QVariantMap>>& featureItems,
                             const CreditService& credits);
    // The price the sidebar shows for a tool id; 0 for tools without one.
    static qint64 getFeatureCost(const QString& toolId, const CreditService& credits);
};

} // namespace velantis

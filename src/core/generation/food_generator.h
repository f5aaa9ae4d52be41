#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace velantis {

// Food photographs retouched in one of the fixed food photography styles, through ImageTaskClient (and
// its contract). Class-level operations only.
class FoodGenerator final {
public:
    FoodGenerator() = delete;

    // The 12 FoodStyle ids in their fixed order.
    static const QStringList& foodStyles();

    // The dish retouched in a style: "1:1" in 4K, two attempts 2 s apart as for banners.
    static QCoro::Task<std::optional<QByteArray>> enhanceFoodImage(QString style, QByteArray photo);
};

} // namespace velantis

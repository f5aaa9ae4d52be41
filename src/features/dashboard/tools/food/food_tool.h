#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"

namespace velantis {

// The food tool's state: the chosen style, the food photo, and its run's busy flag, status line and result.
class FoodTool final : public DashboardTool {
    Q_OBJECT
public:
    explicit FoodTool(QObject* parent) : DashboardTool(parent) {}

    QString foodStyleId = QStringLiteral("hero");
    std::optional<QByteArray> foodRefImage;
    std::optional<QByteArray> foodResult;
    bool isFoodGenerating = false;
    QString foodStatus;
};

} // namespace velantis

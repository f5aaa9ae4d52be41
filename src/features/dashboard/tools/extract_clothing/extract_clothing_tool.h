#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"

namespace velantis {

// The garment extraction tool's state: the photo to cut the garment out of, and its run's busy flag, status
// line and result.
class ExtractClothingTool final : public DashboardTool {
    Q_OBJECT
public:
    explicit ExtractClothingTool(QObject* parent) : DashboardTool(parent) {}

    std::optional<QByteArray> extractImage;
    std::optional<QByteArray> extractResult;
    bool isExtracting = false;
    QString extractStatus;
};

} // namespace velantis

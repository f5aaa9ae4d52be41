#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"

namespace velantis {

// The multi-angle tool's state: the face and garment photos, the sheet type and photo-booth style, and its
// run's busy flag, status line and result.
class MultiAngleTool final : public DashboardTool {
    Q_OBJECT
public:
    explicit MultiAngleTool(QObject* parent) : DashboardTool(parent) {}

    std::optional<QByteArray> maFaceImage;
    std::optional<QByteArray> maClothingImage;
    bool isMaGenerating = false;
    std::optional<QByteArray> maResult;
    QString maStatus;
    int maTypeIndex = 0;
    int photoboxStyleIndex = 0;
};

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"

namespace velantis {

// The banner tool's state: its pictures and texts, the chosen style, size and pose, and its run's busy flag,
// status line and result.
class BannerTool final : public DashboardTool {
    Q_OBJECT
public:
    explicit BannerTool(QObject* parent) : DashboardTool(parent) {}

    std::optional<QByteArray> bannerModelImage;
    std::optional<QByteArray> bannerClothingImage;
    std::optional<QByteArray> bannerLogoImage;
    bool isBannerGenerating = false;
    std::optional<QByteArray> bannerResult;
    QString bannerStatus;
    QString shopNameController;
    QString promoController;
    QString bannerStyleId = QStringLiteral("sale");
    QString bannerSize = QStringLiteral("1:1");
    QString bannerPose;
    QString bannerNoteController;
};

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"
#include "features/dashboard/tools/one_click_services.h"

namespace velantis {

// The banner tool's state: its pictures and texts, the chosen style, size and pose, and its run's busy flag,
// status line and result. While a run is busy the picks and choices are ignored; only the logo can
// still be removed. The run cuts the garment out (a cut-out of more than 3000 bytes replaces the
// picked garment), makes the banner (at least 5000 bytes), has the face refined (an answer of more
// than 5000 bytes replaces it), then charges and stores it as the gallery kind "banner".
class BannerTool final : public DashboardTool {
    Q_OBJECT
public:
    struct Style {
        QString id;
        QString label;
        QString description;
    };
    struct Pose {
        QString prompt; // "" is automatic
        QString label;
    };
    struct Size {
        QString key;
        QString caption;
    };

    static constexpr qsizetype kCutOutFloor = 3000;
    static constexpr qsizetype kBannerFloor = 5000;

    BannerTool(OneClickServices services, QObject* parent);

    static const QList<Style>& styles();
    static const QList<Pose>& poses();
    static const QList<Size>& sizes();
    // The description of `id`, that of the first style for an id not in the table.
    static QString styleDescription(const QString& id);
    // "MODEL POSE: " + pose and the description, each only when not empty, joined with " | ".
    static QString note(const QString& pose, const QString& description);

    QCoro::Task<void> pickBannerModel();
    QCoro::Task<void> pickBannerClothing();
    QCoro::Task<void> pickBannerLogo();
    void removeLogo();
    void chooseStyle(const QString& id);
    void chooseSize(const QString& key);
    void choosePose(const QString& prompt);
    QCoro::Task<void> generateBanner();
    QCoro::Task<void> saveBanner();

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

private:
    QCoro::Task<void> pick(std::optional<QByteArray> BannerTool::*field);
    QCoro::Task<std::optional<QByteArray>> makeBanner(QString shopName);
    QCoro::Task<QByteArray> refine(QByteArray banner);

    OneClickServices services_;
    bool readingBalance_ = false;
};

} // namespace velantis

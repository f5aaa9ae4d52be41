#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"
#include "features/dashboard/tools/one_click_services.h"

namespace velantis {

// The multi-angle tool's state: the face and garment photos, the sheet type and photo-booth style, and its
// run's busy flag, status line and result. A run makes the sheet of the selected type (at least 5000
// bytes), charges the same price for every type and stores the sheet under the type's gallery kind.
// A garment photo picked under the pose grid stays held, and goes along with a photo-booth run. A
// pick, a type or a style change clears the result and the status; all are ignored while busy.
class MultiAngleTool final : public DashboardTool {
    Q_OBJECT
public:
    struct SheetType {
        QString id;
        QString label;
        QString description;
        QString gridInfo;
        bool needsClothing;
        QString galleryKind;
        QString saveNamePrefix;
        QString busyWord;
        QString info;
    };
    struct PhotoboxStyle {
        QString label;
        QString subtitle;
        QString description;
    };

    static constexpr qsizetype kResultFloor = 5000;

    MultiAngleTool(OneClickServices services, QObject* parent);

    static const QList<SheetType>& types();
    static const QList<PhotoboxStyle>& photoboxStyles();
    const SheetType& selectedType() const;
    // The information box's text for the selected type (and style).
    QString infoText() const;
    // Whether the run button may start a run.
    bool canRun() const;

    QCoro::Task<void> pickMaImage(bool face);
    void chooseType(int index);
    void choosePhotoboxStyle(int index);
    QCoro::Task<void> generateMultiAngle();
    QCoro::Task<void> saveResult();

    std::optional<QByteArray> maFaceImage;
    std::optional<QByteArray> maClothingImage;
    bool isMaGenerating = false;
    std::optional<QByteArray> maResult;
    QString maStatus;
    int maTypeIndex = 0;
    int photoboxStyleIndex = 0;

private:
    QCoro::Task<std::optional<QByteArray>> generateSheet();

    OneClickServices services_;
    bool readingBalance_ = false;
};

} // namespace velantis

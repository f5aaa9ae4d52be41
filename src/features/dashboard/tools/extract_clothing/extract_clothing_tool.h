#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"
#include "features/dashboard/tools/one_click_services.h"

namespace velantis {

// The garment extraction tool's state: the photo to cut the garment out of, and its run's busy flag, status
// line and result. The run cuts the garment out (at least 1000 bytes), charges it and stores it as the
// gallery kind "extracted"; the previous result stays on screen during the run and after a failure.
class ExtractClothingTool final : public DashboardTool {
    Q_OBJECT
public:
    static constexpr qsizetype kResultFloor = 1000;

    ExtractClothingTool(OneClickServices services, QObject* parent);

    QCoro::Task<void> pickExtractImage();
    QCoro::Task<void> runExtractClothing();
    // Saves the result where the user chooses; a green snack once it is written.
    QCoro::Task<void> saveExtractedToDevice();

    std::optional<QByteArray> extractImage;
    std::optional<QByteArray> extractResult;
    bool isExtracting = false;
    QString extractStatus;

private:
    OneClickServices services_;
    bool readingBalance_ = false;
};

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"
#include "features/dashboard/tools/one_click_services.h"

namespace velantis {

// The food tool's state: the chosen style, the food photo, and its run's busy flag, status line and result.
// The run retouches the photo in the chosen style (at least 5000 bytes) and charges it; the result is
// kept only here, never in the gallery. While busy the pick and the style are ignored; the photo can
// still be removed, which does not stop the run.
class FoodTool final : public DashboardTool {
    Q_OBJECT
public:
    struct Style {
        QString id;
        QString label;
    };

    static constexpr qsizetype kResultFloor = 5000;

    FoodTool(OneClickServices services, QObject* parent);

    static const QList<Style>& styles();

    QCoro::Task<void> pickFoodRef();
    void removeFoodRef();
    void chooseStyle(const QString& id);
    QCoro::Task<void> generateFood();
    QCoro::Task<void> saveFood();

    QString foodStyleId = QStringLiteral("hero");
    std::optional<QByteArray> foodRefImage;
    std::optional<QByteArray> foodResult;
    bool isFoodGenerating = false;
    QString foodStatus;

private:
    OneClickServices services_;
    bool readingBalance_ = false;
};

} // namespace velantis

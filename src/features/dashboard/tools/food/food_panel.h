#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace velantis {

class AppButton;
class Chip;
class FoodTool;
class RemoveBadge;
class ResultView;
class UploadTile;

// The food tab: the photo's upload box, the style chips, the run button and its status beside the
// result panel. It shows the tool's fields again on each change and sends every tap to the tool.
class FoodPanel final : public QWidget {
    Q_OBJECT
public:
    explicit FoodPanel(FoodTool& tool, QWidget* parent = nullptr);

private:
    QWidget* buildForm();
    void sync();

    FoodTool& tool_;
    UploadTile* photo_ = nullptr;
    RemoveBadge* removePhoto_ = nullptr;
    QList<Chip*> styleChips_;
    AppButton* run_ = nullptr;
    QLabel* status_ = nullptr;
    ResultView* result_ = nullptr;
};

} // namespace velantis

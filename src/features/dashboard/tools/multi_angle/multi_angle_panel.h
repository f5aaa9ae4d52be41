#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace velantis {

class AppButton;
class ChoiceCard;
class MultiAngleTool;
class ResultView;
class UploadTile;

// The multi-angle tab: the photo boxes with the run button and its status, the type cards (and the
// photo-booth styles for the photo-booth type) with the information box, and the result panel. It
// shows the tool's fields again on each change and sends every tap to the tool.
class MultiAnglePanel final : public QWidget {
    Q_OBJECT
public:
    explicit MultiAnglePanel(MultiAngleTool& tool, QWidget* parent = nullptr);

private:
    QWidget* buildChoices();
    void sync();

    MultiAngleTool& tool_;
    QLabel* typeChip_;
    UploadTile* face_;
    UploadTile* clothing_;
    QWidget* emptyHalf_;
    AppButton* run_;
    QLabel* status_;
    QList<ChoiceCard*> typeCards_;
    QLabel* styleHeading_ = nullptr;
    QList<ChoiceCard*> styleCards_;
    QLabel* info_ = nullptr;
    ResultView* result_;
};

} // namespace velantis

#pragma once

#include <QWidget>

class QLabel;

namespace velantis {

class AppButton;
class ExtractClothingTool;
class ResultView;
class UploadTile;

// The garment extraction tab: the input box, an arrow with the run button and its status, and the
// result box. It shows the tool's fields again on each change and sends every tap to the tool.
class ExtractClothingPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ExtractClothingPanel(ExtractClothingTool& tool, QWidget* parent = nullptr);

private:
    void sync();

    ExtractClothingTool& tool_;
    UploadTile* input_;
    AppButton* run_;
    QLabel* status_;
    ResultView* result_;
};

} // namespace velantis

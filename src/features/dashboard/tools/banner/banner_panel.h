#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velantis {

class AppButton;
class BannerTool;
class Chip;
class RemoveBadge;
class ResultView;
class UploadTile;

// The banner tab: the form (three picture tiles, the shop's texts, style, size and pose chips, the run
// button and its status) beside the result panel. It shows the tool's fields again on each change and
// sends every tap to the tool, which decides what a tap does while busy.
class BannerPanel final : public QWidget {
    Q_OBJECT
public:
    explicit BannerPanel(BannerTool& tool, QWidget* parent = nullptr);

private:
    QWidget* buildForm();
    void sync();

    BannerTool& tool_;
    UploadTile* modelTile_ = nullptr;
    UploadTile* clothingTile_ = nullptr;
    UploadTile* logoTile_ = nullptr;
    RemoveBadge* removeLogo_ = nullptr;
    QLineEdit* shopName_ = nullptr;
    QLineEdit* promo_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QList<Chip*> styleChips_;
    QLabel* styleDescription_ = nullptr;
    QList<QPushButton*> sizeChips_;
    QList<Chip*> poseChips_;
    AppButton* run_ = nullptr;
    QLabel* status_ = nullptr;
    ResultView* result_ = nullptr;
};

} // namespace velantis

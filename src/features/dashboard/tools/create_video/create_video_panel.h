#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class QLabel;

namespace velantis {

class CreateVideoTool;
class GarmentCard;

// The create-video tab: the garment photo's upload card (a tap picks the photo) with the chosen file's
// name. The rest of the form comes with the video pipeline; until then the tab says so.
class CreateVideoPanel final : public QWidget {
    Q_OBJECT
public:
    CreateVideoPanel(CreateVideoTool& tool, QWidget* parent = nullptr);

    QWidget* uploadCard() const;
    QLabel* fileNameLabel() const { return fileName_; }

private:
    void sync();

    CreateVideoTool& tool_;
    GarmentCard* card_;
    QByteArray shownBytes_;
    QImage picture_;
    QLabel* fileName_;
};

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;

namespace velantis {

class CreateVideoTool;
class UploadTile;

// The create-video tab: the garment photo's upload tile (a click picks the photo) with the chosen
// file's name. The rest of the form comes with the video pipeline; until then the tab says so.
class CreateVideoPanel final : public QWidget {
    Q_OBJECT
public:
    CreateVideoPanel(CreateVideoTool& tool, QWidget* parent = nullptr);

    UploadTile* uploadTile() const { return tile_; }
    QLabel* fileNameLabel() const { return fileName_; }

private:
    void sync();

    CreateVideoTool& tool_;
    UploadTile* tile_;
    QLabel* fileName_;
    QByteArray shownBytes_;
};

} // namespace velantis

#pragma once

#include <QImage>
#include <QString>

#include "ui/modal_dialog.h"

namespace velantis {

class RoundIconButton;

// A gallery image enlarged over the window: the file at its own proportions with rounded corners, no
// card behind it, and in its upper right corner the actions save (gold), delete (red) and close
// (dark). The picture is decoded off the UI thread at the size it is shown; a spinner stands in until
// then. Save and delete only emit their request; whoever opened the viewer acts and closes it.
// A tap outside the picture closes it. UI thread only.
class GalleryImageViewer final : public ModalDialog {
    Q_OBJECT
public:
    GalleryImageViewer(QWidget* parent, QString path);

    const QString& path() const { return path_; }
    RoundIconButton* saveButton() const { return save_; }
    RoundIconButton* deleteButton() const { return delete_; }
    RoundIconButton* closeButton() const { return close_; }
    // Null until decoded (and for a file that is no picture).
    QImage image() const { return image_; }

signals:
    void saveRequested();
    void deleteRequested();
    void imageShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> load();
    void placeButtons();

    QString path_;
    QImage image_;
    QWidget* picture_;
    RoundIconButton* save_;
    RoundIconButton* delete_;
    RoundIconButton* close_;
};

} // namespace velantis

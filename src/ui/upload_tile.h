#pragma once

#include <QAbstractButton>
#include <QImage>

#include "ui/busy_look.h"

namespace velantis {

class ScaledPicture;

// A tile that asks for a picture. Empty, it shows a glyph, a label and an optional smaller caption
// inside a rounded dashed outline; with a picture, the picture cropped to fill the tile (or fitted
// whole) inside a solid gold outline. A click, or Space while it has the focus, emits clicked().
// While busy it shows a spinner over its content and ignores clicks and keys, but stays enabled, so
// that the focus does not move away. UI thread only.
class UploadTile final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Fit { Crop, Whole };

    UploadTile(char16_t glyph, const QString& label, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    // Shows the picture held in `bytes`, decoded on a worker at the tile's size: the previous picture
    // stays until it is ready, and pictureReady() follows. Empty bytes show the empty tile at once,
    // and so do bytes that hold no picture once they are read.
    void setImage(const QByteArray& bytes);
    void setImage(const QImage& image);
    bool hasImage() const { return !image_.isNull(); }
    QImage image() const { return image_; }
    bool isDecoding() const;
    void setFit(Fit fit);
    Fit fit() const { return fit_; }

    void setBusy(bool busy);
    bool isBusy() const { return busy_.isBusy(); }

    QSize sizeHint() const override;

signals:
    void pictureReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintEmpty(QPainter& painter, const QRectF& area);
    Qt::AspectRatioMode aspectMode() const;

    char16_t glyph_;
    QString caption_;
    QImage image_;
    ScaledPicture* picture_;
    Fit fit_ = Fit::Crop;
    bool keyboardFocus_ = false;
    BusyLook busy_;
};

} // namespace velantis

#pragma once

#include <QVariantMap>
#include <QWidget>

namespace velantis {

class BusySpinner;
class NetworkImage;

// One stock photo of the library's grid: the large rendition cropped to fill the cell (a spinner
// while it loads, a broken-picture glyph when it cannot be loaded), the alt text and "📷 " with the
// photographer over a dark gradient at the bottom, and a gold plus badge. A click emits chosen().
class StockPhotoCard final : public QWidget {
    Q_OBJECT
public:
    StockPhotoCard(QVariantMap photo, QWidget* parent = nullptr);

    const QVariantMap& photo() const { return photo_; }
    NetworkImage* image() const { return image_; }

signals:
    void chosen(const QVariantMap& photo);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Overlay;

    QVariantMap photo_;
    NetworkImage* image_;
    BusySpinner* spinner_;
    Overlay* overlay_;
};

} // namespace velantis

#pragma once

#include <QAbstractScrollArea>
#include <QStringList>

namespace velantis {

class GalleryThumbnails;

// The gallery's scrolling grid: three columns of portrait tiles (width to height 3:4) in the order
// of the list, each the image cropped to fill it with its label on a dark fading band along the
// bottom. Only the rows in view are drawn and only their thumbnails decoded (off the UI thread), so
// that ten thousand files scroll as smoothly as ten. A click on a tile emits tileClicked. UI thread only.
class GalleryGrid final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr int kSpacing = 12;

    explicit GalleryGrid(QWidget* parent = nullptr);

    // Shows `paths`; the scroll position stays where it can.
    void setPaths(QStringList paths);
    const QStringList& paths() const { return paths_; }
    // Forgets the thumbnails decoded so far.
    void clearThumbnails();

    // Where tile `index` lies in the viewport's coordinates (it may lie outside it).
    QRect tileRect(int index) const;
    // The index of the tile under a viewport point, or -1.
    int tileAt(const QPoint& point) const;
    GalleryThumbnails* thumbnails() const { return thumbnails_; }

signals:
    void tileClicked(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize tileSize() const;
    int rowHeight() const;
    void updateScrollRange();

    QStringList paths_;
    GalleryThumbnails* thumbnails_;
    int pressed_ = -1;
};

} // namespace velantis

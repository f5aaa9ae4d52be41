/*
 * Draws the gallery as a virtual grid: there are no per-tile widgets, only arithmetic from the
 * viewport width and the scroll value. tileSize() derives each tile from the width and rowHeight()
 * adds the spacing. tileRect() and tileAt() map an index to a rectangle and back. paintEvent()
 * tells GalleryThumbnails which paths are in view, then draws each finished tile it has or paints
 * a placeholder itself; the ready signal repaints when more arrive. A press and a release on the
 * same tile make a click.
 */
#include "features/dashboard/tools/ai_images/gallery_grid.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "features/dashboard/tools/ai_images/gallery_tile_label.h"
#include "ui/gallery_thumbnails.h"
#include "ui/scroll_bar_style.h"

namespace velantis {
namespace {

constexpr int kRadius = 12;
// The fading band is 44 logical pixels tall, anchored at the tile's bottom edge.
constexpr int kBandHeight = 44;

// A tile: the picture (or the placeholder colour) in a rounded shape, and the label on a dark fading
// band along the bottom. Thread-safe for a painter of its own. A picture is clipped to the shape,
// which is slow (blended span by span), so the UI thread only ever paints the placeholder: pictures
// are painted on the decoders' threads into finished tiles.
void paintTile(QPainter& painter, const QRectF& tile, const QImage* picture, const QString& label,
               const QFont& font)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath shape;
    shape.addRoundedRect(tile, kRadius, kRadius);
    // drawImage stretches the picture to the whole tile rectangle.
    if (picture) {
        painter.setClipPath(shape);
        painter.drawImage(tile, *picture);
        painter.setClipping(false);
    } else {
        painter.setBrush(QColor(0xEE, 0xEA, 0xE3));
        painter.drawPath(shape);
    }
    const QRectF band(tile.left(), tile.bottom() - kBandHeight, tile.width(), kBandHeight);
    QPainterPath bandShape;
    bandShape.addRect(band);
    QLinearGradient fade(band.topLeft(), band.bottomLeft());
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, 190));
    painter.setBrush(fade);
    // Intersecting with the rounded shape makes the band's lower corners follow the tile's
    // rounding.
    painter.drawPath(shape.intersected(bandShape));
    painter.setPen(Qt::white);
    painter.setFont(font);
    // The label is inset 10 px from each side and 8 px above the bottom edge.
    painter.drawText(band.adjusted(10, 0, -10, -8), Qt::AlignLeft | Qt::AlignBottom, label);
}

// Takes the font by value and returns a 12 px DemiBold copy. Both the decoder lambda and
// paintEvent() use it, so finished tiles and placeholders carry the same label font.
QFont labelFont(QFont font)
{
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

GalleryGrid::GalleryGrid(QWidget* parent)
    : QAbstractScrollArea(parent),
      thumbnails_(new GalleryThumbnails(
          [font = labelFont(font())](const QImage& picture, const QString& path) {
              // A transparent premultiplied image keeps the corners outside the rounded shape
              // see-through. The copied pixel ratio makes deviceIndependentSize() give the logical
              // tile size.
              QImage tile(picture.size(), QImage::Format_ARGB32_Premultiplied);
              tile.setDevicePixelRatio(picture.devicePixelRatio());
              tile.fill(Qt::transparent);
              QPainter painter(&tile);
              paintTile(painter, QRectF(QPointF(0, 0), picture.deviceIndependentSize()), &picture,
                        GalleryTileLabel::forPath(path), font);
              return tile;
          },
          this))
{
    setObjectName(QStringLiteral("galleryGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    ScrollBarStyle::apply(this);
    // qOverload selects the parameterless update() so it can take the no-argument ready signal.
    connect(thumbnails_, &GalleryThumbnails::ready, viewport(), qOverload<>(&QWidget::update));
}

void GalleryGrid::setPaths(QStringList paths)
{
    paths_ = std::move(paths);
    // The old press index refers to the previous list, so it is cleared.
    pressed_ = -1;
    updateScrollRange();
    viewport()->update();
}

void GalleryGrid::clearThumbnails()
{
    thumbnails_->clear();
    viewport()->update();
}

QSize GalleryGrid::tileSize() const
{
    // For a 300 px wide viewport: (300 − 24) / 3 = 92 px wide and 92 × 4 / 3 = 122 px tall. qMax
    // keeps a narrow viewport from giving zero or a negative width.
    const int width = qMax(1, (viewport()->width() - (kColumns - 1) * kSpacing) / kColumns);
    return QSize(width, width * 4 / 3);
}

int GalleryGrid::rowHeight() const
{
    return tileSize().height() + kSpacing;
}

void GalleryGrid::updateScrollRange()
{
    // Rounds up, so 7 paths give 3 rows.
    const int rows = int((paths_.size() + kColumns - 1) / kColumns);
    // The last row has no trailing spacing: 3 rows at rowHeight 134 give 3 × 134 − 12 = 390 px.
    const int content = rows == 0 ? 0 : rows * rowHeight() - kSpacing;
    QScrollBar* bar = verticalScrollBar();
    // When all content fits, the range is 0..0 and the bar stays hidden.
    bar->setRange(0, qMax(0, content - viewport()->height()));
    bar->setPageStep(viewport()->height());
    // One arrow or wheel step scrolls a quarter of a row.
    bar->setSingleStep(rowHeight() / 4);
}

QRect GalleryGrid::tileRect(int index) const
{
    const QSize size = tileSize();
    const int row = index / kColumns;
    const int column = index % kColumns;
    // The y position is in viewport coordinates, shifted up by the scroll value.
    return QRect(column * (size.width() + kSpacing), row * rowHeight() - verticalScrollBar()->value(),
                 size.width(), size.height());
}

int GalleryGrid::tileAt(const QPoint& point) const
{
    // Converted to content coordinates, so the row arithmetic ignores scrolling.
    const int y = point.y() + verticalScrollBar()->value();
    if (y < 0 || point.x() < 0)
        return -1;
    const int row = y / rowHeight();
    const QSize size = tileSize();
    const int column = point.x() / (size.width() + kSpacing);
    // Points in the spacing return −1. With a width of 92, x = 95 falls in column 0, and 95 ≥ 92
    // puts it in the gap.
    if (column >= kColumns || y - row * rowHeight() >= size.height() ||
        point.x() - column * (size.width() + kSpacing) >= size.width())
        return -1;
    const int index = row * kColumns + column;
    // Catches empty slots in a partly filled last row.
    return index < paths_.size() ? index : -1;
}

void GalleryGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QSize size = tileSize();
    // The first index of the first visible row: a scroll value of 200 with rowHeight 134 gives row
    // 1, index 3.
    const int first = verticalScrollBar()->value() / rowHeight() * kColumns;
    // The end of the last row touching the viewport's bottom, clamped to the list. An empty list
    // gives −1, so neither loop runs.
    const int last = int(qMin<qsizetype>(
        paths_.size() - 1,
        (verticalScrollBar()->value() + viewport()->height()) / rowHeight() * kColumns + kColumns - 1));
    const qreal ratio = devicePixelRatioF();
    // The thumbnail size in physical pixels, so finished tiles are blitted without scaling on
    // high-DPI screens.
    const QSize pixels(qRound(size.width() * ratio), qRound(size.height() * ratio));

    QSet<QString> wanted;
    for (int index = first; index <= last; ++index)
        wanted.insert(paths_.at(index));
    // Only the paths in view are requested, so off-screen files are never decoded.
    thumbnails_->setWanted(wanted);

    const QFont font = labelFont(painter.font());
    for (int index = first; index <= last; ++index) {
        const QRect tile = tileRect(index);
        const QImage image = thumbnails_->thumbnail(paths_.at(index), pixels, ratio);
        // Not decoded yet: the cheap placeholder is painted here, with no clipped picture on the
        // UI thread.
        if (image.isNull())
            paintTile(painter, tile, nullptr, GalleryTileLabel::forPath(paths_.at(index)), font);
        else if (image.size() == pixels)
            painter.drawImage(tile.topLeft(), image);
        else
            painter.drawImage(tile, image); // an older size, until the new one comes
    }
}

void GalleryGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void GalleryGrid::mousePressEvent(QMouseEvent* event)
{
    // A press with another button clears any pending press.
    pressed_ = event->button() == Qt::LeftButton ? tileAt(event->position().toPoint()) : -1;
}

void GalleryGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = event->button() == Qt::LeftButton ? tileAt(event->position().toPoint()) : -1;
    // A click needs the left button pressed and released over the same tile; dragging off the tile
    // cancels it.
    if (index >= 0 && index == pressed_)
        emit tileClicked(paths_.at(index));
    pressed_ = -1;
}

// The deltas are ignored. paintEvent() recomputes every tile from the scroll value, so a full
// repaint is enough.
void GalleryGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace velantis

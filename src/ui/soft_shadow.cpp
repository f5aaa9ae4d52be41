#include "ui/soft_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velantis {
namespace {

// One pass of a running-sum box blur over the alpha bytes of `image`, along rows or columns.
void boxBlur(QImage& image, int radius, bool rows)
{
    const int width = image.width();
    const int height = image.height();
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    std::vector<int> source(length);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> uchar& {
            const int x = rows ? i : line;
            const int y = rows ? line : i;
            return image.scanLine(y)[x];
        };
        for (int i = 0; i < length; ++i)
            source[i] = at(i);
        int sum = 0;
        const int window = 2 * radius + 1;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = uchar(sum / window);
            const int out = i - radius;
            const int in = i + radius + 1;
            sum += (in < length ? source[in] : 0) - (out >= 0 ? source[out] : 0);
        }
    }
}

int marginFor(qreal blur, qreal ratio)
{
    return int(std::ceil(2 * blur * ratio));
}

int passFor(qreal blur, qreal ratio)
{
    return std::max(1, int(blur * ratio / 2));
}

// Where the image is cut along one axis, in image pixels, and where each cut lands on the screen:
// the part before `corner`, one line that is stretched over `skipped` more, and the rest.
struct Cuts {
    int source[4];
    int target[4];
};

Cuts cutsFor(int length, int corner, int skipped)
{
    const int middle = skipped > 0 ? corner : length;
    const int after = std::min(middle + 1, length);
    return {{0, middle, after, length}, {0, middle, after + skipped, length + skipped}};
}

} // namespace

SoftShadow::SoftShadow(qreal radius, qreal blur, const QColor& color, const QPointF& offset)
    : radius_(radius), blur_(blur), color_(color), offset_(offset)
{
}

void SoftShadow::paint(QPainter& painter, const QRectF& box)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int margin = marginFor(blur_, ratio);
    // Lines closer to an edge of the image than this see a rounded corner within the blur's reach.
    const int corner = margin + int(std::ceil(radius_ * ratio)) + 3 * passFor(blur_, ratio) + 1;
    const QSizeF device = box.size() * ratio;
    const int fullWidth = int(device.width()) + 2 * margin;
    const int fullHeight = int(device.height()) + 2 * margin;
    const int skippedX = std::max(0, fullWidth - (2 * corner + 1));
    const int skippedY = std::max(0, fullHeight - (2 * corner + 1));
    const QSizeF shape(device.width() - skippedX, device.height() - skippedY);
    if (shape != renderedFor_ || !qFuzzyCompare(image_.devicePixelRatio(), ratio))
        render(shape, ratio);

    const QPointF origin = box.topLeft() + offset_ - QPointF(2 * blur_, 2 * blur_);
    const Cuts columns = cutsFor(image_.width(), corner, skippedX);
    const Cuts rows = cutsFor(image_.height(), corner, skippedY);
    painter.save();
    // The stretched lines are copied, not filtered, so that they match their neighbours exactly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect source(QPoint(columns.source[column], rows.source[row]),
                               QPoint(columns.source[column + 1] - 1, rows.source[row + 1] - 1));
            if (source.isEmpty())
                continue;
            const QRectF target(origin + QPointF(columns.target[column], rows.target[row]) / ratio,
                                origin + QPointF(columns.target[column + 1], rows.target[row + 1]) / ratio);
            painter.drawImage(target, image_, source);
        }
    }
    painter.restore();
}

void SoftShadow::render(const QSizeF& shape, qreal ratio)
{
    renderedFor_ = shape;
    const int margin = marginFor(blur_, ratio);
    QImage mask(QSize(int(shape.width()), int(shape.height())) + QSize(2 * margin, 2 * margin),
                QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(margin, margin, shape.width(), shape.height()), radius_ * ratio,
                               radius_ * ratio);
        painter.fillPath(outline, QColor(0, 0, 0, 255));
    }
    // Three box passes each way come close to a Gaussian blur.
    const int pass = passFor(blur_, ratio);
    for (int i = 0; i < 3; ++i) {
        boxBlur(mask, pass, true);
        boxBlur(mask, pass, false);
    }
    image_ = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    painter.drawImage(0, 0, mask);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image_.rect(), color_);
    painter.end();
    image_.setDevicePixelRatio(ratio);
}

} // namespace velantis

#include "ui/soft_shadow.h"

#include <QPainter>
#include <QPainterPath>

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

} // namespace

SoftShadow::SoftShadow(qreal radius, qreal blur, const QColor& color, const QPointF& offset)
    : radius_(radius), blur_(blur), color_(color), offset_(offset)
{
}

void SoftShadow::paint(QPainter& painter, const QRectF& box)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size = box.size().toSize();
    if (size != renderedFor_ || !qFuzzyCompare(image_.devicePixelRatio(), ratio))
        render(size, ratio);
    painter.drawImage(box.topLeft() + offset_ - QPointF(2 * blur_, 2 * blur_), image_);
}

void SoftShadow::render(const QSize& box, qreal ratio)
{
    renderedFor_ = box;
    const int margin = int(std::ceil(2 * blur_ * ratio));
    QImage mask(QSize(int(box.width() * ratio), int(box.height() * ratio)) + QSize(2 * margin, 2 * margin),
                QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(margin, margin, box.width() * ratio, box.height() * ratio),
                             radius_ * ratio, radius_ * ratio);
        painter.fillPath(shape, QColor(0, 0, 0, 255));
    }
    // Three box passes each way come close to a Gaussian blur.
    const int pass = std::max(1, int(blur_ * ratio / 2));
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

/*
 * Shows the logo asset clipped to a square whose corners are rounded by a quarter of its side. The
 * image is decoded once, in the constructor, at no more than the displayed device-pixel size. If
 * no image was read, paintEvent() paints a diagonal primary-to-secondary gradient with a bold
 * white initial instead.
 */
#include "ui/brand_logo.h"

#include <QDir>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "platform/paths.h"

namespace velantis {

BrandLogo::BrandLogo(int side, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandLogo"));
    setFixedSize(side, side);
    // Read at the size it is shown (the asset is four times larger on the sign-in page): the
    // full-size picture would stay in memory for the whole run.
    QImageReader reader(QDir(Paths::assetsDir()).filePath(QString::fromLatin1(kAssetName)));
    const QSize full = reader.size();
    const QSize shown = QSize(side, side) * devicePixelRatioF();
    // The image is only ever scaled down, and only when both sides exceed the shown size. Example:
    // a 512×512 asset shown at 64 with a pixel ratio of 2 is read at 128×128.
    if (full.isValid() && full.width() > shown.width() && full.height() > shown.height())
        reader.setScaledSize(full.scaled(shown, Qt::KeepAspectRatioByExpanding));
    // A failed read leaves a null image, which paintEvent() and hasAsset() treat as no asset.
    image_ = reader.read();
}

void BrandLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(rect());
    const qreal radius = area.width() / 4;
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    painter.setClipPath(shape);
    if (!image_.isNull()) {
        // The image is scaled to fill the square inside the rounded clip.
        painter.drawImage(area, image_);
        return;
    }
    QLinearGradient gold(area.topLeft(), area.bottomRight());
    gold.setColorAt(0, QColor::fromRgba(AppTheme::kPrimary));
    gold.setColorAt(1, QColor::fromRgba(AppTheme::kSecondary));
    painter.fillPath(shape, gold);
    QFont font = painter.font();
    font.setPixelSize(int(area.height() * 0.55));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("V"));
}

} // namespace velantis

/*
 * Paints the account screens' backdrop on each repaint. A vertical gradient from the theme's page
 * background down to kWashBottom covers the whole widget. softCircle() then lays two fading gold
 * discs over it, one near the top-right corner and one near the bottom-left, both sized from the
 * widget's longer side.
 */
#include "ui/account_background.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "core/theme/app_theme.h"

namespace velantis {
namespace {

constexpr QRgb kWashBottom = 0xFFF4EEE4;

// Fades the theme's primary colour from `alpha` at the centre, through 55% of it at six tenths of
// the radius, to clear at the rim, so the disc has no hard edge.
void softCircle(QPainter& painter, const QPointF& centre, qreal radius, qreal alpha)
{
    QColor gold = QColor::fromRgba(AppTheme::kPrimary);
    QRadialGradient gradient(centre, radius);
    gold.setAlphaF(alpha);
    gradient.setColorAt(0, gold);
    gold.setAlphaF(alpha * 0.55);
    gradient.setColorAt(0.6, gold);
    gold.setAlphaF(0);
    gradient.setColorAt(1, gold);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

AccountBackground::AccountBackground(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accountBackground"));
    // The wash fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AccountBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, QColor::fromRgba(AppTheme::kPageBackground));
    wash.setColorAt(1, QColor::fromRgba(kWashBottom));
    painter.fillRect(rect(), wash);
    // Example: at 800×600 the side is 800, so the top circle has radius 256, is centred at (720,
    // 36) and runs partly off the widget.
    const qreal side = std::max(width(), height());
    softCircle(painter, QPointF(width() * 0.9, height() * 0.06), side * 0.32, 0.30);
    softCircle(painter, QPointF(width() * 0.08, height() * 0.96), side * 0.26, 0.24);
}

} // namespace velantis

/*
 * Draws the indeterminate spinner either as a widget of its own or, through the static paint(),
 * inside another widget. makeTurn() builds an endless 0 to 1 animation lasting 1200 ms. Each value
 * change stores the phase and repaints. The widget starts the animation when shown and stops it
 * when hidden, so a hidden spinner does not keep repainting.
 */
#include "ui/busy_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace velantis {
namespace {

constexpr int kTurnMs = 1200;

} // namespace

BusySpinner::BusySpinner(int diameter, const QColor& color, QWidget* parent)
    : QWidget(parent), diameter_(diameter), color_(color), turn_(makeTurn(this))
{
    setFixedSize(diameter, diameter);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toReal();
        update();
    });
}

void BusySpinner::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize BusySpinner::sizeHint() const
{
    return {diameter_, diameter_};
}

void BusySpinner::paint(QPainter& painter, const QRectF& area, const QColor& color, qreal phase)
{
    const qreal side = std::min(area.width(), area.height());
    // The stroke is a tenth of the side, but never thinner than 2. The circle is shrunk by one
    // stroke, so the pen's outer edge stays inside `area`.
    const qreal stroke = std::max(2.0, side / 10.0);
    QRectF circle(0, 0, side - stroke, side - stroke);
    circle.moveCenter(area.center());
    // The arc grows and shrinks twice per turn while it rotates.
    const qreal span = 60 + 200 * (0.5 - 0.5 * std::cos(phase * 4 * M_PI));
    // Two full turns per animation cycle. Qt angles are in sixteenths of a degree, and negative
    // values run clockwise.
    const qreal start = -phase * 720;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(circle, int(start * 16), int(-span * 16));
    painter.restore();
}

QVariantAnimation* BusySpinner::makeTurn(QObject* parent)
{
    auto* turn = new QVariantAnimation(parent);
    turn->setStartValue(0.0);
    turn->setEndValue(1.0);
    turn->setDuration(kTurnMs);
    // A loop count of -1 repeats until stop().
    turn->setLoopCount(-1);
    return turn;
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), color_, phase_);
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn_->start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    turn_->stop();
    QWidget::hideEvent(event);
}

} // namespace velantis

/*
 * Draws a row of equal-width tabs and an underline whose position is a fractional tab index driven
 * by a QVariantAnimation. setCurrentIndex changes current_ at once, so the labels repaint in their
 * new weight straight away. Meanwhile slide_ moves position_ from wherever it is to the new index
 * over 200 ms, with a repaint at each step. tabRect and underlineRect both divide the width by the
 * label count, taken as at least 1. A click emits tapped for the tab under it, and the bar never
 * changes its own selection.
 */
#include "features/credits/store_tab_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "features/credits/plan_card.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kHeight = 48;

} // namespace

StoreTabBar::StoreTabBar(QStringList labels, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), slide_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("storeTabBar"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    slide_->setDuration(200);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the fractional position and repaints the bar.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toReal();
        update();
    });
}

void StoreTabBar::setCurrentIndex(int index)
{
    // Selecting the tab already current does not restart the slide.
    if (index == current_)
        return;
    current_ = index;
    // Stopping first and starting from position_ lets a slide that is cut short continue from
    // where the line stands, rather than jumping.
    slide_->stop();
    slide_->setStartValue(position_);
    slide_->setEndValue(qreal(index));
    slide_->start();
    update();
}

QRect StoreTabBar::tabRect(int index) const
{
    const int count = qMax(1, int(labels_.size()));
    // Integer division spreads the rounding: a width of 320 with 3 tabs gives lefts of 0, 106 and
    // 213 and widths of 106, 107 and 107. Neighbouring rects touch, with no gap between them.
    const int left = width() * index / count;
    // The height stops one pixel short, leaving the bottom row for the divider.
    return {left, 0, width() * (index + 1) / count - left, kHeight - 1};
}

QRectF StoreTabBar::underlineRect() const
{
    const qreal tabWidth = qreal(width()) / qMax(1, int(labels_.size()));
    // The line sits at y 45, 2 pixels high, just above the divider at y 47. Example: position 0.5
    // with 2 tabs on a width of 320 puts it at x 80.
    return {position_ * tabWidth, qreal(kHeight - 3), tabWidth, 2};
}

QSize StoreTabBar::sizeHint() const
{
    return {320, kHeight};
}

void StoreTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, kHeight - 1, width(), 1), QColor::fromRgba(TextStyles::kDivider));
    for (int i = 0; i < labels_.size(); ++i) {
        QFont font = this->font();
        font.setPixelSize(14);
        font.setWeight(i == current_ ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(i == current_ ? AppTheme::kText : TextStyles::kGrey));
        painter.drawText(tabRect(i), Qt::AlignCenter, labels_[i]);
    }
    painter.fillRect(underlineRect(), QColor::fromRgba(AppTheme::kPrimary));
}

void StoreTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the bar is ignored, so pressing and dragging away cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    for (int i = 0; i < labels_.size(); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            emit tapped(i);
            return;
        }
    }
}

} // namespace velantis

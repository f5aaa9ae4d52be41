/*
 * Paints one sidebar row and fades its highlight. The constructor sets tint_ to 0 or 1 from the
 * starting selection. It connects the animation so that each value step stores tint_ and repaints.
 * setSelected animates from wherever tint_ stands toward the new end. paintEvent uses tint_ only
 * for the background alpha and the icon colour; the label weight, label colour and badge colours
 * follow selected_ directly, so they switch at once while the tint fades. A left-button release
 * inside the row emits chosen with the item's tab.
 */
#include "features/dashboard/nav_item_view.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {

constexpr QRgb kGrey = 0xFF7A7A7A;
constexpr QRgb kBadgeFill = 0xFFF5F5F5;
constexpr QRgb kBadgeText = 0xFF9E9E9E;
constexpr int kHeight = 38;
constexpr int kIcon = 18;
constexpr int kPadding = 12;

QColor withAlpha(QRgb rgb, qreal alpha)
{
    QColor color = QColor::fromRgba(rgb);
    color.setAlphaF(float(alpha));
    return color;
}

// Blends each RGB channel on its own and drops alpha, so the result is opaque. At t = 0 it gives
// `from` and at t = 1 it gives `to`; a channel going from 0.2 to 0.8 at t = 0.25 becomes 0.35.
QColor mix(QRgb from, QRgb to, qreal t)
{
    const QColor a = QColor::fromRgba(from);
    const QColor b = QColor::fromRgba(to);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QFont labelFont(bool selected)
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

QFont badgeFont()
{
    QFont font;
    font.setPixelSize(9);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

NavItemView::NavItemView(const NavItems::Item& item, bool selected, QWidget* parent)
    : QWidget(parent), item_(item), selected_(selected), tint_(selected ? 1.0 : 0.0),
      animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("navItem%1").arg(item.tab));
    setCursor(Qt::PointingHandCursor);
    setToolTip(item.label);
    setFixedHeight(kHeight);
    animation_->setDuration(kAnimationMs);
    // Each animation step lands here, so tint_ always holds the value shown on screen and
    // paintEvent only needs to read it.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        tint_ = value.toReal();
        update();
    });
}

void NavItemView::setSelected(bool selected)
{
    // Calls that repeat the current state return here and leave a running fade untouched.
    if (selected == selected_)
        return;
    selected_ = selected;
    // The fade restarts from the current tint_, so reversing mid-fade continues from the partial
    // value. Deselecting at tint 0.6 fades from 0.6 to 0 over the full kAnimationMs.
    animation_->stop();
    animation_->setStartValue(tint_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
    update();
}

QString NavItemView::badgeText() const
{
    // A cost of 0 or below gives the empty string, and paintEvent then draws no badge; a cost of 5
    // gives "5xu".
    return item_.cost > 0 ? QString::number(item_.cost) + QStringLiteral("xu") : QString();
}

QSize NavItemView::sizeHint() const
{
    return {200, kHeight};
}

void NavItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An unselected, settled row paints no background; at full tint the fill alpha is 0.15.
    if (tint_ > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, withAlpha(AppTheme::kPrimary, 0.15 * tint_));
    }
    // Centres the glyph vertically: at the fixed height of 38 the top is (38 - 18) / 2 = 10.
    const qreal top = (height() - kIcon) / 2.0;
    IconFont::paint(painter, item_.icon, QRectF(kPadding, top, kIcon, kIcon),
                    mix(kGrey, AppTheme::kPrimary, tint_));

    // `right` is the label's right limit. It starts at the padding edge and moves left past the
    // badge when one is drawn.
    int right = width() - kPadding;
    const QString badge = badgeText();
    if (!badge.isEmpty()) {
        const QFontMetrics metrics(badgeFont());
        // The pill is the text advance plus 12 wide and 18 tall, and it sits against the right
        // padding. A corner radius of 9, half its height, makes round ends.
        const int badgeWidth = metrics.horizontalAdvance(badge) + 12;
        const QRectF badgeArea(right - badgeWidth, (height() - 18) / 2.0, badgeWidth, 18);
        QPainterPath pill;
        pill.addRoundedRect(badgeArea, 9, 9);
        painter.fillPath(pill, selected_ ? withAlpha(AppTheme::kPrimary, 0.2) : QColor::fromRgba(kBadgeFill));
        painter.setFont(badgeFont());
        painter.setPen(QColor::fromRgba(selected_ ? AppTheme::kSecondary : kBadgeText));
        painter.drawText(badgeArea, Qt::AlignCenter, badge);
        // Leaves a 6-pixel gap between the label and the pill.
        right = int(badgeArea.left()) - 6;
    }
    // The label starts 10 pixels after the icon: 12 + 18 + 10 = 40.
    const int left = kPadding + kIcon + 10;
    const QFont font = labelFont(selected_);
    painter.setFont(font);
    painter.setPen(selected_ ? QColor::fromRgba(AppTheme::kSecondary) : QColor::fromRgba(kGrey));
    // The label is cut with an ellipsis to the space left. qMax keeps the width at 0 rather than
    // negative when a wide badge leaves no room.
    const QString label = QFontMetrics(font).elidedText(item_.label, Qt::ElideRight, qMax(0, right - left));
    painter.drawText(QRect(left, 0, qMax(0, right - left), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     label);
}

void NavItemView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the row counts, so pressing and then dragging off the row chooses
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit chosen(item_.tab);
}

} // namespace velantis

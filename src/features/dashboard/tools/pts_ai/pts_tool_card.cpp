#include "features/dashboard/tools/pts_ai/pts_tool_card.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "ui/icon_font.h"
#include "ui/look_transition.h"

namespace velantis {
namespace {

constexpr char16_t kArrowForward = 0xe5c8;
constexpr QRgb kGold = 0xFFD4A853;
constexpr int kHoverMs = 180;

QColor withAlpha(QRgb colour, double alpha)
{
    QColor c(colour);
    c.setAlphaF(alpha);
    return c;
}

QFont cardFont(int size, int weight)
{
    QFont f;
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

PtsToolCard::PtsToolCard(const PtsTool& tool, QWidget* parent)
    : QAbstractButton(parent), tool_(tool), look_(new LookTransition(this, kHoverMs))
{
    setObjectName(QStringLiteral("toolCard_") + tool.id);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void PtsToolCard::setHovered(bool hovered)
{
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    look_->setTarget(hovered ? 1 : 0);
}

void PtsToolCard::setPrice(qint64 price)
{
    if (price_ == price)
        return;
    price_ = price;
    update();
}

void PtsToolCard::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(true);
}

void PtsToolCard::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}

void PtsToolCard::paintEvent(QPaintEvent*)
{
    // 0: the resting look, 1: the hovered one.
    const qreal hover = look_->level();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(4, 3, -4, -5);
    const QColor first(tool_.gradientFirst);

    for (int i = 4; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            withAlpha(tool_.gradientFirst, LookTransition::mix(0.04, 0.10, hover) / 4 * (5 - i)));
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 14 + i, 14 + i);
    }
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    painter.fillPath(shape, Qt::white);
    if (hover > 0)
        painter.fillPath(shape, withAlpha(tool_.gradientFirst, 0.04 * hover));

    painter.save();
    painter.setClipPath(shape);
    QLinearGradient bar(card.topLeft(), card.bottomLeft());
    bar.setColorAt(0, first);
    bar.setColorAt(1, QColor(tool_.gradientSecond));
    painter.fillRect(QRectF(card.left(), card.top(), LookTransition::mix(3, 4, hover), card.height()), bar);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(LookTransition::mixColor(QColor(0xFFF5F5F5), withAlpha(tool_.gradientFirst, 0.4), hover),
             LookTransition::mix(1, 1.5, hover)));
    painter.drawPath(shape);

    const qreal tileSize = LookTransition::mix(38, 42, hover);
    const QRectF tile(card.left() + 18, card.center().y() - tileSize / 2, tileSize, tileSize);
    for (int i = 3; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(tool_.gradientFirst, LookTransition::mix(0.25, 0.45, hover) / 3));
        painter.drawRoundedRect(tile.adjusted(-i, -i + 3, i, i + 3), 11 + i, 11 + i);
    }
    QLinearGradient tileFill(tile.topLeft(), tile.bottomRight());
    tileFill.setColorAt(0, first);
    tileFill.setColorAt(1, QColor(tool_.gradientSecond));
    painter.setBrush(tileFill);
    painter.drawRoundedRect(tile, 11, 11);
    IconFont::paint(painter, tool_.icon, QRectF(tile.center().x() - 9, tile.center().y() - 9, 18, 18),
                    Qt::white);

    // The price chip at the right end.
    qreal right = card.right() - 14;
    if (price_ > 0) {
        const QString text = QStringLiteral("%1 xu").arg(price_);
        const QFont chipFont = cardFont(11, QFont::Bold);
        const qreal w = QFontMetricsF(chipFont).horizontalAdvance(text) + 16;
        const QRectF chip(right - w, card.center().y() - 11, w, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kGold, 0.12));
        painter.drawRoundedRect(chip, 11, 11);
        painter.setPen(QColor(kGold));
        painter.setFont(chipFont);
        painter.drawText(chip, Qt::AlignCenter, text);
        right = chip.left() - 8;
    }

    const qreal textLeft = tile.right() + 14;
    const qreal textWidth = std::max<qreal>(0, right - textLeft);
    const QFont nameFont = cardFont(14, QFont::DemiBold);
    const QFont badgeFont = cardFont(9, QFont::Bold);
    const QFontMetricsF nameMetrics(nameFont);
    qreal badgeWidth = 0;
    if (!tool_.badge.isEmpty())
        badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(tool_.badge) + 12 + 6;
    const QString name =
        nameMetrics.elidedText(tool_.name, Qt::ElideRight, std::max<qreal>(0, textWidth - badgeWidth));
    const qreal nameTop = card.center().y() - 20;
    painter.setFont(nameFont);
    painter.setPen(QColor(0xFF1A1A1A));
    painter.drawText(QRectF(textLeft, nameTop, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!tool_.badge.isEmpty()) {
        const bool hot = tool_.badge == QLatin1String("HOT");
        const QRectF badge(textLeft + nameMetrics.horizontalAdvance(name) + 6, nameTop + 3, badgeWidth - 6,
                           15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(hot ? 0xFFFF6B6B : 0xFF6C5CE7, 0.12));
        painter.drawRoundedRect(badge, 5, 5);
        painter.setPen(QColor(hot ? 0xFFEE5A24 : 0xFF6C5CE7));
        painter.setFont(badgeFont);
        painter.drawText(badge, Qt::AlignCenter, tool_.badge);
    }
    const QFont descFont = cardFont(12, QFont::Normal);
    painter.setFont(descFont);
    painter.setPen(QColor(0xFF9E9E9E));
    painter.drawText(QRectF(textLeft, nameTop + 22, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(descFont).elidedText(tool_.desc, Qt::ElideRight, textWidth));

    if (hover > 0) {
        painter.setOpacity(hover);
        IconFont::paint(painter, kArrowForward, QRectF(card.right() - 22, card.bottom() - 20, 14, 14), first);
    }
}

} // namespace velantis

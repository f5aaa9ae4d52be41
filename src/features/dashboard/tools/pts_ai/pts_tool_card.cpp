/*
 * Paints a catalogue tool as a hover-animated card and works out where its texts go. textLayout()
 * places the price chip, name lines, badge and description from the widget's rect and the
 * LookTransition level. paintEvent() draws the shadow, body, accent bar and icon tile, then the
 * texts at those places, so both rely on the same cardRect() and tileRect(). The hover level
 * changes only through setHovered().
 */
#include "features/dashboard/tools/pts_ai/pts_tool_card.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/look_transition.h"

namespace velantis {
namespace {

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

QFont nameFont()
{
    return cardFont(14, QFont::DemiBold);
}

QFont badgeFont()
{
    return cardFont(9, QFont::Bold);
}

QFont descriptionFont()
{
    return cardFont(12, QFont::Normal);
}

QFont priceFont()
{
    return cardFont(11, QFont::Bold);
}

QString priceText(qint64 price)
{
    return QStringLiteral("%1 xu").arg(price);
}

QRectF cardRect(const QRect& widget)
{
    // Insets the card body from the widget's edge so the stacked shadow layers painted around it
    // in paintEvent() have room.
    return QRectF(widget).adjusted(4, 3, -4, -5);
}

QRectF tileRect(const QRectF& card, qreal hover)
{
    // The tile grows from 38 to 42 with the hover level and stays vertically centred, so the text
    // column, which starts 14 right of it, shifts with hover too.
    const qreal size = LookTransition::mix(38, 42, hover);
    return {card.left() + 18, card.center().y() - size / 2, size, size};
}

// `text` on at most `maxLines` lines of `width`, broken between words where it can be; the last line
// ends in "…" when the text goes on.
QStringList wrapped(const QString& text, const QFont& font, qreal width, int maxLines)
{
    const QFontMetricsF metrics(font);
    // A text that fits on one line skips the layout and is returned whole, unelided.
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Once maxLines - 1 lines are taken, the rest of the text from this line's start is elided
        // onto one last line; with maxLines 1 this happens at once, so the whole text is elided to
        // `width`.
        if (lines.size() == maxLines - 1) {
            lines.append(metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

PtsToolCard::TextLayout PtsToolCard::textLayout() const
{
    constexpr int kLines = 2;
    constexpr qreal kBadgeGap = 6;
    constexpr qreal kBadgePadding = 12;
    constexpr qreal kBadgeHeight = 15;
    constexpr qreal kNameToDescription = 3;
    TextLayout texts;
    const QRectF card = cardRect(rect());
    qreal right = card.right() - 14;
    if (price_ > 0) {
        // The chip is the price text's advance plus 8 on either side, 22 high and centred on the
        // card, with its right edge 14 in; the texts then stop 8 before it.
        const qreal w = QFontMetricsF(priceFont()).horizontalAdvance(priceText(price_)) + 16;
        texts.price = QRectF(right - w, card.center().y() - 11, w, 22);
        right = texts.price.left() - 8;
    }
    const qreal left = tileRect(card, look_->level()).right() + 14;
    const qreal width = std::max<qreal>(0, right - left);

    // The badge follows the name's last line, so every line leaves it room; a column too narrow
    // even for the badge goes without it.
    qreal badgeWidth = 0;
    if (!tool_.badge.isEmpty())
        badgeWidth = QFontMetricsF(badgeFont()).horizontalAdvance(tool_.badge) + kBadgePadding;
    // Example: a 40-wide badge in a 150 column leaves 150 - 40 - 6 = 104 for the name and is kept;
    // in an 80 column only 34 would remain, less than the badge, so it is dropped.
    if (badgeWidth > 0 && width - badgeWidth - kBadgeGap < badgeWidth)
        badgeWidth = 0;
    const qreal nameWidth = badgeWidth > 0 ? width - badgeWidth - kBadgeGap : width;
    texts.nameLines = wrapped(tool_.name, nameFont(), nameWidth, kLines);
    texts.descriptionLines = wrapped(tool_.desc, descriptionFont(), width, kLines);

    const qreal nameLine = std::ceil(QFontMetricsF(nameFont()).height());
    const qreal descriptionLine = std::ceil(QFontMetricsF(descriptionFont()).height());
    const auto height = [&] {
        return texts.nameLines.size() * nameLine + kNameToDescription +
               texts.descriptionLines.size() * descriptionLine;
    };
    // When the name lines, the gap and two description lines are taller than the card less 8, the
    // description is laid out again on a single elided line; the name keeps its lines.
    if (height() > card.height() - 8 && texts.descriptionLines.size() > 1)
        texts.descriptionLines = wrapped(tool_.desc, descriptionFont(), width, 1);
    const qreal top = std::round(card.center().y() - height() / 2);
    texts.name = QRectF(left, top, width, nameLine);
    texts.description =
        QRectF(left, top + texts.nameLines.size() * nameLine + kNameToDescription, width, descriptionLine);
    if (badgeWidth > 0) {
        const qreal lastTop = top + (texts.nameLines.size() - 1) * nameLine;
        // The badge sits 6 after the last name line's measured width, centred on that line;
        // because the name was wrapped to the column less badge and gap, the badge stays within
        // the column.
        const qreal lastWidth = QFontMetricsF(nameFont()).horizontalAdvance(texts.nameLines.last());
        texts.badge = QRectF(left + lastWidth + kBadgeGap, lastTop + (nameLine - kBadgeHeight) / 2,
                             badgeWidth, kBadgeHeight);
    }
    return texts;
}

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
    // A repaint is needed because the chip appears, disappears or resizes, and the texts move with
    // it.
    update();
}

void PtsToolCard::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // The card does not change its own look here; whoever handles hoverChanged() decides through
    // setHovered().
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
    const QRectF card = cardRect(rect());
    const QColor first(tool_.gradientFirst);

    // Four layers, each 1 larger and 2 lower than the card, with alpha rising inward: at rest the
    // outermost (i = 4) gets 0.04 / 4 = 0.01 and the innermost (i = 1) 0.04, and the overlaps add
    // up toward the card.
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
    // Clipping to the rounded shape lets a plain rectangle form the accent bar while its left
    // corners follow the card's rounding; restore() drops the clip before the border is drawn.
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

    const QRectF tile = tileRect(card, hover);
    // The tile's shadow is three layers, each 1 wider and 3 lower, each at a third of the mixed
    // alpha, so the overlaps darken it toward the tile.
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

    const TextLayout texts = textLayout();
    if (!texts.price.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(AppTheme::kPrimary, 0.12));
        painter.drawRoundedRect(texts.price, 11, 11);
        painter.setPen(QColor(AppTheme::kPrimary));
        painter.setFont(priceFont());
        painter.drawText(texts.price, Qt::AlignCenter, priceText(price_));
    }
    painter.setFont(nameFont());
    painter.setPen(QColor(AppTheme::kText));
    QRectF line = texts.name;
    for (const QString& text : texts.nameLines) {
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
        line.translate(0, line.height());
    }
    if (!texts.badge.isEmpty()) {
        // Only the exact badge text "HOT" gets its own pair of colours; every other badge shares
        // one.
        const bool hot = tool_.badge == QLatin1String("HOT");
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(hot ? 0xFFFF6B6B : 0xFF6C5CE7, 0.12));
        painter.drawRoundedRect(texts.badge, 5, 5);
        painter.setPen(QColor(hot ? 0xFFEE5A24 : 0xFF6C5CE7));
        painter.setFont(badgeFont());
        painter.drawText(texts.badge, Qt::AlignCenter, tool_.badge);
    }
    painter.setFont(descriptionFont());
    painter.setPen(QColor(0xFF9E9E9E));
    line = texts.description;
    for (const QString& text : texts.descriptionLines) {
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
        line.translate(0, line.height());
    }

    if (hover > 0) {
        // The arrow fades in with the hover level; the opacity is left set because the arrow is
        // the last thing drawn.
        painter.setOpacity(hover);
        IconFont::paint(painter, Glyph::kArrowForward, QRectF(card.right() - 22, card.bottom() - 20, 14, 14),
                        first);
    }
}

} // namespace velantis

/*
 * Draws a selectable chip label with an optional icon-font glyph before the text. Two Look values,
 * one for selected and one for unselected, each give fill, border colour, text colour, border
 * width and weight. paintEvent() draws the Look returned by look(), and both sizing and painting
 * take their font from labelFont(). Setters that can change the width call updateGeometry(), and
 * those that cannot only repaint.
 */
#include "ui/chip.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kPaddingHorizontal = 14;
constexpr int kPaddingVertical = 8;
constexpr int kGlyphGap = 6;

} // namespace

Chip::Chip(const QString& text, QWidget* parent)
    : QAbstractButton(parent), selectedLook_(defaultSelectedLook()), unselectedLook_(defaultUnselectedLook())
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so clicking a chip does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Chip::Look Chip::defaultSelectedLook()
{
    const QColor gold = QColor::fromRgba(AppTheme::kPrimary);
    // Selected: gold fill and border, white text, one-pixel border, DemiBold weight.
    return {gold, gold, Qt::white, 1, QFont::DemiBold};
}

Chip::Look Chip::defaultUnselectedLook()
{
    return {Qt::white, QColor::fromRgba(AppTheme::kBorder), QColor::fromRgba(TextStyles::kGrey), 1,
            QFont::Normal};
}

void Chip::setGlyph(char16_t glyph)
{
    glyph_ = glyph;
    updateGeometry();
    update();
}

void Chip::setSelected(bool selected)
{
    // Returning early avoids a relayout when nothing changes.
    if (selected_ == selected)
        return;
    selected_ = selected;
    // The weight may change with the look, and the width with it.
    updateGeometry();
    update();
}

void Chip::setLooks(const Look& selected, const Look& unselected)
{
    selectedLook_ = selected;
    unselectedLook_ = unselected;
    updateGeometry();
    update();
}

void Chip::setTextSize(int pixelSize)
{
    textSize_ = pixelSize;
    updateGeometry();
    update();
}

void Chip::setCornerRadius(int radius)
{
    cornerRadius_ = radius;
    // The radius does not affect the size, so the chip only repaints.
    update();
}

QFont Chip::labelFont(const Look& look) const
{
    QFont labelFont = font();
    labelFont.setPixelSize(textSize_);
    labelFont.setWeight(QFont::Weight(look.weight));
    return labelFont;
}

QSize Chip::sizeHint() const
{
    // As wide as the wider of its two looks, so that selecting a chip never moves its neighbours.
    int textWidth = 0;
    // The widest text over both looks decides the width. A DemiBold selected label wider than its
    // Normal one sets the width in both states.
    for (const Look* candidate : {&selectedLook_, &unselectedLook_})
        textWidth = std::max(textWidth, QFontMetrics(labelFont(*candidate)).horizontalAdvance(text()));
    const int lineHeight = QFontMetrics(labelFont(look())).height();
    // The glyph square is three pixels larger than the text size. Example: 14-pixel text gives 17
    // + 6 = 23 extra width.
    const int glyphWidth = glyph_ ? textSize_ + 3 + kGlyphGap : 0;
    return {2 * kPaddingHorizontal + glyphWidth + textWidth, 2 * kPaddingVertical + lineHeight};
}

QSize Chip::minimumSizeHint() const
{
    return sizeHint();
}

void Chip::paintEvent(QPaintEvent*)
{
    const Look current = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = current.borderWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A negative radius rounds the ends fully, using half the height.
    const qreal radius = cornerRadius_ < 0 ? shape.height() / 2 : cornerRadius_;
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, current.fill);
    if (current.borderWidth > 0) {
        painter.setPen(QPen(current.border, current.borderWidth));
        painter.drawPath(path);
    }
    // The focus ring is drawn on the same path as the border, in the secondary colour at 2 pixels.
    if (keyboardFocus_ && hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(AppTheme::kSecondary), 2));
        painter.drawPath(path);
    }

    const QFont textFont = labelFont(current);
    const int textWidth = QFontMetrics(textFont).horizontalAdvance(text());
    const int glyphSize = textSize_ + 3;
    const int contentWidth = textWidth + (glyph_ ? glyphSize + kGlyphGap : 0);
    // Glyph and text are centred as one block inside the widget.
    qreal x = (width() - contentWidth) / 2.0;
    if (glyph_) {
        const QRectF glyphArea(x, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
        IconFont::paint(painter, glyph_, glyphArea, current.text);
        x += glyphSize + kGlyphGap;
    }
    painter.setFont(textFont);
    painter.setPen(current.text);
    // The extra pixel leaves slack over the measured text width.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void Chip::focusInEvent(QFocusEvent* event)
{
    // Only Tab or Backtab focus sets the flag. The ring also needs hasFocus(), so it disappears
    // when the focus leaves even though the flag is not cleared here.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

} // namespace velantis

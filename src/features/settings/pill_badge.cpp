/*
 * Paints a pill-shaped label, rounded by half its height, with an optional leading icon and text
 * in a 12-pixel demibold font. The icon is either a glyph or a custom painter, and setting one
 * clears the other. Setters that change content call updateGeometry because sizeHint depends on
 * the text and the icon, while colour changes only repaint.
 */
#include "features/settings/pill_badge.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/icon_font.h"

namespace velantis {
namespace {

constexpr int kHeight = 26;
constexpr int kPadding = 10;
constexpr int kIconSide = 14;
constexpr int kIconGap = 5;

} // namespace

PillBadge::PillBadge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillBadge::setText(const QString& text)
{
    text_ = text;
    updateGeometry();
    update();
}

void PillBadge::setColors(QColor text, QColor fill)
{
    textColor_ = text;
    fill_ = fill;
    update();
}

void PillBadge::setGlyph(char16_t glyph)
{
    glyph_ = glyph;
    iconPainter_ = {};
    updateGeometry();
    update();
}

void PillBadge::setIconPainter(IconPainter painter)
{
    iconPainter_ = std::move(painter);
    glyph_ = 0;
    updateGeometry();
    update();
}

QFont PillBadge::textFont() const
{
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize PillBadge::sizeHint() const
{
    const int textWidth = QFontMetrics(textFont()).horizontalAdvance(text_);
    // With text 40 pixels wide and an icon, the hint is 10 * 2 + 14 + 5 + 40 = 79 by 26.
    const int icon = hasIcon() ? kIconSide + kIconGap : 0;
    return {kPadding * 2 + icon + textWidth, kHeight};
}

void PillBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    // A radius of half the height gives fully round ends at any width.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    qreal x = kPadding;
    if (hasIcon()) {
        const QRectF icon(x, (height() - kIconSide) / 2.0, kIconSide, kIconSide);
        // A custom painter takes precedence; otherwise the glyph is drawn in the text colour.
        if (iconPainter_)
            iconPainter_(painter, icon);
        else
            IconFont::paint(painter, glyph_, icon, textColor_);
        x += kIconSide + kIconGap;
    }
    painter.setFont(textFont());
    painter.setPen(textColor_);
    painter.drawText(QRectF(x, 0, width() - x - kPadding + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text_);
}

} // namespace velantis

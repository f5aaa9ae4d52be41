/*
 * Draws the countdown chip. setText, setUrgent and setOpacity store the look and ask for a
 * repaint, and paintEvent turns that state into a pill-shaped outline, a timer glyph and the text
 * laid out one character at a time. sizeHint and paintEvent measure with the same font and the
 * same widest-digit cell, so the hinted width matches what is drawn.
 */
#include "features/credits/countdown_chip.h"

#include <QPainter>

#include "ui/glyphs.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {
constexpr int kGlyph = 18;
constexpr int kPadding = 14;

} // namespace

CountdownChip::CountdownChip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("countdownChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CountdownChip::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // The width hint depends on the text, so the layout has to be told it changed. The early
    // return above keeps a repeated tick from redoing the layout.
    updateGeometry();
    update();
}

void CountdownChip::setUrgent(bool urgent)
{
    if (urgent == urgent_)
        return;
    urgent_ = urgent;
    update();
}

void CountdownChip::setOpacity(qreal opacity)
{
    opacity_ = opacity;
    update();
}

QColor CountdownChip::color() const
{
    return QColor::fromRgba(urgent_ ? kRed : kDeepGold);
}

QFont CountdownChip::textFont() const
{
    QFont font = this->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    return font;
}

QSize CountdownChip::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    int cell = 0;
    // Every digit gets the width of the widest one. For example, with an 11 px widest digit and a
    // 5 px colon, "04:59" is 49 px wide and the chip is 28 + 18 + 6 + 49 = 101 px.
    for (char digit = '0'; digit <= '9'; ++digit)
        cell = qMax(cell, metrics.horizontalAdvance(QLatin1Char(digit)));
    int width = 0;
    for (const QChar c : text_)
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return {kPadding * 2 + kGlyph + 6 + width, 40};
}

void CountdownChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const QColor accent = color();
    QColor fill = accent;
    fill.setAlphaF(0.10);
    painter.setPen(QPen(accent, 1.5));
    painter.setBrush(fill);
    // The outline is inset by half the 1.5 px pen so the stroke stays inside the widget. A radius
    // of half the height rounds the ends fully.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), height() / 2.0,
                            height() / 2.0);
    IconFont::paint(painter, Glyph::kTimer, QRectF(kPadding, (height() - kGlyph) / 2.0, kGlyph, kGlyph),
                    accent);

    const QFont font = textFont();
    const QFontMetrics metrics(font);
    int cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        cell = qMax(cell, metrics.horizontalAdvance(QLatin1Char(digit)));
    painter.setFont(font);
    painter.setPen(accent);
    qreal x = kPadding + kGlyph + 6;
    for (const QChar c : text_) {
        const int width = c.isDigit() ? cell : metrics.horizontalAdvance(c);
        painter.drawText(QRectF(x, 0, width, height()), Qt::AlignCenter, QString(c));
        x += width;
    }
}

} // namespace velantis

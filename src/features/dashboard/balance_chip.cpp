/*
 * Draws the balance as a rounded chip in one of two forms, with sizeHint and paintEvent measuring
 * the same parts in the same order: a 12-pixel inset, a glyph, an 8-pixel gap, the text, the
 * sidebar's extra add glyph, and a 12-pixel inset. setBalance changes the value, then raises the
 * minimum width to the new sizeHint so the number never gets clipped. numberFont and glyphSize are
 * shared by both methods, so the measured width matches what is drawn. The border brightens under
 * the mouse because hover is enabled, and a left-button release inside the chip emits tapped.
 */
#include "features/dashboard/balance_chip.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "core/theme/app_theme.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {
// Corner radius of the chip's rounded outline, in pixels.
constexpr int kRadius = 10;

// Used both to measure and to draw, so the text area always fits the number.
QFont numberFont(BalanceChip::Form form)
{
    QFont font;
    font.setPixelSize(form == BalanceChip::Form::Sidebar ? 13 : 14);
    font.setWeight(QFont::Bold);
    return font;
}

// Side of the coin and add glyphs, in pixels.
int glyphSize(BalanceChip::Form form)
{
    return form == BalanceChip::Form::Sidebar ? 18 : 18;
}

} // namespace

BalanceChip::BalanceChip(Form form, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(form == Form::Sidebar ? QStringLiteral("sidebarBalanceChip")
                                        : QStringLiteral("topBarBalanceChip"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Sets the starting minimum from the width of "0 xu".
    setMinimumWidth(sizeHint().width());
}

void BalanceChip::setBalance(int balance)
{
    // The same value does nothing: no relayout and no repaint.
    if (balance == balance_)
        return;
    balance_ = balance;
    // Never narrower than its text, whether or not a layout has run since: a layout that was waiting
    // to run when the value came can keep the width of the previous, shorter number.
    setMinimumWidth(sizeHint().width());
    // Asks the layout to read the new sizeHint, and update() repaints the number.
    updateGeometry();
    update();
}

QString BalanceChip::text() const
{
    return QString::number(balance_) + QStringLiteral(" xu");
}

QSize BalanceChip::sizeHint() const
{
    // Example: text 40 pixels wide gives a top-bar width of 12 + 18 + 8 + 40 + 12 = 90 at height
    // 36. The sidebar adds 18 + 8, giving 116 at height 40.
    const int textWidth = qCeil(QFontMetricsF(numberFont(form_)).horizontalAdvance(text()));
    const int extra = form_ == Form::Sidebar ? glyphSize(form_) + 8 : 0;
    return {12 + glyphSize(form_) + 8 + textWidth + extra + 12, form_ == Form::Sidebar ? 40 : 36};
}

void BalanceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the 1-pixel border on whole pixels inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, kRadius, kRadius);
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0, QColor(0xFF, 0xF8, 0xE7));
    fill.setColorAt(1, QColor(0xFB, 0xEE, 0xCF));
    painter.fillPath(shape, fill);
    QColor border = QColor::fromRgba(AppTheme::kPrimary);
    // WA_Hover, set in the constructor, brings the repaint on enter and leave that lets this alpha
    // follow the mouse.
    border.setAlphaF(underMouse() ? 0.6 : 0.3);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);

    const QColor gold = QColor::fromRgba(AppTheme::kPrimary);
    const int glyph = glyphSize(form_);
    // Centres the glyphs vertically: in a 36-pixel chip, top is 9.
    const qreal top = (height() - glyph) / 2.0;
    IconFont::paint(painter, Glyph::kMonetizationOn, QRectF(12, top, glyph, glyph), gold);
    QRectF textArea(12 + glyph + 8, 0, width() - (12 + glyph + 8) - 12, height());
    if (form_ == Form::Sidebar) {
        IconFont::paint(painter, Glyph::kAddCircleOutline, QRectF(width() - 12 - glyph, top, glyph, glyph),
                        gold);
        // In the sidebar form the text stops 8 pixels before the add glyph.
        textArea.setRight(width() - 12 - glyph - 8);
    }
    painter.setFont(numberFont(form_));
    painter.setPen(gold);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
}

void BalanceChip::mouseReleaseEvent(QMouseEvent* event)
{
    // Emitted on release, and only when the pointer is still inside the chip.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace velantis

/*
 * Draws and sizes the themed buttons. The constructor picks a label colour by style, and each
 * setter changes one look parameter, calling updateGeometry() where the size hint depends on it.
 * sizeHint() and paintEvent() use the same labelFont(), horizontalPadding() and icon-plus-gap
 * arithmetic, so the measured width matches what is drawn. While busy_ is set, paintEvent() draws
 * the spinner instead of the content, hitButton() refuses presses and Return or Enter do nothing.
 */
#include "ui/app_button.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "ui/busy_spinner.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kHeight = 52;
constexpr int kCompactHeight = 40;
constexpr int kIconGap = 12;
constexpr int kSpinnerSize = 20;
constexpr QRgb kPrimaryHover = 0xFFC99A45;
constexpr QRgb kOutlinedHover = 0xFFFAF7F2;

} // namespace

AppButton::AppButton(const QString& label, Style style, QWidget* parent)
    : QAbstractButton(parent), style_(style), cornerRadius_(AppTheme::kButtonRadius),
      labelWeight_(AppTheme::kButtonLabelWeight), busy_(this)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    switch (style) {
    case Style::Primary:
        labelColor_ = QColor::fromRgba(AppTheme::kOnPrimary);
        break;
    case Style::Outlined:
        labelColor_ = QColor::fromRgba(AppTheme::kText);
        break;
    case Style::Text:
        labelColor_ = QColor::fromRgba(AppTheme::kPrimary);
        break;
    }
    // Text buttons keep their natural width and the others stretch; the height is always fixed.
    setSizePolicy(style == Style::Text ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppButton::setBusy(bool busy)
{
    busy_.setBusy(busy);
}

void AppButton::setIconPainter(IconPainter painter, int iconSize)
{
    iconPainter_ = std::move(painter);
    iconSize_ = iconSize;
    // The icon adds to the width sizeHint() reports, so the layout must ask again.
    updateGeometry();
    update();
}

void AppButton::setCornerRadius(int radius)
{
    cornerRadius_ = radius;
    update();
}

void AppButton::setLabelWeight(int weight)
{
    labelWeight_ = weight;
    updateGeometry();
    update();
}

void AppButton::setLabelColor(const QColor& color)
{
    labelColor_ = color;
    update();
}

void AppButton::setFillColor(const QColor& color)
{
    fillColor_ = color;
    update();
}

void AppButton::setCompact(bool compact)
{
    compact_ = compact;
    updateGeometry();
    update();
}

QFont AppButton::labelFont() const
{
    QFont font = QApplication::font();
    font.setPixelSize(AppTheme::kButtonLabelSize);
    // A different weight changes the label's width, which is why setLabelWeight() calls
    // updateGeometry().
    font.setWeight(static_cast<QFont::Weight>(labelWeight_));
    return font;
}

int AppButton::buttonHeight() const
{
    return compact_ ? kCompactHeight : kHeight;
}

void AppButton::setHorizontalPadding(int padding)
{
    paddingOverride_ = padding;
    updateGeometry();
    update();
}

int AppButton::horizontalPadding() const
{
    // The default -1 means no override. Any value of zero or more wins over every style default.
    if (paddingOverride_ >= 0)
        return paddingOverride_;
    if (style_ == Style::Text)
        return compact_ ? 12 : 8;
    return compact_ ? 20 : AppTheme::kButtonPaddingHorizontal;
}

QSize AppButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // Example: a 100-pixel label on a compact Outlined button with a 20-pixel icon gives 100 +
    // 2×20 + 20 + 12 = 172 wide and 40 high.
    int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding();
    if (iconPainter_)
        width += iconSize_ + (text().isEmpty() ? 0 : kIconGap);
    return {width, buttonHeight()};
}

QSize AppButton::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes the label or icon.
    return sizeHint();
}

void AppButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline on pixel centres and inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hovered = underMouse() && isEnabled() && !busy_.isBusy();
    QPainterPath shape;
    shape.addRoundedRect(area, cornerRadius_, cornerRadius_);

    switch (style_) {
    case Style::Primary: {
        QColor fill = QColor::fromRgba(hovered ? kPrimaryHover : AppTheme::kPrimary);
        // A custom fill replaces both gold shades, and on hover it is darkened by 10%.
        if (fillColor_.isValid())
            fill = hovered ? fillColor_.darker(110) : fillColor_;
        // Busy is checked first, so a button that is both busy and disabled shows 0.75 alpha, not
        // 0.4.
        if (busy_.isBusy())
            fill.setAlphaF(0.75);
        else if (!isEnabled())
            fill.setAlphaF(0.4);
        painter.fillPath(shape, fill);
        break;
    }
    case Style::Outlined:
        painter.fillPath(shape, QColor::fromRgba(hovered ? kOutlinedHover : AppTheme::kSurface));
        painter.setPen(QPen(QColor::fromRgba(hovered ? AppTheme::kPrimary : TextStyles::kDivider), 1));
        painter.drawPath(shape);
        break;
    case Style::Text:
        if (hovered) {
            QColor wash = QColor::fromRgba(AppTheme::kPrimary);
            wash.setAlphaF(0.08);
            painter.fillPath(shape, wash);
        }
        break;
    }
    // keyboardFocus_ is set only by Tab or Backtab focus, so a button focused by the mouse gets no
    // ring.
    if (keyboardFocus_ && hasFocus()) {
        QPainterPath ring;
        // The ring sits one pixel inside the outline, and its radius is reduced by one so it stays
        // parallel to it.
        ring.addRoundedRect(area.adjusted(1, 1, -1, -1), cornerRadius_ - 1, cornerRadius_ - 1);
        painter.setPen(
            QPen(QColor::fromRgba(style_ == Style::Primary ? AppTheme::kText : AppTheme::kPrimary), 2));
        painter.drawPath(ring);
    }

    // A 20×20 spinner centred on the button replaces both icon and label.
    if (busy_.isBusy()) {
        QRectF spinner(0, 0, kSpinnerSize, kSpinnerSize);
        spinner.moveCenter(area.center());
        const QColor color = style_ == Style::Primary ? QColor::fromRgba(AppTheme::kOnPrimary)
                                                      : QColor::fromRgba(AppTheme::kPrimary);
        BusySpinner::paint(painter, spinner, color, busy_.phase());
        return;
    }

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal gap = text().isEmpty() ? 0 : kIconGap;
    const qreal contentWidth = textWidth + (iconPainter_ ? iconSize_ + gap : 0);
    // The icon, gap and label are centred as one block, and x is the block's left edge.
    qreal x = area.center().x() - contentWidth / 2;
    if (iconPainter_) {
        const QRectF icon(x, area.center().y() - iconSize_ / 2.0, iconSize_, iconSize_);
        // save() and restore() keep the icon painter's pen, brush or clip changes off the label.
        painter.save();
        iconPainter_(painter, icon);
        painter.restore();
        x += iconSize_ + gap;
    }
    QColor label = labelColor_;
    if (!isEnabled())
        label.setAlphaF(style_ == Style::Primary ? 1.0 : 0.45);
    painter.setFont(font);
    painter.setPen(label);
    // The one extra pixel leaves slack over the measured text width.
    painter.drawText(QRectF(x, area.top(), textWidth + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

bool AppButton::hitButton(const QPoint& pos) const
{
    return !busy_.isBusy() && QAbstractButton::hitButton(pos);
}

void AppButton::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter press the button as Space does (BusyLook holds Space back while busy).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is accepted even when busy or repeating, so it never reaches the parent.
        event->accept();
        // Auto-repeat is ignored, so holding the key down clicks only once.
        if (!busy_.isBusy() && !event->isAutoRepeat())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AppButton::focusInEvent(QFocusEvent* event)
{
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void AppButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void AppButton::changeEvent(QEvent* event)
{
    // The enabled state changes the fill and label alpha, so the button repaints.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace velantis

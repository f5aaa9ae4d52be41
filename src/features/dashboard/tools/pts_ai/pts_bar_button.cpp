/*
 * Paints and sizes the buttons of the workspace's top bar. Each is a rounded box whose border,
 * fill and ink depend on its Look, holding either a centred glyph alone or a glyph followed by its
 * label. Going inactive does not disable the button: setActive swaps the cursor and moves a
 * LookTransition toward its dimmed end, paintEvent turns that level into the painter's opacity,
 * and hitButton refuses presses while the button is inactive.
 */
#include "features/dashboard/tools/pts_ai/pts_bar_button.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/look_transition.h"

namespace velantis {
namespace {

// The bar height. A button with no text is a square of this side.
constexpr int kHeight = 34;
constexpr int kGlyph = 16;
constexpr int kPadding = 12;
constexpr int kFadeMs = 200;

// Used by both sizeHint and paintEvent, so the width measured is the width drawn.
QFont labelFont()
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

PtsBarButton::PtsBarButton(char16_t glyph, const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), look_(look), dim_(new LookTransition(this, kFadeMs))
{
    setText(text);
    // Only the Toggle look keeps a checked state.
    setCheckable(look == Look::Toggle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PtsBarButton::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Target 1 fades toward the dimmed look, and target 0 fades back.
    dim_->setTarget(active ? 0 : 1);
}

QSize PtsBarButton::sizeHint() const
{
    if (text().isEmpty())
        return {kHeight, kHeight};
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    // Padding on both sides, the glyph, a 6-pixel gap and the text. A 60-pixel label gives 12 × 2
    // + 16 + 6 + 60 = 106 wide.
    return {kPadding * 2 + kGlyph + 6 + textWidth, kHeight};
}

bool PtsBarButton::hitButton(const QPoint& pos) const
{
    // Presses are refused as soon as the button goes inactive, even while the fade is still
    // running.
    return active_ && QAbstractButton::hitButton(pos);
}

void PtsBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LookTransition::mix(1, 0.4, dim_->level()));
    // The half-pixel inset puts a 1-pixel pen on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink(AppTheme::kText);
    switch (look_) {
    case Look::Plain:
        painter.setPen(QColor(AppTheme::kBorder));
        painter.setBrush(QColor(0xFFF5F5F5));
        break;
    case Look::Accent: {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, QColor(AppTheme::kPrimary));
        gradient.setColorAt(1, QColor(AppTheme::kSecondary));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        ink = Qt::white;
        break;
    }
    case Look::Toggle:
        if (isChecked()) {
            QColor tint(AppTheme::kPrimary);
            tint.setAlphaF(0.12);
            painter.setPen(QColor(AppTheme::kPrimary));
            painter.setBrush(tint);
            ink = QColor(AppTheme::kPrimary);
        } else {
            painter.setPen(QColor(AppTheme::kBorder));
            painter.setBrush(QColor(0xFFF5F5F5));
            ink = QColor(0xFF9E9E9E);
        }
        break;
    }
    painter.drawRoundedRect(box, 8, 8);
    if (text().isEmpty()) {
        // A glyph-only button draws its icon at 20 pixels, larger than the 16 used beside a label.
        IconFont::paint(painter, glyph_, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20), ink);
        return;
    }
    const qreal top = (height() - kGlyph) / 2.0;
    IconFont::paint(painter, glyph_, QRectF(kPadding, top, kGlyph, kGlyph), ink);
    painter.setFont(labelFont());
    painter.setPen(ink);
    // The text box starts after the glyph and the 6-pixel gap, and ends one padding short of the
    // right edge.
    painter.drawText(QRectF(kPadding + kGlyph + 6, 0, width() - kPadding * 2 - kGlyph - 6, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace velantis

/*
 * Paints the form's switch row by hand: a white rounded card, a tinted badge with the glyph, the
 * title over the value line, and a track with a knob at the right. setOn() stores the state, glyph
 * and line and asks for a repaint; the clicked() signal comes from QAbstractButton.
 */
#include "features/dashboard/tools/create_video/switch_row.h"

#include <QPainter>

#include "core/theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kHeight = 68;
constexpr int kPadding = 18;
constexpr QSize kTrack{44, 24};
constexpr QRgb kTrackOff = 0xFFD9D5CE;

} // namespace

SwitchRow::SwitchRow(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Focus arrives only by Tab, so a mouse click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only stores and repaints, emitting nothing, so a clicked() handler can call it without looping.
void SwitchRow::setOn(bool on, char16_t glyph, const QString& line)
{
    on_ = on;
    glyph_ = glyph;
    line_ = line;
    update();
}

QSize SwitchRow::sizeHint() const
{
    return {360, kHeight};
}

void SwitchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor gold = QColor::fromRgba(AppTheme::kPrimary);
    // The half-pixel inset puts the 1 px border on pixel centres, so it is drawn whole inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(AppTheme::kBorder), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, AppTheme::kCardRadius, AppTheme::kCardRadius);

    // A 36 px badge centred vertically; at the 68 px height its top is at 16.
    const QRectF badge(kPadding, (height() - 36) / 2.0, 36, 36);
    QColor badgeFill = gold;
    badgeFill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeFill);
    painter.drawRoundedRect(badge, 10, 10);
    // The glyph is inset 7 px, so it is 22 px, and it turns grey when the switch is off.
    IconFont::paint(painter, glyph_, badge.adjusted(7, 7, -7, -7),
                    on_ ? gold : QColor::fromRgba(TextStyles::kLightGrey));

    const qreal textLeft = badge.right() + 14;
    // The room between the badge and the switch. At the 360 px hint, textLeft is 18+36+14 = 68 and
    // textWidth is 360-68-18-44-12 = 218.
    const qreal textWidth = width() - textLeft - kPadding - kTrack.width() - 12;
    QFont titleFont = font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    // The title sits in a 20 px band that ends at the vertical middle; the value line sits in an
    // 18 px band that starts 2 px below it.
    painter.drawText(QRectF(textLeft, height() / 2.0 - 20, textWidth, 20), Qt::AlignLeft | Qt::AlignBottom,
                     text());
    QFont lineFont = font();
    lineFont.setPixelSize(12);
    painter.setFont(lineFont);
    painter.setPen(QColor::fromRgba(TextStyles::kGrey));
    painter.drawText(QRectF(textLeft, height() / 2.0 + 2, textWidth, 18), Qt::AlignLeft | Qt::AlignTop,
                     line_);

    // At 360 px wide, the track spans x 298 to 342 and y 22 to 46.
    const QRectF track(width() - kPadding - kTrack.width(), (height() - kTrack.height()) / 2.0,
                       kTrack.width(), kTrack.height());
    painter.setBrush(on_ ? gold : QColor::fromRgba(kTrackOff));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 6;
    // The knob is 18 px with a 3 px inset. When on, its x is 342-3-18 = 321; when off, it is 301.
    const qreal knobX = on_ ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(knobX, track.top() + 3, knob, knob));
}

} // namespace velantis

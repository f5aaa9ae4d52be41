/*
 * Draws a version label as a capsule. It sizes itself to its text plus padding, an icon slot when
 * offered, and a margin on every side for the glow. It then paints the glow, the fill, the
 * optional icon and the text inside that margin.
 */
#include "features/update/version_badge.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "ui/colors.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {
constexpr int kPillHeight = 34;
constexpr int kPadding = 14;
constexpr int kIconSize = 18;
constexpr int kIconGap = 6;
// This margin is added on each side in sizeHint and removed again in pill(), so the glow never
// paints outside the widget.
constexpr int kGlowRoom = 10; // the glow reaches beyond the pill
constexpr QRgb kInstalledFill = 0xFFEEEEEE;
constexpr QRgb kInstalledText = 0xFF616161;

} // namespace

VersionBadge::VersionBadge(const QString& text, Kind kind, QWidget* parent)
    : QWidget(parent), text_(text), kind_(kind),
      glow_(kPillHeight / 2.0, 10, Colors::translucent(AppTheme::kPrimary, 110), QPointF(0, 2))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont VersionBadge::labelFont() const
{
    QFont font = QApplication::font();
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    return font;
}

QSize VersionBadge::sizeHint() const
{
    // Example: text 60 px wide gives 88. An installed badge then hints 108 × 54. An offered one
    // adds 24 for the icon and gap, giving 132 × 54.
    int width = QFontMetrics(labelFont()).horizontalAdvance(text_) + 2 * kPadding;
    if (kind_ == Kind::Offered)
        width += kIconSize + kIconGap;
    return {width + 2 * kGlowRoom, kPillHeight + 2 * kGlowRoom};
}

QRectF VersionBadge::pill() const
{
    // With the fixed size policy the widget has its hint size, so the pill comes out 34 px high.
    return QRectF(rect()).adjusted(kGlowRoom, kGlowRoom, -kGlowRoom, -kGlowRoom);
}

void VersionBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = pill();
    const bool offered = kind_ == Kind::Offered;
    if (offered)
        glow_.paint(painter, box);
    QPainterPath shape;
    // A corner radius of half the height makes both ends full semicircles.
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, QColor::fromRgba(offered ? AppTheme::kPrimary : kInstalledFill));

    const QColor ink = offered ? QColor::fromRgba(AppTheme::kOnPrimary) : QColor::fromRgba(kInstalledText);
    QRectF textArea = box.adjusted(kPadding, 0, -kPadding, 0);
    if (offered) {
        IconFont::paint(painter, Glyph::kNewReleases,
                        QRectF(textArea.left(), box.center().y() - kIconSize / 2.0, kIconSize, kIconSize),
                        ink);
        // The text starts after the icon and its gap, 24 px further right. It is drawn
        // left-aligned and vertically centred.
        textArea.setLeft(textArea.left() + kIconSize + kIconGap);
    }
    painter.setFont(labelFont());
    painter.setPen(ink);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace velantis

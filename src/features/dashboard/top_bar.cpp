/*
 * Draws the dashboard's top strip and its notification bell. TopBar puts the support line on the
 * left and uses a stretch to push the bell and the balance chip to the right. It paints its own
 * white ground. The bell paints a glyph and, when its count is above zero, a red rounded badge.
 * badgeRect computes the badge's rectangle and paintEvent reuses it. The bell emits tapped on a
 * left-button release inside itself.
 */
#include "features/dashboard/top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "core/account/support_contacts.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/balance_chip.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {
constexpr QRgb kBadgeRed = 0xFFE53935;
constexpr int kBellSide = 40;
constexpr int kGlyph = 22;

} // namespace

NotificationBell::NotificationBell(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationBell"));
    setFixedSize(kBellSide, kBellSide);
    setCursor(Qt::PointingHandCursor);
}

void NotificationBell::setCount(int count)
{
    // An unchanged count skips the repaint.
    if (count == count_)
        return;
    count_ = count;
    update();
}

QRect NotificationBell::badgeRect() const
{
    // A zero or negative count shows no badge, and the empty rect also tells paintEvent to stop
    // after the glyph.
    if (count_ <= 0)
        return {};
    QFont font;
    font.setPixelSize(9);
    font.setWeight(QFont::Bold);
    // The width is the number's advance plus 8 pixels of padding, never under 16, so one digit
    // gives a round 16 by 16 badge and longer numbers give a wider pill.
    const int width = qMax(16, QFontMetrics(font).horizontalAdvance(QString::number(count_)) + 8);
    // Over the glyph's top-right corner, reaching 4 pixels beyond it.
    const int glyphEdge = (kBellSide - kGlyph) / 2;
    // The right edge stays at 9 + 22 + 4 = 35 and the top at 9 - 4 = 5, so a wider badge grows to
    // the left: a 16-wide badge spans x 19 to 35.
    return {glyphEdge + kGlyph + 4 - width, glyphEdge - 4, width, 16};
}

void NotificationBell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal glyphLeft = (kBellSide - kGlyph) / 2.0;
    IconFont::paint(painter, Glyph::kNotificationsNone, QRectF(glyphLeft, glyphLeft, kGlyph, kGlyph),
                    QColor::fromRgba(TextStyles::kGrey));
    const QRect badge = badgeRect();
    if (badge.isEmpty())
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kBadgeRed));
    painter.drawRoundedRect(QRectF(badge), 8, 8);
    // This is the same font badgeRect measures with, so the number fits the width computed there.
    QFont font;
    font.setPixelSize(9);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QString::number(count_));
}

void NotificationBell::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the bell, after dragging off it, emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

TopBar::TopBar(QWidget* parent)
    : QWidget(parent), support_(new QLabel(supportText(), this)), bell_(new NotificationBell(this)),
      chip_(new BalanceChip(BalanceChip::Form::TopBar, this))
{
    setObjectName(QStringLiteral("topBar"));
    support_->setObjectName(QStringLiteral("supportLine"));
    TextStyles::apply(support_, 20, QFont::Bold, QColor::fromRgba(AppTheme::kText));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(28, 12, 28, 12);
    layout->setSpacing(0);
    layout->addWidget(support_);
    layout->addStretch(1);
    layout->addWidget(bell_);
    layout->addSpacing(12);
    layout->addWidget(chip_);
}

QString TopBar::supportText()
{
    const QString phone = QString::fromLatin1(SupportContacts::supportPhone);
    // Only a 10-character number is grouped 4, 3 and 3: "0123456789" gives "0123 456 789". Any
    // other length stays as it is.
    const QString grouped = phone.size() == 10 ? phone.left(4) + QLatin1Char(' ') + phone.mid(4, 3) +
                                                     QLatin1Char(' ') + phone.mid(7)
                                               : phone;
    return QString::fromLatin1(SupportContacts::supportChatName) + QLatin1Char(' ') + grouped;
}

void TopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

} // namespace velantis

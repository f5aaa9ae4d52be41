/*
 * Paints and drives the workspace's run button by hand: a rounded gradient box 50 px high, a
 * shadow strip below it, and a glyph or spinner before bold centred text. setActive swaps the
 * cursor and sends dim_ toward 0 or 1, and every painted element scales with dim_'s level. setBusy
 * starts or stops turn_, whose values become phase_ for the spinner. hitButton refuses clicks
 * while the button is inactive or busy, so it never needs to be disabled.
 */
#include "features/dashboard/tools/pts_ai/pts_action_button.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/busy_spinner.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/look_transition.h"

namespace velantis {
namespace {

// Extra height below the 50 px box that is reserved for the shadow.
constexpr int kShadow = 8;
constexpr int kFadeMs = 200;

} // namespace

PtsActionButton::PtsActionButton(const QColor& first, const QColor& second, QWidget* parent)
    : QAbstractButton(parent), first_(first), second_(second), turn_(BusySpinner::makeTurn(this)),
      dim_(new LookTransition(this, kFadeMs))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(50 + kShadow);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toReal();
        update();
    });
}

void PtsActionButton::setActive(bool active)
{
    // Returning early on no change keeps a repeated call from restarting the fade.
    if (active_ == active)
        return;
    active_ = active;
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    dim_->setTarget(active ? 0 : 1);
}

void PtsActionButton::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    if (busy)
        turn_->start();
    else
        turn_->stop();
    update();
}

QSize PtsActionButton::sizeHint() const
{
    return {200, 50 + kShadow};
}

// QAbstractButton asks this for every press and release, so clicks are ignored at once even while
// the fade is still running.
bool PtsActionButton::hitButton(const QPoint& pos) const
{
    return active_ && !busy_ && QAbstractButton::hitButton(pos);
}

void PtsActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), 50);
    const qreal dim = dim_->level();
    // The shadow rings are skipped entirely once the button is fully dimmed.
    if (dim < 1) {
        // A soft shadow in the tool colour under the button, fading out with it.
        for (int i = kShadow; i > 0; --i) {
            QColor shade = first_;
            // Worked example: the ring drawn first (i = 8) gets alpha 0.4·0.12·1/8 = 0.006 and the
            // last (i = 1) gets 0.048. Each ring is pushed 4 px down and reaches i/2 px below the
            // box, so the overlapping rings darken toward the middle, and all of it scales by 1 −
            // dim.
            shade.setAlphaF(0.4 * 0.12 * (kShadow - i + 1) / kShadow * (1 - dim));
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawRoundedRect(box.adjusted(i / 2.0, 4 + i / 2.0, -i / 2.0, i / 2.0), 14, 14);
        }
    }
    // The gradient, glyph and text are drawn at an opacity that goes from 1 at dim 0 to 0.5 at dim
    // 1.
    painter.setOpacity(LookTransition::mix(1, 0.5, dim));
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, first_);
    gradient.setColorAt(1, second_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(box, 14, 14);

    QFont font;
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // The 18 px glyph plus an 8 px gap (26 px) and the text are centred together. For example, a
    // width of 300 and text 100 px wide give left = 87, glyph 87–105, and text starting at 113.
    const qreal left = (width() - (textWidth + 26)) / 2.0;
    const QRectF mark(left, (50 - 18) / 2.0, 18, 18);
    if (busy_)
        BusySpinner::paint(painter, mark, Qt::white, phase_);
    else
        IconFont::paint(painter, Glyph::kAutoAwesome, mark, Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(left + 26, 0, textWidth + 2, 50), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace velantis

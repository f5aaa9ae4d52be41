/*
 * Draws one category tab by hand as a button. The constructor stores the glyph, label and count,
 * and setSelected retargets a look transition. paintEvent reads the transition's level on each
 * frame and blends every colour between the unselected and selected looks. sizeHint and paintEvent
 * lay out the same fixed run of paddings, glyph, label and count pill, so the two must change
 * together.
 */
#include "features/dashboard/tools/pts_ai/pts_category_tab.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "ui/colors.h"
#include "ui/icon_font.h"
#include "ui/look_transition.h"

namespace velantis {
namespace {

// The height of the box itself. The widget is kShadow taller so that the shadow layers drawn below
// the box stay inside it.
constexpr int kHeight = 40;
constexpr int kShadow = 4;
constexpr int kChangeMs = 200;

// labelFont and countFont are rebuilt on each call, so the measuring in sizeHint and the drawing
// in paintEvent always use identical fonts.
QFont labelFont()
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont countFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

PtsCategoryTab::PtsCategoryTab(char16_t icon, const QString& label, int count, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), count_(count), look_(new LookTransition(this, kChangeMs))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PtsCategoryTab::setSelected(bool selected)
{
    // A repeated state returns here, before the transition is touched.
    if (selected_ == selected)
        return;
    selected_ = selected;
    look_->setTarget(selected ? 1 : 0);
}

QSize PtsCategoryTab::sizeHint() const
{
    const int label = QFontMetrics(labelFont()).horizontalAdvance(text());
    const int count = QFontMetrics(countFont()).horizontalAdvance(QString::number(count_)) + 14;
    // The parts are left padding 16, glyph 14, gap 6, label, gap 8, pill (count advance plus 14)
    // and right padding 14. A label 50 wide and a count 7 wide give 16+14+6+50+8+21+14 = 129.
    return {16 + 14 + 6 + label + 8 + count + 14, kHeight + kShadow};
}

void PtsCategoryTab::paintEvent(QPaintEvent*)
{
    // 0: the white look, 1: the gold one.
    const qreal gold = look_->level();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, width() - 1, kHeight - 1);
    painter.setPen(Qt::NoPen);
    if (gold > 0) {
        // Four rounded rects are each narrowed by i on both sides and moved i+1 down, so their low
        // alpha stacks where they overlap and the shadow is darkest under the middle. Their alpha
        // scales with the level, so the shadow fades in and out with the selection.
        for (int i = kShadow; i > 0; --i) {
            painter.setBrush(Colors::translucent(AppTheme::kPrimary, qRound(18 * gold)));
            painter.drawRoundedRect(box.adjusted(i, i + 1, -i, i + 1), 12, 12);
        }
    }
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, LookTransition::mixColor(Qt::white, QColor(AppTheme::kPrimary), gold));
    fill.setColorAt(1, LookTransition::mixColor(Qt::white, QColor(0xFFE8C97A), gold));
    painter.setBrush(fill);
    // The border's alpha is 1 - level. At the full selected look the pen stays NoPen from above,
    // so no border is drawn.
    if (gold < 1) {
        QColor border(AppTheme::kBorder);
        border.setAlphaF(1 - gold);
        painter.setPen(border);
    }
    painter.drawRoundedRect(box, 12, 12);

    const QColor ink = LookTransition::mixColor(QColor(0xFF6B6B6B), Qt::white, gold);
    IconFont::paint(painter, icon_, QRectF(16, (kHeight - 14) / 2.0, 14, 14), ink);
    painter.setFont(labelFont());
    painter.setPen(ink);
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    painter.drawText(QRectF(36, 0, labelWidth + 2, kHeight), Qt::AlignVCenter | Qt::AlignLeft, text());

    const QString count = QString::number(count_);
    const qreal pillWidth = QFontMetricsF(countFont()).horizontalAdvance(count) + 14;
    const QRectF pill(36 + labelWidth + 8, (kHeight - 20) / 2.0, pillWidth, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LookTransition::mixColor(QColor(0xFFF0F0F0), QColor(255, 255, 255, 64), gold));
    painter.drawRoundedRect(pill, 10, 10);
    painter.setFont(countFont());
    painter.setPen(LookTransition::mixColor(QColor(0xFF9E9E9E), Qt::white, gold));
    painter.drawText(pill, Qt::AlignCenter, count);
}

} // namespace velantis

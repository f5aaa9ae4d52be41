#include "features/dashboard/tools/pts_ai/pts_category_tab.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui/icon_font.h"

namespace velantis {
namespace {

constexpr int kHeight = 40;
constexpr int kShadow = 4;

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
    : QAbstractButton(parent), icon_(icon), count_(count)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PtsCategoryTab::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize PtsCategoryTab::sizeHint() const
{
    const int label = QFontMetrics(labelFont()).horizontalAdvance(text());
    const int count = QFontMetrics(countFont()).horizontalAdvance(QString::number(count_)) + 14;
    return {16 + 14 + 6 + label + 8 + count + 14, kHeight + kShadow};
}

void PtsCategoryTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, width() - 1, kHeight - 1);
    if (selected_) {
        for (int i = kShadow; i > 0; --i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(212, 168, 83, 18));
            painter.drawRoundedRect(box.adjusted(i, i + 1, -i, i + 1), 12, 12);
        }
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, QColor(0xFFD4A853));
        fill.setColorAt(1, QColor(0xFFE8C97A));
        painter.setBrush(fill);
        painter.setPen(Qt::NoPen);
    } else {
        painter.setBrush(Qt::white);
        painter.setPen(QColor(0xFFE8E4DD));
    }
    painter.drawRoundedRect(box, 12, 12);

    const QColor ink = selected_ ? QColor(Qt::white) : QColor(0xFF6B6B6B);
    IconFont::paint(painter, icon_, QRectF(16, (kHeight - 14) / 2.0, 14, 14), ink);
    painter.setFont(labelFont());
    painter.setPen(ink);
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    painter.drawText(QRectF(36, 0, labelWidth + 2, kHeight), Qt::AlignVCenter | Qt::AlignLeft, text());

    const QString count = QString::number(count_);
    const qreal pillWidth = QFontMetricsF(countFont()).horizontalAdvance(count) + 14;
    const QRectF pill(36 + labelWidth + 8, (kHeight - 20) / 2.0, pillWidth, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? QColor(255, 255, 255, 64) : QColor(0xFFF0F0F0));
    painter.drawRoundedRect(pill, 10, 10);
    painter.setFont(countFont());
    painter.setPen(selected_ ? QColor(Qt::white) : QColor(0xFF9E9E9E));
    painter.drawText(pill, Qt::AlignCenter, count);
}

} // namespace velantis

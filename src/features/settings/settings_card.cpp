#include "features/settings/settings_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/text_styles.h"

namespace velantis {

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(0);
}

void SettingsCard::addRow(QWidget* row)
{
    rows_->addWidget(row);
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::kCardRadius,
                         AppTheme::kCardRadius);
    painter.fillPath(shape, QColor::fromRgba(AppTheme::kSurface));
    painter.setPen(QPen(QColor::fromRgba(AppTheme::kBorder), 1));
    painter.drawPath(shape);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgba(TextStyles::kDivider), 1));
    bool first = true;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* row = rows_->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        if (!first)
            painter.drawLine(16, row->y(), width() - 16, row->y());
        first = false;
    }
}

} // namespace velantis

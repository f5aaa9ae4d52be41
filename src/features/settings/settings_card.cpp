/*
 * Paints a rounded card behind a vertical stack of row widgets. Between each two visible rows it
 * draws a 1-pixel divider, inset 16 pixels from both sides, at each paint from the layout's
 * current positions, so the dividers follow rows that move, hide or show.
 */
#include "features/settings/settings_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/card_painter.h"
#include "ui/text_styles.h"

namespace velantis {

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this))
{
    // No spacing between rows, so each divider sits exactly where the previous row ends.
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
    CardPainter::paint(painter, QRectF(rect()), AppTheme::kCardRadius, QColor::fromRgba(AppTheme::kSurface),
                       QColor::fromRgba(AppTheme::kBorder));

    // Antialiasing is turned off so the 1-pixel line stays on one pixel row instead of blurring
    // across two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgba(TextStyles::kDivider), 1));
    bool first = true;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* row = rows_->itemAt(i)->widget();
        // Layout items without a widget and hidden rows are skipped, so hiding a row also removes
        // its divider.
        if (!row || row->isHidden())
            continue;
        if (!first)
            painter.drawLine(16, row->y(), width() - 16, row->y());
        first = false;
    }
}

} // namespace velantis

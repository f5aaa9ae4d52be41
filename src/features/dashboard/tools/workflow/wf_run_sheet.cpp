/*
 * Builds a bottom sheet listing the ways a workflow can be run: a title, a count line from the
 * options, one WfRunOptionTile per option and a cancel button. Each tile paints itself from its
 * option's colour, icon, title and subtitle. Clicking a tile rejects the sheet and then emits
 * chosen with that option's action; cancel rejects without emitting anything.
 */
#include "features/dashboard/tools/workflow/wf_run_sheet.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "ui/app_button.h"
#include "ui/colors.h"
#include "ui/text_styles.h"

namespace velantis {

WfRunOptionTile::WfRunOptionTile(const WfRunOptions::Option& option, QWidget* parent)
    : QAbstractButton(parent), option_(option)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(62);
}

void WfRunOptionTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = option_.color;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The fill tint is stronger while the mouse is over the tile.
    painter.setBrush(Colors::tint(color, underMouse() ? 0.1 : 0.06));
    painter.setPen(QPen(Colors::tint(color, 0.2), 1));
    painter.drawRoundedRect(box, 10, 10);
    // A 36-pixel icon square 12 from the left and centred vertically; the 9 inset leaves an
    // 18-pixel icon.
    const QRectF iconBox(12, (height() - 36) / 2.0, 36, 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colors::tint(color, 0.12));
    painter.drawRoundedRect(iconBox, 8, 8);
    WfIcons::paint(painter, option_.icon, iconBox.adjusted(9, 9, -9, -9), color);

    const double left = iconBox.right() + 10;
    // Text width leaves a 12 right margin, the 18-pixel chevron and a 6 gap: on a 300-wide tile
    // the text starts at 58 and is 206 wide.
    const double textWidth = width() - left - 12 - 18 - 6;
    QFont title = font();
    title.setPixelSize(12);
    title.setWeight(QFont::DemiBold);
    QFont subtitle = font();
    subtitle.setPixelSize(10);
    painter.setFont(title);
    painter.setPen(QColor::fromRgba(AppTheme::kText));
    // The title fills a 17-high band ending 1 above the centre line, and the subtitle a 15-high
    // band starting 1 below it.
    painter.drawText(QRectF(left, height() / 2.0 - 16, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter,
                     option_.title);
    painter.setFont(subtitle);
    painter.setPen(QColor::fromRgba(0xFF7A7A7A));
    painter.drawText(QRectF(left, height() / 2.0 + 1, textWidth, 15), Qt::AlignLeft | Qt::AlignVCenter,
                     option_.subtitle);
    // An 18-pixel chevron, 12 from the right edge and centred vertically.
    WfIcons::paint(painter, QStringLiteral("chevron_right"),
                   QRectF(width() - 12 - 18, height() / 2.0 - 9, 18, 18), color);
}

WfRunSheet::WfRunSheet(QWidget* parent, const WfRunOptions& options) : BottomSheet(parent)
{
    setObjectName(QStringLiteral("wfRunSheet"));
    auto* title = new QLabel(WfRunOptions::title(), body());
    title->setObjectName(QStringLiteral("wfRunSheetTitle"));
    TextStyles::apply(title, 16, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* count = new QLabel(options.countLine(), body());
    count->setObjectName(QStringLiteral("wfRunSheetCount"));
    TextStyles::apply(count, 11, QFont::Normal, QColor::fromRgba(0xFF7A7A7A));

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addSpacing(4);
    layout->addWidget(count);
    layout->addSpacing(14);
    for (const WfRunOptions::Option& option : options.options) {
        auto* tile = new WfRunOptionTile(option, body());
        tile->setObjectName(QStringLiteral("wfRunOption"));
        tiles_.append(tile);
        layout->addWidget(tile);
        layout->addSpacing(8);
        // The action is copied into the handler, so each tile emits its own option's action
        // without reading the options object later.
        const WfRunOptions::Action action = option.action;
        connect(tile, &QAbstractButton::clicked, this, [this, action] {
            // The sheet is rejected before chosen is emitted.
            reject();
            emit chosen(action);
        });
    }
    auto* cancel = new AppButton(WfRunOptions::cancelText(), AppButton::Style::Text, body());
    cancel->setObjectName(QStringLiteral("wfRunSheetCancel"));
    cancel->setCompact(true);
    cancel->setLabelColor(QColor::fromRgba(0xFF7A7A7A));
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QAbstractButton::clicked, this, [this] { reject(); });
}

} // namespace velantis

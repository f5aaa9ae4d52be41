/*
 * Keeps a 24-pixel round close button pinned 6 in from its tile's upper right corner by filtering
 * the tile's resize events and moving itself after each one.
 */
#include "features/dashboard/tools/remove_badge.h"

#include <QEvent>
#include <QPainter>

#include "features/dashboard/tools/tool_panel_parts.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"

namespace velantis {

RemoveBadge::RemoveBadge(QWidget* tile) : QAbstractButton(tile)
{
    setObjectName(QStringLiteral("removeBadge"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    tile->installEventFilter(this);
    place();
}

bool RemoveBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    // Returning false lets the tile still handle its own resize.
    return false;
}

void RemoveBadge::place()
{
    move(parentWidget()->width() - width() - 6, 6);
    // Raising on each move keeps it above siblings added to the tile after it.
    raise();
}

void RemoveBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(ToolPanelParts::kStatusRed));
    painter.drawEllipse(rect());
    IconFont::paint(painter, Glyph::kClose, QRectF(rect()).adjusted(5, 5, -5, -5), Qt::white);
}

} // namespace velantis

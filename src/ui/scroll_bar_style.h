#pragma once

#include <QColor>
#include <QString>

class QAbstractScrollArea;

namespace velantis {

// The theme's one scroll bar, for every scrolling area of the program: slim, without arrow buttons,
// a rounded handle in a muted colour that turns gold under the mouse, over a clear groove.
class ScrollBarStyle final {
public:
    ScrollBarStyle() = delete;

    // How thick a bar is, margins included.
    static constexpr int kThickness = 10;

    // Gives both of `area`'s bars the theme's look.
    static void apply(QAbstractScrollArea* area);
    static QString styleSheet();

    static QColor handleColor();
    static QColor handleHoverColor();
};

} // namespace velantis

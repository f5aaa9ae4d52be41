#pragma once

#include <QScrollArea>

namespace velantis {

// The scrolling body of a page drawn on its own backdrop: no frame, no background of its own (the
// backdrop shows through), no horizontal scrolling, and the content stretched to the viewport's width.
// Where the page must scroll, the theme's slim scroll bar shows over the backdrop.
class PageScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kRevealMargin = 12;

    explicit PageScrollArea(QWidget* content, QWidget* parent = nullptr);

    // Scrolls the closest scroll area around `widget` just enough to show it whole, once the layouts
    // waiting to run have placed it (a line just shown or grown). Nothing when no scroll area holds
    // it or it is hidden by then.
    static void reveal(QWidget* widget);
};

} // namespace velantis

#pragma once

#include <QColor>
#include <QScrollArea>

namespace velantis {

// The scrolling body of a page drawn on its own backdrop: no frame, no background of its own (the
// backdrop shows through), no horizontal scrolling, and the content stretched to the viewport's width.
// Where the page must scroll, a slim scroll bar in the theme's colours shows over the backdrop.
class PageScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit PageScrollArea(QWidget* content, QWidget* parent = nullptr);

    static QColor handleColor();
    static QColor handleHoverColor();
};

} // namespace velantis

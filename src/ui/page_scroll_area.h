#pragma once

#include <QScrollArea>

namespace velantis {

// The scrolling body of a page drawn on its own backdrop: no frame, no background of its own (the
// backdrop shows through), no horizontal scrolling, and the content stretched to the viewport's width.
class PageScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit PageScrollArea(QWidget* content, QWidget* parent = nullptr);
};

} // namespace velantis

#pragma once

#include <QWidget>

namespace velantis {

// What a tab shows while its tool is not part of this version: the tool's glyph and name, and a line
// that says so.
class ToolPlaceholder final : public QWidget {
    Q_OBJECT
public:
    ToolPlaceholder(char16_t icon, const QString& title, QWidget* parent = nullptr);

    static QString message();
};

} // namespace velantis

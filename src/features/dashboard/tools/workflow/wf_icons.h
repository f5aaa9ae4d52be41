#pragma once

#include <QList>
#include <QString>

namespace velantis {

// The Material icon names the workflow screen uses (the catalogue's, the run options' and its own)
// and their code points in the installed icon font.
class WfIcons final {
public:
    WfIcons() = delete;

    // 0 for a name not in the table: nothing is drawn then.
    static char16_t glyph(const QString& name);
    static QList<QString> names();
};

} // namespace velantis

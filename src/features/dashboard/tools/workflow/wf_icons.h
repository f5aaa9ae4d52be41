#pragma once

#include <QList>
#include <QString>

class QColor;
class QPainter;
class QRectF;

namespace velantis {

// The Material icon names the workflow screen uses (the catalogue's, the run options' and its own)
// and their glyphs in the installed icon font; paint() draws one by name, as every part of the
// workflow screen does.
class WfIcons final {
public:
    WfIcons() = delete;

    // 0 for a name not in the table: nothing is drawn then.
    static char16_t glyph(const QString& name);
    static QList<QString> names();
    // Draws the named icon centred in `area`, sized to its height; nothing for a name not in the table.
    static void paint(QPainter& painter, const QString& name, const QRectF& area, const QColor& color);
};

} // namespace velantis

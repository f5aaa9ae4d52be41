#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace velantis {

// Material icons drawn from the system's Material Icons font (Debian's
// fonts-material-design-icons-iconfont), chosen by meaning. Without the font, icons are left out
// (nothing is drawn) rather than shown as stray letters. UI thread only.
class IconFont final {
public:
    IconFont() = delete;

    static constexpr const char* kFamily = "Material Icons";

    // True once the font is usable.
    static bool ensureLoaded();
    static QFont font(int pixelSize);
    // Draws `glyph` centred in `area`, sized to its height.
    static void paint(QPainter& painter, char16_t glyph, const QRectF& area, const QColor& color);
    static QIcon icon(char16_t glyph, const QColor& color, int size);
};

} // namespace velantis

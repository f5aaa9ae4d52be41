#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

namespace velantis {

// Colours of the theme (AppTheme's constants) as the widgets use them: translucent for a painter, and
// written into a style sheet or rich text.
class Colors final {
public:
    Colors() = delete;

    // `base` with its opacity set to `opacity` (0 to 1): the light fill behind an icon or a badge
    // drawn in `base`.
    static QColor tint(const QColor& base, double opacity);
    // `rgb` with its alpha set to `alpha`, 0 to 255.
    static QColor translucent(QRgb rgb, int alpha);
    // `rgb` as a style sheet or rich text writes it: "#rrggbb", or "rgba(r, g, b, alpha)" with `alpha`
    // (0 to 255) below 255. Its own alpha is ignored.
    static QString styleColor(QRgb rgb, int alpha = 255);
};

} // namespace velantis

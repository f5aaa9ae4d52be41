#pragma once

#include <QColor>
#include <QRgb>

#include "core/theme/app_theme.h"

class QWidget;

namespace velantis {

// Text looks shared by the screens beyond what the theme's style sheet covers: the greys of
// secondary text and the way a label gets its size, weight and colour. All in the theme's family.
class TextStyles final {
public:
    TextStyles() = delete;

    static constexpr QRgb kGrey = 0xFF6B6B6B;      // secondary text
    static constexpr QRgb kLightGrey = 0xFF9E9E9E; // hints, icons of inputs
    static constexpr QRgb kDivider = AppTheme::kBorder;
    static constexpr QRgb kErrorText = AppTheme::kError;

    static void apply(QWidget* widget, int pixelSize, int weight, const QColor& color);
};

} // namespace velantis

#pragma once

#include <QList>
#include <QRgb>

#include "core/theme/box_shadow.h"
#include "core/theme/theme.h"

namespace velantis {

// The application theme: class-level getters only, never instantiated. lightTheme() builds a new
// Theme value on every call and cardShadow() a new list, so callers may change their copy freely.
// Widgets that the style sheet styles by role set the dynamic property kRoleProperty to one of the
// role names below. lightTheme() needs a QGuiApplication (it loads the Inter font).
class AppTheme final {
public:
    AppTheme() = delete;

    static constexpr QRgb kPrimary = 0xFFD4A853; // gold
    static constexpr QRgb kOnPrimary = 0xFFFFFFFF;
    static constexpr QRgb kSecondary = 0xFFB8922E;
    static constexpr QRgb kOnSecondary = 0xFF000000;
    static constexpr QRgb kError = 0xFFB00020;
    static constexpr QRgb kOnError = 0xFFFFFFFF;
    static constexpr QRgb kSurface = 0xFFFFFFFF;
    static constexpr QRgb kOnSurface = 0xFF000000;
    static constexpr QRgb kPageBackground = 0xFFFAF9F7;
    static constexpr QRgb kText = 0xFF1A1A1A;
    static constexpr QRgb kBorder = 0xFFE8E4DD;

    static constexpr int kButtonPaddingHorizontal = 28;
    static constexpr int kButtonPaddingVertical = 14;
    static constexpr int kButtonRadius = 12;
    static constexpr int kButtonLabelWeight = 600;
    static constexpr int kButtonLabelSize = 14;
    static constexpr int kAppBarTitleWeight = 700;
    static constexpr int kAppBarTitleSize = 20;
    static constexpr int kCardRadius = 16;
    static constexpr int kCardBorderWidth = 1;
    static constexpr int kInputPaddingHorizontal = 16;
    static constexpr int kInputPaddingVertical = 14;
    static constexpr int kInputRadius = 12;
    static constexpr int kInputBorderWidth = 1;
    static constexpr int kInputFocusedBorderWidth = 2;
    static constexpr int kBodyTextSize = 14;

    static constexpr const char* kRoleProperty = "velantisRole";
    static constexpr const char* kCardRole = "card";
    static constexpr const char* kAppBarRole = "appBar";
    static constexpr const char* kAppBarTitleRole = "appBarTitle";

    static Theme lightTheme();
    // Exactly one shadow: black at 4 % opacity, offset (0, 4), blur 12, no spread.
    static QList<BoxShadow> cardShadow();
};

} // namespace velantis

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

    static constexpr char16_t kMailOutline = 0xe0e1;
    static constexpr char16_t kLockOutline = 0xe899;
    static constexpr char16_t kLock = 0xe897;
    static constexpr char16_t kVisibility = 0xe8f4;
    static constexpr char16_t kVisibilityOff = 0xe8f5;
    static constexpr char16_t kPersonOutline = 0xe7ff;
    static constexpr char16_t kVideocam = 0xe04b;
    static constexpr char16_t kStyle = 0xe41d;
    static constexpr char16_t kCloudUpload = 0xe2c3;
    static constexpr char16_t kErrorOutline = 0xe001;
    static constexpr char16_t kArrowBack = 0xe5c4;
    static constexpr char16_t kLogout = 0xe9ba;
    static constexpr char16_t kChatBubble = 0xe0ca;
    static constexpr char16_t kEmail = 0xe0be;
    static constexpr char16_t kCheckCircle = 0xe86c;
    static constexpr char16_t kError = 0xe000;
    static constexpr char16_t kClose = 0xe5cd;
    static constexpr char16_t kPlayArrow = 0xe037;
    static constexpr char16_t kPause = 0xe034;

    // True once the font is usable.
    static bool ensureLoaded();
    static QFont font(int pixelSize);
    // Draws `glyph` centred in `area`, sized to its height.
    static void paint(QPainter& painter, char16_t glyph, const QRectF& area, const QColor& color);
    static QIcon icon(char16_t glyph, const QColor& color, int size);
};

} // namespace velantis

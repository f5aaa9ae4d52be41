#pragma once

#include <QString>

namespace velantis {

// Makes the UI font Inter available to Qt from the system's font files (Debian's fonts-inter), so
// that it does not depend on the font configuration of the session. Only the faces the theme uses
// are loaded. Without the files the program quietly keeps the default font. Needs a
// QGuiApplication; UI thread only.
class InterFont final {
public:
    static constexpr const char* kFamily = "Inter";

    // Loads the faces once per process; true when the family can be used.
    static bool ensureLoaded();
};

} // namespace velantis

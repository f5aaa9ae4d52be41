#pragma once

#include <QString>

namespace velantis {

// Makes the UI font Inter available to Qt. When the system's font configuration already lists it
// (Debian's fonts-inter registers it), nothing more is loaded; otherwise the faces the theme uses are
// loaded from that package's files. Without either the program quietly keeps the default font.
// With the package's four faces in place the answer comes from their files alone: reading the font
// configuration takes a few milliseconds, which the program's first frame (a spinner) can do without.
// Needs a QGuiApplication; UI thread only.
class InterFont final {
public:
    static constexpr const char* kFamily = "Inter";

    // Loads the faces once per process; true when the family can be used.
    static bool ensureLoaded();
};

} // namespace velantis

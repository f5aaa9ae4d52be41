#pragma once

#include <QWidget>

namespace velantis {

class AuthGate;
class ModuleHost;
class Navigator;

// The root of the application's screens: the product title and the page stack whose root, the home,
// is the authentication gate. It holds no state of its own. start() themes the application, places a
// new root in the host's window and reports the first frame only after the root has been drawn once.
class VelantisApp final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Velantis";

    explicit VelantisApp(QWidget* parent = nullptr);

    AuthGate* home() const { return home_; }
    Navigator* navigator() const { return navigator_; }

    // Null when the host's window is already gone.
    static VelantisApp* start(ModuleHost& host);

private:
    AuthGate* home_;
    Navigator* navigator_;
};

} // namespace velantis

#pragma once

#include <QWidget>

namespace velantis {

class ModuleHost;

// The root of the application's screens: the product title and, as home, the page every run starts
// on. It holds no state of its own. start() themes the application, places a new root in the host's
// window and reports the first frame only after the root has been drawn once.
class VelantisApp final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Velantis";

    explicit VelantisApp(QWidget* parent = nullptr);

    QWidget* home() const { return home_; }

    // Null when the host's window is already gone.
    static VelantisApp* start(ModuleHost& host);

private:
    QWidget* home_;
};

}  // namespace velantis

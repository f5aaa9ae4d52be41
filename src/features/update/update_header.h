#pragma once

#include <QWidget>

namespace velantis {

// The update dialog's top band: a vertical gold gradient under the card's rounded top corners, with
// a large gold system-update icon, or a check-circle once the installer is being launched.
class UpdateHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 180;
    static constexpr int kCornerRadius = 20; // the dialog card's

    explicit UpdateHeader(QWidget* parent = nullptr);
    void setLaunching(bool launching);
    bool isLaunching() const { return launching_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool launching_ = false;
};

} // namespace velantis

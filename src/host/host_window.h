#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velantis::host {

// The program's main window. It is created hidden with the product title, origin, size and minimum
// size; the application module fills its one content slot and the host shows it once the module has
// drawn its first frame. Emits closed() when a close is accepted (the run then ends) and
// firstExposed() the first time the shown window is exposed on screen. UI thread only.
class HostWindow final : public QWidget {
    Q_OBJECT

public:
    explicit HostWindow(QWidget* parent = nullptr);

    // Puts `content` in the slot, filling the window; the window takes ownership. A previous content
    // widget is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

signals:
    void closed();
    void firstExposed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    bool exposeWatched_ = false;
    bool exposedOnce_ = false;
};

} // namespace velantis::host

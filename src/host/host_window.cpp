#include "host/host_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "host/host_logic.h"

namespace velantis::host {

HostWindow::HostWindow(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("hostWindow"));
    setWindowTitle(QString::fromUtf8(kWindowTitle.data(), static_cast<qsizetype>(kWindowTitle.size())));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    // Qt applies the monitor's scale to logical pixels itself, so the rectangle is the one at 100 %.
    const Rect rect = scaledWindowRect(kWindowOrigin, kWindowSize, kBaseDpi);
    const Size minimum = minimumTrackingSize(kBaseDpi);
    move(rect.origin.x, rect.origin.y);
    resize(rect.size.width, rect.size.height);
    setMinimumSize(minimum.width, minimum.height);
}

void HostWindow::setContent(QWidget* content)
{
    if (content_ == content)
        return;
    if (content_) {
        layout_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content) {
        layout_->addWidget(content);
        // Lays the content out at the window's size now, so that it can be drawn before the window
        // is shown.
        layout_->activate();
    }
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void HostWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (exposeWatched_ || !windowHandle())
        return;
    exposeWatched_ = true;
    windowHandle()->installEventFilter(this);
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!exposedOnce_ && event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        exposedOnce_ = true;
        windowHandle()->removeEventFilter(this);
        emit firstExposed();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velantis::host

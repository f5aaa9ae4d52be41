#include "ui/busy_look.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QVariantAnimation>

#include "ui/busy_spinner.h"

namespace velantis {

// The spinner is this part's own child, not the widget's: code that looks for the widget's own
// animations (a run button's busy label) never finds it, and it goes with this part.
BusyLook::BusyLook(QAbstractButton* button) : button_(button), spin_(BusySpinner::makeTurn(this))
{
    connect(spin_, &QVariantAnimation::valueChanged, button, [this](const QVariant& value) {
        phase_ = value.toReal();
        button_->update();
    });
    button->installEventFilter(this);
}

BusyLook::~BusyLook() = default;

void BusyLook::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    // A press begun before the busy state must not end in a click.
    button_->setDown(false);
    button_->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (busy)
        spin_->start();
    else
        spin_->stop();
    button_->update();
}

bool BusyLook::eventFilter(QObject* watched, QEvent* event)
{
    if (busy_ && watched == button_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velantis

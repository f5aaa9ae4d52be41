#pragma once

#include <QList>
#include <QWidget>

namespace velantis::test {

// The dialogs of type Dialog showing in `window`, the newest last: dialogs are drawn inside the window
// that asks, as its direct children.
template <typename Dialog> QList<Dialog*> openDialogs(const QWidget& window)
{
    QList<Dialog*> dialogs;
    for (QObject* child : window.children()) {
        if (auto* dialog = qobject_cast<Dialog*>(child); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

} // namespace velantis::test

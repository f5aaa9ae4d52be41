#include "ui/overlay_layer.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace velantis {
namespace {

constexpr const char* kLevelProperty = "velantisOverlayLevel";

} // namespace

void OverlayLayer::place(QWidget* overlay, Level level)
{
    if (!overlay)
        return;
    QWidget* window = overlay->parentWidget() ? overlay->parentWidget()->window() : overlay->window();
    if (window && overlay->parentWidget() != window && overlay != window)
        overlay->setParent(window);
    overlay->setProperty(kLevelProperty, int(level));
    overlay->raise();
    if (!window || overlay == window)
        return;
    // children() lists a widget's children from the bottom of the stack to its top: a stable sort by
    // level keeps each level's own order, newest (just raised) last.
    QList<QWidget*> overlays;
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && levelOf(widget) > 0)
            overlays.append(widget);
    }
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const QWidget* a, const QWidget* b) { return levelOf(a) < levelOf(b); });
    for (QWidget* widget : overlays)
        widget->raise();
}

int OverlayLayer::levelOf(const QWidget* overlay)
{
    return overlay ? overlay->property(kLevelProperty).toInt() : 0;
}

} // namespace velantis

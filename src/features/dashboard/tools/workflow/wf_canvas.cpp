#include "features/dashboard/tools/workflow/wf_canvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>

#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas_controller.h"

namespace velantis {

namespace {

// Wheel notches come as 120 eighths of a degree; one notch scrolls this many pixels.
constexpr double kPixelsPerNotch = 50;

} // namespace

WfCanvas::WfCanvas(WfState& graph, WfCanvasFields& fields, WfCanvasController& controller, QWidget* screen,
                   QWidget* parent)
    : QWidget(parent), graph_(graph), fields_(fields), controller_(controller), screen_(screen)
{
    setObjectName(QStringLiteral("wfCanvas"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 200);
    controller_.setDragDistance(QApplication::styleHints()->startDragDistance());
    // A card's picture comes from a worker: only that card is drawn again.
    painter_.setPictureReady([this](const QString& uid) {
        const QRect area = WfCanvasPainter::cardArea(QSizeF(size()), graph_, fields_, uid);
        if (!area.isEmpty())
            update(area);
    });
}

template <class Event> auto WfCanvas::pointerOf(const Event* event) const
{
    controller_.setScreenSize(screen_ ? QSizeF(screen_->size()) : QSizeF());
    WfCanvasController::Pointer pointer;
    pointer.area = event->position();
    pointer.global = event->globalPosition();
    pointer.screen = screen_ ? QPointF(mapTo(screen_, QPoint(0, 0))) + event->position() : event->position();
    pointer.buttons = event->buttons();
    pointer.modifiers = event->modifiers();
    pointer.spaceHeld = spaceHeld_;
    return pointer;
}

void WfCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter_.paint(painter, {QSizeF(size()), &graph_, &fields_, pulse_, spin_, QRectF(event->rect())});
}

void WfCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once in a process, in a turn of its own after the screen is first shown.
    static bool warm = false;
    if (!warm) {
        warm = true;
        QTimer::singleShot(0, this, [] { WfCanvasPainter::warmUp(); });
    }
    // This canvas's own shadows, once, a turn each after that.
    if (!shadowsWarm_) {
        shadowsWarm_ = true;
        warmShadowsFrom(0);
    }
}

void WfCanvas::warmShadowsFrom(int step)
{
    QTimer::singleShot(0, this, [this, step] {
        if (painter_.warmShadows(devicePixelRatioF(), step))
            warmShadowsFrom(step + 1);
    });
}

void WfCanvas::repaintNodeFlags(const QString& uid)
{
    if (uid.isEmpty() || !graph_.hasNode(uid)) {
        update();
        return;
    }
    update(WfCanvasPainter::flagArea(QSizeF(size()), graph_, fields_, uid));
}

void WfCanvas::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    controller_.press(event->button(), pointerOf(event));
}

void WfCanvas::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    controller_.move(pointerOf(event));
}

void WfCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    controller_.release(event->button(), pointerOf(event));
}

void WfCanvas::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Only the vertical delta counts; some systems turn Shift+wheel into a horizontal one.
    double delta = 0;
    if (!event->pixelDelta().isNull())
        delta = -event->pixelDelta().y();
    else
        delta = -event->angleDelta().y() / 120.0 * kPixelsPerNotch;
    if (delta == 0 && (event->modifiers() & Qt::ShiftModifier) && event->angleDelta().x() != 0)
        delta = -event->angleDelta().x() / 120.0 * kPixelsPerNotch;
    controller_.wheel(delta, event->modifiers());
}

} // namespace velantis

/*
 * Draws a dialog as a child of its parent's window rather than as a window of its own. The
 * constructor tracks that window's resizes, and open() covers it, remembers the focused widget and
 * raises the dialog among the overlays. Every way out passes through finish(), which runs at most
 * once: it hides the dialog, gives focus back, schedules deletion and resolves the shared result
 * that answer() awaits. Painting, taps, keys and Tab all stay inside the barrier.
 */
#include "ui/modal_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_theme.h"

namespace velantis {
namespace {

constexpr int kCornerRadius = 20;
constexpr int kMargin = 24;

SoftShadow cardShadow(int radius)
{
    return SoftShadow(radius, 10, QColor(0, 0, 0, 70), QPointF(0, 4));
}

} // namespace

ModalDialog::ModalDialog(QWidget* parent)
    : QWidget(parent ? parent->window() : nullptr), body_(new QWidget(this)), cardRadius_(kCornerRadius),
      shadow_(cardShadow(kCornerRadius)), barrier_(barrierColor())
{
    // Only windows honour modality; the barrier makes it so, this tells whoever asks.
    setWindowModality(Qt::WindowModal);
    setFocusPolicy(Qt::StrongFocus);
    body_->setObjectName(QStringLiteral("dialogBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(body_, 0, Qt::AlignCenter);
    hide();
    // Without this filter, the barrier would keep its opening size when the window is resized.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

ModalDialog::~ModalDialog()
{
    // If the dialog is deleted before it answered, for example with its window, the awaiting side
    // still receives answer_, which is null unless finishWith() set it.
    result_.resolve(answer_);
}

QCoro::Task<QVariant> ModalDialog::answer(ModalDialog* dialog)
{
    // The result is copied into the coroutine before open(), so the await never touches the
    // dialog, which deletes itself once it has answered.
    const AsyncResult<QVariant> result = dialog->result_;
    dialog->open();
    co_return co_await result;
}

QColor ModalDialog::barrierColor()
{
    return QColor(0, 0, 0, 138);
}

void ModalDialog::open()
{
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
    // Recorded before show() and setFocus() move the focus into the dialog.
    returnFocus_ = QApplication::focusWidget();
    show();
    OverlayLayer::place(this, overlayLevel_);
    setFocus(Qt::OtherFocusReason);
}

void ModalDialog::finishWith(QVariant answer)
{
    // Only the first answer counts; later calls do not overwrite answer_.
    if (finished_)
        return;
    answer_ = std::move(answer);
    finish();
}

void ModalDialog::reject()
{
    finish();
}

void ModalDialog::finish()
{
    if (finished_)
        return;
    finished_ = true;
    hide();
    // Back where it was, without the select-all a tab focus would bring to a field.
    if (returnFocus_ && returnFocus_->isVisible())
        returnFocus_->setFocus(Qt::OtherFocusReason);
    // Deleted later, not now, because finish() is often reached from the dialog's own event
    // handlers.
    deleteLater();
    result_.resolve(answer_);
}

bool ModalDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ModalDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), barrier_);
    if (!cardPainted_)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(body_->geometry());
    // The shadow goes down first so that the filled card covers its inner part.
    shadow_.paint(painter, card);
    QPainterPath shape;
    shape.addRoundedRect(card, cardRadius_, cardRadius_);
    painter.fillPath(shape, QColor::fromRgba(AppTheme::kSurface));
}

void ModalDialog::setCardPainted(bool painted)
{
    cardPainted_ = painted;
    update();
}

void ModalDialog::setCardRadius(int radius)
{
    cardRadius_ = std::max(0, radius);
    shadow_ = cardShadow(cardRadius_);
    update();
}

void ModalDialog::setBarrierColor(const QColor& color)
{
    barrier_ = color;
    update();
}

void ModalDialog::mousePressEvent(QMouseEvent* event)
{
    // Every tap stops here; one outside the card may close the dialog.
    event->accept();
    // Both rectangles are in the dialog's coordinates, because body_ is a direct child.
    if (barrierDismissible_ && !body_->geometry().contains(event->position().toPoint()))
        reject();
}

void ModalDialog::keyPressEvent(QKeyEvent* event)
{
    // Every key is accepted, so no key reaches the page behind.
    event->accept();
    if (event->key() == Qt::Key_Escape)
        reject();
}

void ModalDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
    finish();
}

bool ModalDialog::focusNextPrevChild(bool next)
{
    // Tab goes round the dialog's own controls, never to the page behind.
    QList<QWidget*> chain;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this;
         widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
            widget->isEnabled())
            chain.append(widget);
    }
    // Returning true even with nothing to focus keeps Qt from moving the focus out of the dialog.
    if (chain.isEmpty())
        return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    // With three controls and focus on the last (at 2), next gives (2+1)%3 = 0 and wraps to the
    // first; previous from 0 gives (0+2)%3 = 2. If the focus is outside the chain, next starts at
    // the first control and previous at the last.
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace velantis

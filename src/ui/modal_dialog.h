#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ui/async_result.h"
#include "ui/overlay_layer.h"
#include "ui/soft_shadow.h"

namespace velantis {

// The base of the application's dialogs: a card drawn inside its parent's window, over a dimming
// barrier that covers the whole window and takes every tap and key, so nothing behind it reacts.
// It is not a window of its own: translucent top-level windows turn black where no compositor runs.
// answer() opens the dialog and completes with the value given to finishWith(), or with a null
// QVariant when the dialog goes otherwise (reject(), Escape, a tap on the barrier while that
// dismisses, closed, or deleted with its window). Stacked dialogs answer on their own, the newest on
// top. The focus stays inside while it shows and returns where it was afterwards. The dialog deletes
// itself once it has answered. Subclasses build their content into body() and call finishWith()
// from their actions. UI thread only.
class ModalDialog : public QWidget {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent);
    ~ModalDialog() override;

    // Opens `dialog` and completes with its answer; `dialog` is gone (or going) by then.
    static QCoro::Task<QVariant> answer(ModalDialog* dialog);

    void open();
    void finishWith(QVariant answer);
    // Closes without an answer.
    void reject();

    // Whether a tap on the barrier closes the dialog without an answer (the default).
    void setBarrierDismissible(bool dismissible) { barrierDismissible_ = dismissible; }
    bool isBarrierDismissible() const { return barrierDismissible_; }

    // Whether the white card and its shadow are drawn behind the content (the default); without
    // them the content stands alone on the barrier.
    void setCardPainted(bool painted);
    // The card's corner radius, 20 unless a dialog asks for another.
    void setCardRadius(int radius);
    int cardRadius() const { return cardRadius_; }

    // The dimming of this dialog's barrier; barrierColor() unless a dialog asks for another.
    void setBarrierColor(const QColor& color);
    QColor barrier() const { return barrier_; }

    // The card that holds the content.
    QWidget* body() const { return body_; }

    // The barrier every dialog dims the window with by default.
    static QColor barrierColor();

protected:
    // Where open() places the dialog in the window's stacking order (among the dialogs by default).
    void setOverlayLevel(OverlayLayer::Level level) { overlayLevel_ = level; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void finish();

    QWidget* body_;
    int cardRadius_;
    SoftShadow shadow_;
    QColor barrier_;
    QVariant answer_;
    AsyncResult<QVariant> result_;
    QPointer<QWidget> returnFocus_;
    OverlayLayer::Level overlayLevel_ = OverlayLayer::Level::Dialog;
    bool barrierDismissible_ = true;
    bool cardPainted_ = true;
    bool finished_ = false;
};

} // namespace velantis

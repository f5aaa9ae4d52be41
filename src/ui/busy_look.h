#pragma once

#include <QObject>

class QAbstractButton;
class QVariantAnimation;

namespace velantis {

// The busy state of a clickable widget that stays enabled while busy: disabling it would send the
// focus to the next widget (and scroll the page there). While busy the widget shows an arrow cursor
// and a turning spinner at phase(), repainted as it turns, and Space neither presses nor releases it;
// the widget itself refuses clicks (hitButton) and any other key that would press it. Owned by the
// widget as a member. UI thread only.
class BusyLook final : public QObject {
public:
    explicit BusyLook(QAbstractButton* button);
    ~BusyLook() override;

    bool isBusy() const { return busy_; }
    // From 0 to 1 over one turn of the spinner.
    qreal phase() const { return phase_; }
    void setBusy(bool busy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* button_;
    QVariantAnimation* spin_;
    bool busy_ = false;
    qreal phase_ = 0;
};

} // namespace velantis

#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace velantis {

class LookTransition;

// The workspace's run button: full width, 50 high, filled with the tool's gradient. Inactive, it
// fades to half opacity without its shadow over 200 ms and ignores clicks at once (it stays enabled,
// so the focus does not move); busy, a turning circle stands before its text.
class PtsActionButton final : public QAbstractButton {
    Q_OBJECT
public:
    PtsActionButton(const QColor& first, const QColor& second, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor first_;
    QColor second_;
    bool active_ = true;
    bool busy_ = false;
    qreal phase_ = 0;
    QVariantAnimation* turn_;
    // 0: active, 1: inactive.
    LookTransition* dim_;
};

} // namespace velantis

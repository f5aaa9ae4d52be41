#pragma once

#include <QColor>
#include <QObject>

class QVariantAnimation;
class QWidget;

namespace velantis {

// The blend between two looks of one widget: a level from 0 (the first look) to 1 (the second) that
// moves to its target over a fixed time, evenly, and repaints the widget at every step; the widget's
// paint reads level() and mixes its colours and sizes with it. A new target starts from wherever the
// level is. While the widget is hidden the level jumps to its target: nobody would see the change, and
// a widget's first look never fades in. It ticks only while it moves. It is a child of its widget and
// ends with it, also halfway. UI thread only.
class LookTransition final : public QObject {
    Q_OBJECT
public:
    LookTransition(QWidget* widget, int durationMs, qreal level = 0);

    void setTarget(qreal target);
    qreal target() const { return target_; }
    qreal level() const { return level_; }
    bool isRunning() const;
    // Jumps to the target at once.
    void finish();

    static QColor mixColor(const QColor& from, const QColor& to, qreal t);
    static qreal mix(qreal from, qreal to, qreal t) { return from + (to - from) * t; }

private:
    void show(qreal level);

    QWidget* widget_;
    QVariantAnimation* animation_;
    qreal level_;
    qreal target_;
};

} // namespace velantis

/*
 * Moves a level toward a target with a QVariantAnimation whose valueChanged feeds show(). show()
 * stores the level and repaints only when the level actually changes. setTarget() restarts the
 * animation from the current level, and finish() stops it and sets the target at once. mix() and
 * mixColor() give paint code linear blends by that level.
 */
#include "ui/look_transition.h"

#include <QVariantAnimation>
#include <QWidget>

namespace velantis {

LookTransition::LookTransition(QWidget* widget, int durationMs, qreal level)
    : QObject(widget), widget_(widget), animation_(new QVariantAnimation(this)), level_(level), target_(level)
{
    animation_->setDuration(durationMs);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { show(value.toReal()); });
}

void LookTransition::setTarget(qreal target)
{
    // A repeated target leaves a running animation alone instead of restarting it partway.
    if (target == target_)
        return;
    target_ = target;
    animation_->stop();
    if (!widget_->isVisible()) {
        show(target);
        return;
    }
    // Starting from level_ makes a reversal smooth: at 0.3 heading to 0, the level runs 0.3 → 0
    // over the full duration.
    animation_->setStartValue(level_);
    animation_->setEndValue(target);
    animation_->start();
}

bool LookTransition::isRunning() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void LookTransition::finish()
{
    animation_->stop();
    show(target_);
}

QColor LookTransition::mixColor(const QColor& from, const QColor& to, qreal t)
{
    // Each channel blends separately, alpha included: halfway from opaque black to transparent
    // white gives grey 0.5 at alpha 0.5.
    return QColor::fromRgbF(float(mix(from.redF(), to.redF(), t)), float(mix(from.greenF(), to.greenF(), t)),
                            float(mix(from.blueF(), to.blueF(), t)),
                            float(mix(from.alphaF(), to.alphaF(), t)));
}

void LookTransition::show(qreal level)
{
    if (level == level_)
        return;
    level_ = level;
    widget_->update();
}

} // namespace velantis

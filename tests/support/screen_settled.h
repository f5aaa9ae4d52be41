#pragma once

#include <QAbstractAnimation>
#include <QObject>

#include "ui/scaled_picture.h"

namespace velantis::test {

// What a screen test waits for before it grabs: the pictures read and the animations ended.

// True when no picture under `root` is being decoded: whatever they show is what they will show
// until their bytes or bounds change.
inline bool picturesSettled(const QObject& root)
{
    const QList<ScaledPicture*> pictures = root.findChildren<ScaledPicture*>();
    for (const ScaledPicture* picture : pictures)
        if (picture->isDecoding())
            return false;
    return true;
}

// True when no animation under `root` that ends is running (spinners, which turn for ever, aside): a
// change of look has reached its end.
inline bool animationsSettled(const QObject& root)
{
    const QList<QAbstractAnimation*> animations = root.findChildren<QAbstractAnimation*>();
    for (const QAbstractAnimation* animation : animations)
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
            return false;
    return true;
}

} // namespace velantis::test

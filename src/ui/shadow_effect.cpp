/*
 * Copies a BoxShadow's colour, offset and blur radius onto a new drop-shadow effect owned by
 * `parent`.
 */
#include "ui/shadow_effect.h"

#include <QGraphicsDropShadowEffect>

#include "core/theme/box_shadow.h"

namespace velantis {

QGraphicsDropShadowEffect* makeShadowEffect(const BoxShadow& shadow, QObject* parent)
{
    auto* effect = new QGraphicsDropShadowEffect(parent);
    effect->setColor(shadow.color);
    effect->setOffset(shadow.offset);
    effect->setBlurRadius(shadow.blurRadius);
    return effect;
}

} // namespace velantis

#pragma once

class QGraphicsDropShadowEffect;
class QObject;

namespace velantis {

struct BoxShadow;

// A drop-shadow effect drawing `shadow` (colour, offset, blur) behind a widget; set it with
// QWidget::setGraphicsEffect, which takes ownership. A widget carries one effect, so of a list of
// shadows only one can be shown this way. Spread has no counterpart in the effect and is ignored.
QGraphicsDropShadowEffect* makeShadowEffect(const BoxShadow& shadow, QObject* parent = nullptr);

} // namespace velantis

#pragma once

#include <QSizeF>

class QPainter;

namespace velantis {

// The four-colour "G" of the Google buttons: four arcs of one oval and the blue bar, drawn into a
// w x h canvas at the painter's origin (the buttons give 20 x 20).
class GoogleLogoPainter final {
public:
    GoogleLogoPainter() = delete;

    static void paint(QPainter& painter, const QSizeF& size);
};

} // namespace velantis

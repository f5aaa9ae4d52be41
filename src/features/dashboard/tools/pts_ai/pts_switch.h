#pragma once

#include <QAbstractButton>
#include <QColor>

namespace velantis {

// An on/off switch in a tool's colour: the thumb in that colour on a track of it at 40 % when on, a
// white thumb on a light grey track when off. Checkable; a click toggles it.
class PtsSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PtsSwitch(const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

} // namespace velantis

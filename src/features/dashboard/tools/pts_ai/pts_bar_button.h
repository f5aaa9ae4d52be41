#pragma once

#include <QAbstractButton>

namespace velantis {

class LookTransition;

// A button of the photo workspace's top bar: a glyph and an optional text, rounded. Plain is dark
// on light grey with a border; Accent is white on a gold gradient; Toggle is gold while checked and
// grey otherwise. An inactive button fades to 40 % over 200 ms and ignores clicks at once, without
// being disabled (the focus stays where it is).
class PtsBarButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Plain, Accent, Toggle };

    PtsBarButton(char16_t glyph, const QString& text, Look look, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    char16_t glyph() const { return glyph_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    char16_t glyph_;
    Look look_;
    bool active_ = true;
    // 0: active, 1: inactive.
    LookTransition* dim_;
};

} // namespace velantis

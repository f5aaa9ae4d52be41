#pragma once

#include <QAbstractButton>
#include <QColor>

namespace velantis {

// A round button holding one white Material glyph on a filled circle: the picture viewer's and the
// full-screen player's actions, and the small close buttons in the corners of the dance tool's boxes.
class RoundIconButton final : public QAbstractButton {
    Q_OBJECT
public:
    RoundIconButton(char16_t glyph, const QColor& fill, int diameter, QWidget* parent = nullptr);

    char16_t glyph() const { return glyph_; }
    QColor fill() const { return fill_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    QColor fill_;
    int diameter_;
};

} // namespace velantis

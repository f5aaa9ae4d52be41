#pragma once

#include <QColor>
#include <QWidget>

namespace velantis {

// A Material glyph centred on a filled rounded square (or a circle when the radius is half the side).
class GlyphBox final : public QWidget {
    Q_OBJECT
public:
    GlyphBox(char16_t glyph, QColor color, QColor fill, int side, int glyphSide, int radius,
             QWidget* parent = nullptr);

    void setGlyph(char16_t glyph);
    char16_t glyph() const { return glyph_; }
    void setColors(QColor color, QColor fill);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    QColor color_;
    QColor fill_;
    int glyphSide_;
    int radius_;
};

} // namespace velantis

#pragma once

#include <QColor>
#include <QWidget>

namespace velantis {

// A Material glyph centred on a filled shape of a fixed size: a circle, or a square with rounded
// corners. A transparent fill draws the glyph alone.
class GlyphBadge final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCircle = -1;

    // `cornerRadius` kCircle draws a circle.
    GlyphBadge(char16_t glyph, const QColor& color, const QColor& fill, int side, int glyphSide,
               int cornerRadius, QWidget* parent = nullptr);

    void setGlyph(char16_t glyph);
    char16_t glyph() const { return glyph_; }
    void setColors(const QColor& color, const QColor& fill);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    QColor color_;
    QColor fill_;
    int glyphSide_;
    int cornerRadius_;
};

} // namespace velantis

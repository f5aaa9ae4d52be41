#pragma once

#include <QColor>
#include <QWidget>

namespace velantis {

// A square tile filled with a diagonal two-colour gradient, holding a white Material glyph.
class PtsGlyphTile final : public QWidget {
    Q_OBJECT
public:
    PtsGlyphTile(char16_t glyph, const QColor& first, const QColor& second, int size, int glyphSize,
                 int radius, QWidget* parent = nullptr);

    char16_t glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    QColor first_;
    QColor second_;
    int glyphSize_;
    int radius_;
};

} // namespace velantis

#pragma once

#include <QColor>
#include <QWidget>

namespace velantis {

// A rounded pill tinted with its colour at 8 % and bordered with it at 20 %, holding a 12 px glyph
// and a text in that colour.
class PtsStatChip final : public QWidget {
    Q_OBJECT
public:
    PtsStatChip(char16_t glyph, const QString& text, const QColor& color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    QString text_;
    QColor color_;
};

} // namespace velantis

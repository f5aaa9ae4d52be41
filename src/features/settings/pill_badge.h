#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace velantis {

// A short text on a rounded tinted pill, with an optional icon before it.
class PillBadge final : public QWidget {
    Q_OBJECT
public:
    using IconPainter = std::function<void(QPainter&, const QRectF&)>;

    explicit PillBadge(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColors(QColor text, QColor fill);
    QColor textColor() const { return textColor_; }
    // A Material glyph in the text's colour; 0 for none.
    void setGlyph(char16_t glyph);
    // Replaces the glyph; an empty painter removes it.
    void setIconPainter(IconPainter painter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    bool hasIcon() const { return glyph_ != 0 || iconPainter_; }

    QString text_;
    QColor textColor_;
    QColor fill_;
    char16_t glyph_ = 0;
    IconPainter iconPainter_;
};

} // namespace velantis

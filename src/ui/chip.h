#pragma once

#include <QAbstractButton>
#include <QColor>

namespace velantis {

// A rounded label that stands for one choice: an optional Material glyph before its text, drawn in
// its selected or its unselected look. A click, or Space while it has the focus, emits clicked(); the
// chip does not select itself: whoever holds the choice calls setSelected().
class Chip final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border;
        QColor text;
        qreal borderWidth = 1;
        int weight = QFont::Normal;
    };

    explicit Chip(const QString& text, QWidget* parent = nullptr);

    // 0: no glyph.
    void setGlyph(char16_t glyph);
    char16_t glyph() const { return glyph_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setLooks(const Look& selected, const Look& unselected);
    Look look() const { return selected_ ? selectedLook_ : unselectedLook_; }
    void setTextSize(int pixelSize);
    // -1 (the default): fully rounded ends.
    void setCornerRadius(int radius);

    // Gold with white semi-bold text.
    static Look defaultSelectedLook();
    // White with a light border and grey text.
    static Look defaultUnselectedLook();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QFont labelFont(const Look& look) const;

    char16_t glyph_ = 0;
    bool selected_ = false;
    bool keyboardFocus_ = false;
    int textSize_ = 13;
    int cornerRadius_ = -1;
    Look selectedLook_;
    Look unselectedLook_;
};

} // namespace velantis

#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

#include "ui/busy_look.h"

namespace velantis {

// The application's buttons, painted in the theme's look:
//   Primary   gold filled, white label (the theme's elevated button);
//   Outlined  white with a light border and a dark label, optionally with an icon before the label;
//   Text      no background, gold label.
// While busy the button shows a small progress circle instead of its content and does not react to
// clicks or keys. It stays enabled meanwhile: disabling it would send the focus to the next widget
// (and scroll the page there). Return and Enter press a focused button, as Space does. Expands to the
// width it is given.
class AppButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { Primary, Outlined, Text };
    // Draws an icon into the given square (the Google logo, an icon-font glyph …).
    using IconPainter = std::function<void(QPainter&, const QRectF&)>;

    AppButton(const QString& label, Style style, QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_.isBusy(); }

    void setIconPainter(IconPainter painter, int iconSize);
    void setCornerRadius(int radius);
    void setLabelWeight(int weight);
    void setLabelColor(const QColor& color);
    // The fill of a Primary button in place of the gold (the hover darkens it).
    void setFillColor(const QColor& color);
    // 40 pixels high instead of 52, with less padding: dialog actions and inline links.
    void setCompact(bool compact);
    void setHorizontalPadding(int padding);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    int buttonHeight() const;
    int horizontalPadding() const;

    Style style_;
    bool compact_ = false;
    bool keyboardFocus_ = false;
    int paddingOverride_ = -1;
    int cornerRadius_;
    int labelWeight_;
    QColor labelColor_;
    QColor fillColor_;
    IconPainter iconPainter_;
    int iconSize_ = 0;
    BusyLook busy_;
};

} // namespace velantis

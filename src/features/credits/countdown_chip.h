#pragma once

#include <QString>
#include <QWidget>

#include "core/theme/app_theme.h"

namespace velantis {

// The payment countdown: the time left in tabular figures (every digit in a cell of the same
// width, so the text does not jitter) on a rounded chip, gold normally and red when `urgent`. Its
// whole drawing is painted at `opacity` (the pulse while waiting).
class CountdownChip final : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kDeepGold = AppTheme::kSecondary; // deeper than the theme's primary gold
    static constexpr QRgb kRed = 0xFFE53935;

    explicit CountdownChip(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setUrgent(bool urgent);
    bool isUrgent() const { return urgent_; }
    void setOpacity(qreal opacity);
    qreal opacity() const { return opacity_; }
    // Text and border colour of the current look.
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString text_;
    bool urgent_ = false;
    qreal opacity_ = 1;
};

} // namespace velantis

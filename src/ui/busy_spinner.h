#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace velantis {

// An indeterminate circular progress indicator: an arc that turns and breathes while the widget is
// shown. paint() draws one phase of it, for widgets that show it inside themselves (busy buttons).
class BusySpinner final : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int diameter, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QSize sizeHint() const override;

    // `phase` runs from 0 to 1 over one turn.
    static void paint(QPainter& painter, const QRectF& area, const QColor& color, qreal phase);
    // A looping 0..1 animation of one turn, owned by `parent`.
    static QVariantAnimation* makeTurn(QObject* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    QColor color_;
    qreal phase_ = 0;
    QVariantAnimation* turn_;
};

} // namespace velantis

#pragma once

#include <QGraphicsEffect>

namespace velantis {

// Draws a widget with an opacity and shifted down by a fraction of its own height: the entry
// animation of the account cards (fade in while sliding up), without disturbing any layout.
class FadeSlideEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit FadeSlideEffect(QObject* parent = nullptr);

    void setOpacity(qreal opacity);
    qreal opacity() const { return opacity_; }
    // 0.15 shifts the widget down by 15 % of its height.
    void setSlide(qreal fraction);
    qreal slide() const { return slide_; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    qreal opacity_ = 1;
    qreal slide_ = 0;
};

} // namespace velantis

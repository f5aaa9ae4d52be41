#pragma once

#include <QStringList>
#include <QWidget>

class QVariantAnimation;

namespace velantis {

// The store's two tabs of equal width over a thin divider: the selected label dark and semi-bold
// with a 2-pixel gold line under it, the other grey. A tap emits tapped(index); the owner selects
// with setCurrentIndex(), and the line slides to the new tab.
class StoreTabBar final : public QWidget {
    Q_OBJECT
public:
    StoreTabBar(QStringList labels, QWidget* parent = nullptr);

    void setCurrentIndex(int index);
    int currentIndex() const { return current_; }
    // Where a tab's label lies.
    QRect tabRect(int index) const;
    // Where the gold line is drawn now.
    QRectF underlineRect() const;

    QSize sizeHint() const override;

signals:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList labels_;
    int current_ = 0;
    qreal position_ = 0; // the line's tab position, fractional while it slides
    QVariantAnimation* slide_;
};

} // namespace velantis

#pragma once

#include <QWidget>

#include "features/dashboard/nav_items.h"

class QVariantAnimation;

namespace velantis {

// One tool of the sidebar: glyph, label cut with an ellipsis and, for a price above 0, a badge
// "<price>xu". The selected item is tinted gold; the tint fades in and out over 200 ms.
class NavItemView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    NavItemView(const NavItems::Item& item, bool selected, QWidget* parent);

    const NavItems::Item& item() const { return item_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The badge's text, "" when none shows.
    QString badgeText() const;

    QSize sizeHint() const override;

signals:
    void chosen(int tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    NavItems::Item item_;
    bool selected_;
    qreal tint_; // 0 unselected .. 1 selected
    QVariantAnimation* animation_;
};

} // namespace velantis

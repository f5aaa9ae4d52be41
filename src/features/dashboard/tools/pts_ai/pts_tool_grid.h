#pragma once

#include <QList>
#include <QWidget>

namespace velantis {

class PtsToolCard;

// The catalogue's grid: the cards given, in their order, with 12 between rows and columns, each cell
// 2.5 times as wide as high. It has as many columns, up to four, as leave each cell kMinCellWidth:
// a narrower card has no room for a tool's name beside its icon and price. The other children stay
// hidden. Its height follows its width.
class PtsToolGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxColumns = 4;
    static constexpr int kMinCellWidth = 280;
    static constexpr int kGap = 12;
    static constexpr double kAspect = 2.5;

    explicit PtsToolGrid(QWidget* parent = nullptr);

    void setCards(const QList<PtsToolCard*>& cards);
    const QList<PtsToolCard*>& cards() const { return cards_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The columns at `width`: at least one.
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QList<PtsToolCard*> cards_;
};

} // namespace velantis

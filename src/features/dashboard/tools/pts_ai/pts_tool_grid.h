#pragma once

#include <QList>
#include <QWidget>

namespace velantis {

class PtsToolCard;

// The catalogue's grid: the cards given, in their order, 4 columns with 12 between rows and columns,
// each cell 2.5 times as wide as high. The other children stay hidden. Its height follows its width.
class PtsToolGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kGap = 12;
    static constexpr double kAspect = 2.5;

    explicit PtsToolGrid(QWidget* parent = nullptr);

    void setCards(const QList<PtsToolCard*>& cards);
    const QList<PtsToolCard*>& cards() const { return cards_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QList<PtsToolCard*> cards_;
};

} // namespace velantis

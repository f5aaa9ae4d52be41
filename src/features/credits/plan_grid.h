#pragma once

#include <QList>
#include <QWidget>

#include <memory>

namespace velantis {

class PlanCard;
class SoftShadow;

// The store's plan cards in rows of three, 16 pixels apart: each card is (width − 32) / 3 wide,
// also in a row with fewer cards, and the cards of a row share its height. Highlighted cards get a
// soft glow in their accent colour, painted here behind them.
class PlanGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr int kGap = 16;
    static constexpr int kGlow = 14;

    explicit PlanGrid(QList<PlanCard*> cards, QWidget* parent = nullptr);
    ~PlanGrid() override;

    const QList<PlanCard*>& cards() const { return cards_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<PlanCard*> cards_;
    std::vector<std::unique_ptr<SoftShadow>> glows_;
};

} // namespace velantis

#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <QStringList>

namespace velantis {

class LookTransition;
struct PtsTool;

// One tool of the catalogue as a card 2.5 times as wide as high: an accent bar, the gradient icon
// tile, name (with its badge after its last line) over the description, each on up to two lines,
// and the price chip when the price is above 0. The texts keep left of the chip.
// Hovered, it is tinted and framed in the tool's colour with an arrow in its corner. Entering and
// leaving emit hoverChanged(); the look follows setHovered(), fading over 180 ms.
class PtsToolCard final : public QAbstractButton {
    Q_OBJECT
public:
    PtsToolCard(const PtsTool& tool, QWidget* parent = nullptr);

    const PtsTool& tool() const { return tool_; }
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }
    // 0: no price chip.
    void setPrice(qint64 price);
    qint64 price() const { return price_; }

    QSize sizeHint() const override { return {250, 100}; }

    // Where the texts go at the card's present size and look. A line cut short ends in "…".
    struct TextLayout {
        QRectF price; // empty: no price chip
        QRectF name;  // the name's first line; the others follow at the name font's line spacing
        QStringList nameLines;
        QRectF badge; // empty: no badge
        QRectF description;
        QStringList descriptionLines;
    };
    TextLayout textLayout() const;

signals:
    void hoverChanged(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const PtsTool& tool_;
    bool hovered_ = false;
    qint64 price_ = 0;
    LookTransition* look_;
};

} // namespace velantis

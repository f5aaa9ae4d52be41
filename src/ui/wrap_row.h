#pragma once

#include <QLayout>
#include <QList>

namespace velantis {

// Lays its items out left to right at their preferred sizes and wraps them onto further rows when
// the width runs out: `horizontalSpacing` apart within a row, `verticalSpacing` between rows, each
// row at the left or centred, items at the top of their row. Hidden widgets take no space. Its
// height follows its width (heightForWidth), so a scroll area gives it the rows it needs.
class WrapRow final : public QLayout {
public:
    explicit WrapRow(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~WrapRow() override;
    WrapRow(const WrapRow&) = delete;
    WrapRow& operator=(const WrapRow&) = delete;

    void setCentred(bool centred);
    bool isCentred() const { return centred_; }
    void setSpacings(int horizontal, int vertical);
    int horizontalSpacing() const { return horizontalSpacing_; }
    int verticalSpacing() const { return verticalSpacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items within `rect` (only measures unless `apply`) and answers the height used,
    // margins included.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int horizontalSpacing_;
    int verticalSpacing_;
    bool centred_ = false;
};

} // namespace velantis

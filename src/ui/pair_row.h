#pragma once

#include <QWidget>

class QBoxLayout;

namespace velantis {

// Two widgets side by side with equal widths; where the row is too narrow to give each its minimum
// width, the first over the second with equal heights instead (a form and its result on a small
// window). A scroll area's minimum width is that of its content, as it does not scroll sideways. The
// row itself asks only for the narrower arrangement's minimum width.
class PairRow final : public QWidget {
    Q_OBJECT
public:
    PairRow(QWidget* first, QWidget* second, int spacing, QWidget* parent = nullptr);

    bool isStacked() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    static int neededWidth(const QWidget* widget);

    QWidget* first_;
    QWidget* second_;
    QBoxLayout* layout_;
};

} // namespace velantis

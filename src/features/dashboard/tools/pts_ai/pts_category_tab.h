#pragma once

#include <QAbstractButton>

namespace velantis {

class LookTransition;

// One category tab of the catalogue: its glyph, label and tool count in a small pill. Selected, it
// is a gold gradient with white contents and a gold shadow; otherwise white with a light border and
// grey contents. A change of selection fades from one look to the other over 200 ms.
class PtsCategoryTab final : public QAbstractButton {
    Q_OBJECT
public:
    PtsCategoryTab(char16_t icon, const QString& label, int count, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    int count() const { return count_; }
    char16_t icon() const { return icon_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t icon_;
    int count_;
    bool selected_ = false;
    LookTransition* look_;
};

} // namespace velantis

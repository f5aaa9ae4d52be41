#pragma once

#include <QAbstractButton>

namespace velantis {

// A selectable card of the multi-angle tab: an optional number in a small square, a title with an
// optional tag chip or italic subtitle, and a description cut with an ellipsis after `descriptionLines`
// lines. The selected card is highlighted and carries a check icon. A click emits clicked(); whoever
// holds the choice calls setSelected().
class ChoiceCard final : public QAbstractButton {
    Q_OBJECT
public:
    struct Content {
        int number = 0; // 0: none
        QString title;
        QString tag;
        QString subtitle;
        QString description;
        int descriptionLines = 1;
    };

    explicit ChoiceCard(Content content, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    const Content& content() const { return content_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content content_;
    bool selected_ = false;
};

} // namespace velantis

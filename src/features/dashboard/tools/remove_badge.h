#pragma once

#include <QAbstractButton>

namespace velantis {

// A small red round "×" button that keeps itself in the upper right corner of its parent (a picture
// tile) and stays usable while the tile does not react.
class RemoveBadge final : public QAbstractButton {
    Q_OBJECT
public:
    explicit RemoveBadge(QWidget* tile);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
};

} // namespace velantis

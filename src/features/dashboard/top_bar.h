#pragma once

#include <QWidget>

class QLabel;

namespace velantis {

class BalanceChip;

// The bell of the top bar: a glyph with a red badge of the unread count when it is above 0.
class NotificationBell final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationBell(QWidget* parent);

    void setCount(int count);
    int count() const { return count_; }
    // The badge's rectangle in the bell's coordinates; empty while no badge shows.
    QRect badgeRect() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int count_ = 0;
};

// The white strip above the content: the support line at the left, then the bell and the balance
// chip at the right.
class TopBar final : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent);

    NotificationBell* bell() const { return bell_; }
    BalanceChip* balanceChip() const { return chip_; }
    QLabel* supportLine() const { return support_; }
    // The chat service's name, a blank and the phone number grouped 4, 3 and 3.
    static QString supportText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* support_;
    NotificationBell* bell_;
    BalanceChip* chip_;
};

} // namespace velantis

#pragma once

#include <QWidget>

namespace velantis {

// The balance on a light gold gradient: a coin glyph, the number followed by " xu" and, in the
// sidebar's form, an add glyph at the right end. A tap emits tapped() (both open the credit store).
class BalanceChip final : public QWidget {
    Q_OBJECT
public:
    enum class Form { Sidebar, TopBar };

    BalanceChip(Form form, QWidget* parent);

    void setBalance(int balance);
    int balance() const { return balance_; }
    QString text() const;

    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Form form_;
    int balance_ = 0;
};

} // namespace velantis

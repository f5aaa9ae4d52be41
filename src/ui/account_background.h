#pragma once

#include <QWidget>

namespace velantis {

// The warm, light backdrop of the account screens (sign-in, registration, account check, locked
// account): a soft vertical wash with two blurred gold circles. Holds whatever layout is set on it.
class AccountBackground final : public QWidget {
    Q_OBJECT
public:
    explicit AccountBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velantis

#pragma once

#include <QString>
#include <QWidget>

#include "features/credits/credit_store_services.h"

namespace velantis {

class PaymentScreenState;

// The bank-transfer page of one plan purchase: the VietQR code of the amount and a transfer code,
// a 15-minute countdown and a check for the transfer every 5 seconds. It pops itself with true
// after a confirmed transfer has been credited, and with false from its close button.
class PaymentScreen final : public QWidget {
    Q_OBJECT
public:
    PaymentScreen(QString planId, qint64 price, QString description,
                  CreditStoreServices services = CreditStoreServices::product(), QWidget* parent = nullptr);

    const QString planId;
    const qint64 price;
    const QString description;

    PaymentScreenState* state() const { return state_; }

private:
    PaymentScreenState* state_;
};

} // namespace velantis

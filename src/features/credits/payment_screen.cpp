/*
 * Constructs the payment page. state_ is declared after planId, price and description, so they are
 * set before PaymentScreenState's constructor reads them to build the page.
 */
#include "features/credits/payment_screen.h"

#include "features/credits/payment_screen_state.h"

namespace velantis {

PaymentScreen::PaymentScreen(QString planId_, qint64 price_, QString description_,
                             CreditStoreServices services, QWidget* parent)
    : QWidget(parent), planId(std::move(planId_)), price(price_), description(std::move(description_)),
      state_(new PaymentScreenState(this, std::move(services)))
{
    setObjectName(QStringLiteral("paymentScreen"));
}

} // namespace velantis

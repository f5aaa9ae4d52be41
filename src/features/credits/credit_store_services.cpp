#include "features/credits/credit_store_services.h"

#include "core/account/credit_service.h"
#include "core/app/sepay_service.h"

namespace velantis {

CreditStoreServices CreditStoreServices::product()
{
    return {
        [] { return CreditService::instance().getCredits(); },
        [] { return CreditService::instance().getMembership(); },
        [] { return CreditService::instance().getTransactions(); },
        [](QString planId, QString transferId) {
            return CreditService::instance().purchaseMonthlyPlan(std::move(planId), std::move(transferId));
        },
        [](qint64 price, QString code, QDateTime openedAt, QSet<QString> spent) {
            return SepayService::instance().checkPayment(price, std::move(code), std::move(openedAt),
                                                         std::move(spent));
        },
        [] { return CreditService::instance().uid(); },
    };
}

} // namespace velantis

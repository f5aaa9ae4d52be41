/*
 * Builds the production CreditStoreServices. Each lambda captures nothing and calls the
 * CreditService, SepayService or AuthClient singleton only when invoked, moving its by-value
 * arguments on.
 */
#include "features/credits/credit_store_services.h"

#include "core/account/credit_service.h"
#include "core/app/sepay_service.h"
#include "platform/auth_client.h"

namespace velantis {

CreditStoreServices CreditStoreServices::product()
{
    return {
        [] { return CreditService::instance().getCredits(); },
        [] { return CreditService::instance().readMembership(); },
        [] { return CreditService::instance().readTransactions(); },
        [](QString planId, QString transferId, QString uid) {
            return CreditService::instance().purchaseMonthlyPlan(std::move(planId), std::move(transferId),
                                                                 std::move(uid));
        },
        [](qint64 price, QString code, QDateTime openedAt, QSet<QString> spent) {
            return SepayService::instance().checkPayment(price, std::move(code), std::move(openedAt),
                                                         std::move(spent));
        },
        [] { return CreditService::instance().uid(); },
        [](QObject* context, std::function<void()> changed) {
            // `context` is the receiver, so Qt drops the connection when `context` is destroyed.
            // The returned handle lets a caller disconnect sooner.
            return QObject::connect(&AuthClient::instance(), &AuthClient::authStateChanged, context,
                                    std::move(changed));
        },
    };
}

} // namespace velantis

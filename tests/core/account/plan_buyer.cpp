// Another device of a user: a process of its own that signs in to the back end named by
// FIREBASE_AUTH_EMULATOR_HOST and FIRESTORE_EMULATOR_HOST and buys a monthly plan through the
// program's CreditService, as the payment page does once the transfer has arrived.
//
//   velantis_plan_buyer EMAIL PASSWORD PLAN_ID TRANSFER_ID
//
// Prints the purchase's outcome on standard output. Exit code: 0 applied, 1 any other outcome,
// 2 bad arguments, 3 the sign-in or the purchase failed (the reason on standard error).
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <exception>

#include "core/account/credit_service.h"
#include "net/network_implementation.h"
#include "platform/auth_client.h"
#include "platform/http_client.h"
#include "platform/memory_secret_store.h"
#include "platform/secret_store.h"

namespace {

using velantis::PlanPurchase;

const char* nameOf(PlanPurchase outcome)
{
    switch (outcome) {
    case PlanPurchase::Applied:
        return "Applied";
    case PlanPurchase::NotApplied:
        return "NotApplied";
    case PlanPurchase::TransferUsed:
        return "TransferUsed";
    case PlanPurchase::TransferUsedByAnother:
        return "TransferUsedByAnother";
    case PlanPurchase::AccountChanged:
        return "AccountChanged";
    case PlanPurchase::AccountChangedAfterCommit:
        return "AccountChangedAfterCommit";
    case PlanPurchase::NotConfirmed:
        return "NotConfirmed";
    }
    return "unknown";
}

QCoro::Task<void> buy(QStringList arguments)
{
    int code = 3;
    try {
        const velantis::AuthUser user =
            co_await velantis::AuthClient::instance().signInWithEmailAndPassword(arguments[1], arguments[2]);
        const PlanPurchase outcome = co_await velantis::CreditService::instance().purchaseMonthlyPlan(
            arguments[3], arguments[4], user.uid);
        std::printf("%s\n", nameOf(outcome));
        code = outcome == PlanPurchase::Applied ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    std::fflush(stdout);
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: velantis_plan_buyer EMAIL PASSWORD PLAN_ID TRANSFER_ID\n");
        return 2;
    }
    velantis::useBuiltInNetwork();
    velantis::MemorySecretStore secrets;
    velantis::SecretStore::setInstance(&secrets);
    velantis::HttpClient::instance().setAllowLoopbackHttp(true);
    QTimer::singleShot(0, &app, [arguments] { buy(arguments); });
    return app.exec();
}

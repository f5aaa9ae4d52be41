/*
 * Implements the shared credit service as a thin front. It builds its four parts, each handed the
 * service's one balance queue, and forwards every read, price lookup and operation to the part
 * that owns it. On each authentication change it first tells the configuration and then the
 * account about the user signed in now. A balance reaches listeners only through notifyCredits,
 * which stores it at once and emits creditsStream later from the event loop.
 */
#include "core/account/credit_service.h"

#include "core/account/credit_account.h"
#include "core/account/credit_common.h"
#include "core/account/credit_config.h"
#include "core/account/credit_operations.h"
#include "core/account/credit_vouchers.h"
#include "platform/auth_client.h"

namespace velantis {

CreditService& CreditService::instance()
{
    // Never destroyed: it lives until the process ends, past the application object.
    static CreditService* service = new CreditService;
    return *service;
}

// Members are built in declaration order: balanceQueue_ first, then config_ before account_, which
// takes *config_. The queue exists before any part stores a reference to it.
CreditService::CreditService()
    : config_(std::make_unique<CreditConfig>(*this)),
      account_(std::make_unique<CreditAccount>(*this, *config_, balanceQueue_)),
      operations_(std::make_unique<CreditOperations>(*this, *account_, balanceQueue_)),
      vouchers_(std::make_unique<CreditVouchers>(*this, *account_, balanceQueue_))
{
    // Called in the body, after every part exists, because it writes through account_ and config_.
    resetFields();
    // Streams of a user who has gone would poll on for nobody.
    connect(&AuthClient::instance(), &AuthClient::authStateChanged, this, [this] {
        // uid() is read when the signal arrives, so the account learns the new user's id, or
        // "anonymous" after a sign-out.
        config_->signInChanged();
        account_->accountChanged(uid());
    });
}

CreditService::~CreditService() = default;

void CreditService::resetFields()
{
    // Sets the kept balance to 0 directly rather than through notifyCredits, so nothing is emitted
    // on creditsStream.
    account_->keepCredits(0);
    account_->settled();
    isLocked = false;
    config_->resetFields();
}

void CreditService::resetForTest()
{
    // The listeners are stopped before the fields go back to their values at creation.
    stopConfigPolling();
    resetFields();
}

QString CreditService::uid() const
{
    const std::optional<AuthUser> user = AuthClient::instance().currentUser();
    // A user whose uid is empty counts as signed out, the same as no user.
    return user && !user->uid.isEmpty() ? user->uid : QString(credit::kAnonymous);
}

QString CreditService::userDocPath() const
{
    // For example, uid "abc" gives "users/abc"; when signed out, the path names the anonymous id.
    return QStringLiteral("users/") + uid();
}

int CreditService::cachedCredits() const
{
    return account_->cachedCredits();
}

void CreditService::notifyCredits(int balance)
{
    // The cached value changes synchronously, so cachedCredits() already answers the new balance
    // before any listener sees the signal.
    account_->keepCredits(balance);
    account_->settled();
    // Listeners get the value after the publishing call has returned.
    credit::onMainThread(this, [this, balance] { emit creditsStream(balance); });
}

QCoro::Task<int> CreditService::getCredits()
{
    return account_->getCredits();
}

QCoro::Task<int> CreditService::readCredits()
{
    return account_->readCredits();
}

QCoro::Task<bool> CreditService::checkLocked()
{
    return account_->checkLocked();
}

QCoro::Task<void> CreditService::initUser()
{
    return account_->initUser();
}

void CreditService::startConfigPolling()
{
    config_->startConfigPolling();
}

void CreditService::stopConfigPolling()
{
    config_->stopConfigPolling();
}

const QList<QPointer<DocumentSubscription>>& CreditService::configSubscriptions() const
{
    return config_->subscriptions();
}

qint64 CreditService::getVideoCost(const QString& resolution, qint64 durationSeconds) const
{
    return config_->getVideoCost(resolution, durationSeconds);
}

QCoro::Task<bool> CreditService::hasEnoughCredits(QString resolution)
{
    // getCredits answers 0 for a failed read, so a failed read gives false unless the price is 0
    // or less.
    const int balance = co_await getCredits();
    // The price of a base 8-second video at this resolution; for example, a balance of 100 against
    // a price of 120 gives false.
    co_return balance >= getVideoCost(resolution, 8);
}

qint64 CreditService::getWorkflowNodeCost(const QString& nodeTypeId) const
{
    return config_->getWorkflowNodeCost(nodeTypeId);
}

qint64 CreditService::getPtsToolCost(const QString& toolId) const
{
    return config_->getPtsToolCost(toolId);
}

std::optional<qint64> CreditService::parseInt(const QVariant& value)
{
    return CreditConfig::parseInt(value);
}

QList<QVariantMap> CreditService::builtInPlans()
{
    return CreditConfig::builtInPlans();
}

std::optional<PlanTerms> CreditService::planTerms(const QVariantMap& plan)
{
    return CreditConfig::planTerms(plan);
}

// ---- Credit operations ----------------------------------------------------------------------------

QCoro::Task<ChargeOutcome> CreditService::deductForVideo(QString resolution, int durationSeconds,
                                                         QString videoModelId, QString uid)
{
    // Each operation moves its by-value arguments into the part's coroutine and returns that
    // coroutine's task unchanged, so the outcome comes straight from CreditOperations.
    return operations_->deductForVideo(std::move(resolution), durationSeconds, std::move(videoModelId),
                                       std::move(uid));
}

QCoro::Task<ChargeOutcome> CreditService::deductForDance(int durationSeconds, QString resolution, QString uid)
{
    return operations_->deductForDance(durationSeconds, std::move(resolution), std::move(uid));
}

QCoro::Task<ChargeOutcome> CreditService::deductForExtract(QString imageModelId, QString uid)
{
    return operations_->deductForExtract(std::move(imageModelId), std::move(uid));
}

QCoro::Task<ChargeOutcome> CreditService::deductForMultiAngle(QString imageModelId, QString uid)
{
    return operations_->deductForMultiAngle(std::move(imageModelId), std::move(uid));
}

QCoro::Task<ChargeOutcome> CreditService::deductForBanner(QString imageModelId, QString uid)
{
    return operations_->deductForBanner(std::move(imageModelId), std::move(uid));
}

QCoro::Task<ChargeOutcome> CreditService::deductForFood(QString imageModelId, QString uid)
{
    return operations_->deductForFood(std::move(imageModelId), std::move(uid));
}

QCoro::Task<ChargeOutcome> CreditService::deductForPtsAi(QString toolId, QString toolName, QString uid)
{
    return operations_->deductForPtsAi(std::move(toolId), std::move(toolName), std::move(uid));
}

QCoro::Task<ChargeOutcome> CreditService::deductForWorkflowNode(QString nodeTypeId, QString nodeName,
                                                                QString uid)
{
    return operations_->deductForWorkflowNode(std::move(nodeTypeId), std::move(nodeName), std::move(uid));
}

QCoro::Task<HistoryRead> CreditService::readTransactions()
{
    return operations_->readTransactions();
}

QCoro::Task<QList<QVariantMap>> CreditService::getTransactions()
{
    return operations_->getTransactions();
}

QCoro::Task<MembershipRead> CreditService::readMembership()
{
    return operations_->readMembership();
}

QCoro::Task<std::optional<QVariantMap>> CreditService::getMembership()
{
    return operations_->getMembership();
}

QCoro::Task<PlanPurchase> CreditService::purchaseMonthlyPlan(QString planId, QString transferId, QString uid)
{
    // The uid given here, not uid() now, names the account credited; see purchaseMonthlyPlan's
    // contract in the header.
    return operations_->purchaseMonthlyPlan(std::move(planId), std::move(transferId), std::move(uid));
}

QCoro::Task<VoucherOutcome> CreditService::redeemVoucher(QString code)
{
    // The only call into CreditVouchers; the redemption takes its turn in the same balance queue
    // as the other changes.
    return vouchers_->redeemVoucher(std::move(code));
}

} // namespace velantis

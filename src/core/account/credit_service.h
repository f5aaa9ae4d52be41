#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "core/account/charge_outcome.h"
#include "core/account/credit_config.h"
#include "core/account/credit_reads.h"
#include "core/account/plan_purchase.h"
#include "core/account/voucher_outcome.h"
#include "core/serial_queue.h"

namespace velantis {

class CreditAccount;
class CreditConfig;
class CreditOperations;
class CreditVouchers;
class DocumentSubscription;

// The credit economy ("xu") of the signed-in user, one shared instance for the whole process.
//
// State: the last known balance (cachedCredits), the lock flag, every price, the monthly plans and
// the dashboard's tool list. The prices, plans and tool list follow the documents config/credit_costs,
// config/plans and config/features live, and the balance and lock flag follow users/{uid}, through
// the listeners initUser starts. Readers take the public fields as they are and never change them;
// only the authentication gate writes isLocked (setLocked). Credits are whole numbers: prices
// qint64, balances int (a stored balance outside int's range counts as malformed, and an operation
// whose result would leave that range writes nothing and fails).
//
// Publishing: notifyCredits is the one way a balance is published (creditsStream); configChanges
// fires after each applied configuration snapshot. Both are emitted from the event loop after the
// call that caused them has returned, never from inside it.
//
// Balance changes: every operation that writes a balance (the sign-up set-up, the deductions, the
// plan purchase, the voucher redemption, and the clearing of an expired membership) takes its turn
// in one in-process queue and reads the account afresh in its turn. The deductions, the plan
// purchase and the voucher redemption are each one document transaction: the account is read inside it and
// the new balance carries the version read as its precondition, so that a change made elsewhere in between
// (another device of the same user) re-runs it, within the document client's limits, instead of being
// overwritten. Each creates its history entry in the same commit, at an id drawn once per operation.
// A balance that could not be read is never taken for 0: such an operation writes nothing and
// fails. A commit whose answer is lost (time-out, connection dropped) may have been applied: the
// operation runs again with the same entry id, reading the entry first, and reports what that
// finds; when the back end stays out of reach it reports "not confirmed", and the next successful
// balance read of that account (getCredits, readCredits or the account's listener) publishes the
// balance found. What is owed so is dropped when another account signs in, or none.
//
// Failures: deductions answer Refused, the plan purchase NotApplied; redeemVoucher answers Refused and
// never throws; an unconfirmed change is ChargeOutcome::NotConfirmed, PlanPurchase::NotConfirmed or
// VoucherOutcome::NotConfirmed; getCredits answers 0 for a failed read. A malformed account document (a
// balance that is not a whole number; a whole-number real such as 150.0 counts as that integer) and a failed
// sign-up transaction reach the caller as AppException.
// Diagnostics go to the debug console. UI thread only.
//
// This is the front callers use; it delegates to its parts: CreditConfig (prices, plans, tool list
// and the listeners), CreditAccount (the account's set-up and reads), CreditOperations (the
// deductions, plan purchase, history and membership) and CreditVouchers (the voucher redemption).
class CreditService final : public QObject {
    Q_OBJECT
public:
    static CreditService& instance();
    ~CreditService() override;

    // ---- Account state and remote configuration --------------------------------------------------

    bool isLocked = false;
    qint64 signupBonus = 0;
    qint64 videoCost720p = 0;
    qint64 videoCost1080p = 0;
    qint64 extractCost = 0;
    qint64 multiAngleCost = 0;
    qint64 bannerCost = 0;
    qint64 foodCost = 0;
    qint64 danceCostPerSecond1080p = 20;
    qint64 danceCostPerSecond720p = 12;
    qint64 baseDurationSeconds = 8;
    qint64 extraSecondCost = 20;
    // Photo-workspace tool id → price; only ids a costs snapshot has set.
    QMap<QString, qint64> ptsToolCosts;
    qint64 wfRemoveBgCost = 0;
    qint64 wfExtractClothingCost = 0;
    qint64 wfAnalyzeCost = 0;
    qint64 wfFaceSwapCost = 0;
    qint64 wfAutoPoseCost = 0;
    qint64 wfTryonCost = 0;
    qint64 wfGenImageCost = 0;
    qint64 wfGenVideoCost = 0;
    qint64 wfEnhanceCost = 0;
    qint64 wfMultiAngleCost = 0;
    // PlanRecord maps: id, name, credits, bonusCredits, price, priceLabel, duration, description,
    // popular, bestValue. The built-in plans until a non-empty remote list arrives.
    QList<QVariantMap> plans;
    // FeatureEntry maps (id, enabled) in sidebar order; none until config/features gives a list.
    std::optional<QList<QVariantMap>> featureItems;

    // The last balance read or published.
    int cachedCredits() const;
    // The authentication gate mirrors the account's lock flag here.
    void setLocked(bool locked) { isLocked = locked; }

    // The signed-in user's id, or "anonymous".
    QString uid() const;
    // "users/" + uid().
    QString userDocPath() const;

    // Sets cachedCredits and publishes the balance on creditsStream.
    void notifyCredits(int balance);

    // The balance of the account document: 0 when nobody is signed in, the document or its credits
    // are missing, or the read fails. Kept in cachedCredits without being published. Throws when
    // credits is not a whole number. This and the other reads below answer for the account signed
    // in when they started: one that returns after a sign-out or a switch keeps and publishes
    // nothing (neither cachedCredits nor isLocked changes).
    QCoro::Task<int> getCredits();
    // The balance for an action about to be paid for, where a failed read must not pass for 0: it
    // throws TransportException (its message is the user's text, "Mất kết nối mạng - kiểm tra
    // internet" for a missing connection). 0 when nobody is signed in; kept as getCredits keeps it.
    QCoro::Task<int> readCredits();
    // The account's lock flag (a failed read counts as not locked), also kept in isLocked.
    QCoro::Task<bool> checkLocked();
    // After every sign-in: starts the listeners and, in one document transaction, sets up a new
    // account with the sign-up bonus (exactly once) or reads an existing one; then sets isLocked and
    // publishes the balance (0 for a locked account). Nothing without a signed-in user. Throws
    // AppException when the transaction fails, or when a new account's bonus cannot be known
    // because config/credit_costs could not be read; nothing is written then.
    QCoro::Task<void> initUser();

    // The listeners also stop when their user signs out (or another signs in); initUser starts them
    // for the next one.
    void startConfigPolling();
    void stopConfigPolling();
    // The live listeners: config/credit_costs, config/plans, config/features, then users/{uid}.
    const QList<QPointer<DocumentSubscription>>& configSubscriptions() const;

    // Prices from remote values saturate at the ends of qint64 instead of wrapping, so an extreme
    // price is one no balance covers.
    qint64 getVideoCost(const QString& resolution, qint64 durationSeconds = 8) const;
    QCoro::Task<bool> hasEnoughCredits(QString resolution);
    qint64 getWorkflowNodeCost(const QString& nodeTypeId) const;
    qint64 getPtsToolCost(const QString& toolId) const;

    // An integer as is, a real number truncated toward zero, a text holding a decimal integer; none
    // for anything else.
    static std::optional<qint64> parseInt(const QVariant& value);

    // ---- Credit operations -----------------------------------------------------------------------
    // A deduction answers Paid when the tool has been paid for (or, for a workflow node, costs
    // nothing), Refused when the account is locked, the balance does not cover the price, the
    // balance could not be read or the new balance could not be written, and NotConfirmed when the
    // back end could not be reached to learn whether the charge was written. `uid` names the user who
    // started the run (uid() when it started): the charge goes to that account only, and is refused
    // (nothing written) when that user is no longer the one signed in when the charge takes its
    // turn, so that a run that ends after a sign-out or a switch never charges another account. One
    // whose account leaves while it runs sends nothing more: Refused, or NotConfirmed when a commit
    // of it had been sent and its fate is open.

    QCoro::Task<ChargeOutcome> deductForVideo(QString resolution, int durationSeconds, QString videoModelId,
                                              QString uid);
    QCoro::Task<ChargeOutcome> deductForDance(int durationSeconds, QString resolution, QString uid);
    QCoro::Task<ChargeOutcome> deductForExtract(QString imageModelId, QString uid);
    QCoro::Task<ChargeOutcome> deductForMultiAngle(QString imageModelId, QString uid);
    QCoro::Task<ChargeOutcome> deductForBanner(QString imageModelId, QString uid);
    QCoro::Task<ChargeOutcome> deductForFood(QString imageModelId, QString uid);
    QCoro::Task<ChargeOutcome> deductForPtsAi(QString toolId, QString toolName, QString uid);
    QCoro::Task<ChargeOutcome> deductForWorkflowNode(QString nodeTypeId, QString nodeName, QString uid);

    // The 20 newest TransactionRecord maps, newest first; empty when signed out. A failed query is
    // `failed` (with no entries).
    QCoro::Task<HistoryRead> readTransactions();
    // readTransactions' entries: empty also on failure.
    QCoro::Task<QList<QVariantMap>> getTransactions();
    // MembershipInfo {plan, planName, expiryDate (UTC), daysLeft}, or none; a failed read of the
    // account is `failed`. The read takes no turn in the balance queue and holds up no charge. An
    // expired membership reads as none and is cleared in the account document, in a turn of the
    // queue, but only while the document is still the version read: when it was written in between
    // (a plan bought on another device), it is read and judged once more, and a second change leaves
    // it uncleared. Throws when membershipPlan is not text or membershipExpiry not a timestamp.
    QCoro::Task<MembershipRead> readMembership();
    // readMembership's membership: none also for a failed read.
    QCoro::Task<std::optional<QVariantMap>> getMembership();
    // Paid by the bank transfer `transferId`: adds the plan's credits and bonus credits, starts a
    // new membership period from now and creates bank_transactions/{transferId} {uid, plan}, all in
    // one transaction, unless that marker exists (TransferUsed: the transfer paid another purchase of
    // this account, here or on another device, also one that commits first; TransferUsedByAnother:
    // the marker names another account, or reading it is refused). NotApplied for an unknown plan, an
    // unusable transfer id, or when the account cannot be read or written; throws for a malformed
    // plan (credits, bonusCredits or duration not an integer, or one of them or price negative).
    // NotConfirmed when the back end could not be reached to learn whether it was written.
    // `uid` is the account the payment was made for (uid() when its page opened): only that account
    // is credited, and nothing is sent for it once it is no longer the one signed in. Then the answer
    // is AccountChanged (nothing written, the transfer unmarked) when that happened before the
    // purchase sent its commit, AccountChangedAfterCommit (perhaps written) once a commit had been
    // sent without being answered OK; only a commit answered OK makes it Applied.
    QCoro::Task<PlanPurchase> purchaseMonthlyPlan(QString planId, QString transferId, QString uid);
    // Never throws; a refusal or a failure carries the message for the user. The voucher, the account
    // and the user's marker are read and written in one transaction: a voucher is credited at most
    // once per user and never used beyond maxUses, also against other devices and users.
    QCoro::Task<VoucherOutcome> redeemVoucher(QString code);

    // The three plans offered until config/plans gives a list.
    static QList<QVariantMap> builtInPlans();
    // The one test of a plan's shape (CreditConfig::planTerms): none for a plan that is never
    // offered and whose purchase fails.
    static std::optional<PlanTerms> planTerms(const QVariantMap& plan);

    // Stops the listeners and puts every field back to its value at creation.
    void resetForTest();

signals:
    // One value per notifyCredits; nothing is replayed to a new listener (read cachedCredits()).
    void creditsStream(int balance);
    void configChanges();

private:
    CreditService();
    void resetFields();

    // Shared by every operation that writes a balance; declared before the parts that use it.
    SerialQueue balanceQueue_;
    std::unique_ptr<CreditConfig> config_;
    std::unique_ptr<CreditAccount> account_;
    std::unique_ptr<CreditOperations> operations_;
    std::unique_ptr<CreditVouchers> vouchers_;
};

} // namespace velantis

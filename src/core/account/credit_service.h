#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "core/serial_queue.h"
#include "platform/document_path.h"

namespace velantis {

class DocumentSubscription;
class DocumentTransaction;
struct DocumentSnapshot;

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
// in one in-process queue and reads the account afresh in its turn, so that changes never overwrite
// each other. A balance that could not be read is never taken for 0 by them: such an operation
// writes nothing and fails. A failed balance write is a failure (no history entry, nothing
// published); a history entry that cannot be appended after a good write is only a diagnostic line.
//
// Failures: deductions and the plan purchase answer false; redeemVoucher answers a message and
// never throws; getCredits answers 0 for a failed read. A malformed account document (a balance that
// is not an integer) and a failed sign-up transaction reach the caller as AppException.
// Diagnostics go to the debug console. UI thread only.
class CreditService final : public QObject {
    Q_OBJECT
public:
    static CreditService& instance();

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
    int cachedCredits() const { return cachedCredits_; }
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
    // credits is not an integer.
    QCoro::Task<int> getCredits();
    // The account's lock flag (a failed read counts as not locked), also kept in isLocked.
    QCoro::Task<bool> checkLocked();
    // After every sign-in: starts the listeners and, in one document transaction, sets up a new
    // account with the sign-up bonus (exactly once) or reads an existing one; then sets isLocked and
    // publishes the balance (0 for a locked account). Nothing without a signed-in user. Throws
    // AppException when the transaction fails, or when a new account's bonus cannot be known
    // because config/credit_costs could not be read; nothing is written then.
    QCoro::Task<void> initUser();

    void startConfigPolling();
    void stopConfigPolling();
    // The live listeners: config/credit_costs, config/plans, config/features, then users/{uid}.
    const QList<QPointer<DocumentSubscription>>& configSubscriptions() const { return configSubscriptions_; }

    qint64 getVideoCost(const QString& resolution, qint64 durationSeconds = 8) const;
    QCoro::Task<bool> hasEnoughCredits(QString resolution);
    qint64 getWorkflowNodeCost(const QString& nodeTypeId) const;
    qint64 getPtsToolCost(const QString& toolId) const;

    // An integer as is, a real number truncated toward zero, a text holding a decimal integer; none
    // for anything else.
    static std::optional<qint64> parseInt(const QVariant& value);

    // ---- Credit operations -----------------------------------------------------------------------
    // A deduction answers true when the tool has been paid for (or, for a workflow node, costs
    // nothing) and false when the account is locked, the balance does not cover the price, the
    // balance could not be read or the new balance could not be written.

    QCoro::Task<bool> deductForVideo(QString resolution, int durationSeconds, QString videoModelId);
    QCoro::Task<bool> deductForDance(int durationSeconds, QString resolution);
    QCoro::Task<bool> deductForExtract(QString imageModelId);
    QCoro::Task<bool> deductForMultiAngle(QString imageModelId);
    QCoro::Task<bool> deductForBanner(QString imageModelId);
    QCoro::Task<bool> deductForFood(QString imageModelId);
    QCoro::Task<bool> deductForPtsAi(QString toolId, QString toolName);
    QCoro::Task<bool> deductForWorkflowNode(QString nodeTypeId, QString nodeName);

    // Appends a TransactionRecord {type, amount, description, createdAt: now}; true when written.
    QCoro::Task<bool> addTransaction(QString type, qint64 amount, QString description);
    // The 20 newest TransactionRecord maps, newest first; empty when signed out or on failure.
    QCoro::Task<QList<QVariantMap>> getTransactions();
    // MembershipInfo {plan, planName, expiryDate (UTC), daysLeft}, or none (also for a failed read).
    // An expired membership is cleared in the account document and reads as none. Throws when
    // membershipPlan is not text or membershipExpiry not a timestamp.
    QCoro::Task<std::optional<QVariantMap>> getMembership();
    // Adds the plan's credits and bonus credits and starts a new membership period from now. False
    // for an unknown plan or when the balance cannot be read or written; throws for a plan whose
    // credits, bonusCredits or duration is not an integer.
    QCoro::Task<bool> purchaseMonthlyPlan(QString planId);
    // None on success, else the message for the user. Never throws.
    QCoro::Task<std::optional<QString>> redeemVoucher(QString code);

    // The three plans offered until config/plans gives a list.
    static QList<QVariantMap> builtInPlans();

    // Stops the listeners and puts every field back to its value at creation.
    void resetForTest();

signals:
    // One value per notifyCredits; nothing is replayed to a new listener (read cachedCredits()).
    void creditsStream(int balance);
    void configChanges();

private:
    // One read of the account document: the lock flag and the balance together.
    struct AccountRead {
        bool ok = false; // the read succeeded (a missing document is a successful read)
        bool locked = false;
        qint64 balance = 0; // credits, 0 when absent or null
    };
    // What one deduction charges and records.
    struct Charge {
        qint64 price = 0;
        QString type;
        QString description;
        bool freeIsPaid = false; // a price of 0 or less succeeds without any write (workflow nodes)
        std::function<QString(qint64 newBalance)> diagnostic; // the line after the charge, if any
    };
    enum class SignUpOutcome { Locked, Existing, New };
    struct SignUp {
        SignUpOutcome outcome = SignUpOutcome::Existing;
        int balance = 0;
    };

    CreditService();
    void resetFields();
    // users/{uid} as one path segment per id.
    DocumentPath userDoc() const;

    // Value kinds as the document database decodes them.
    static bool isInteger(const QVariant& value);
    static bool isTrue(const QVariant& value);
    // A balance the published type can hold.
    static bool fitsBalance(qint64 value);
    // The account document's credits: 0 when absent or null; throws when not an integer.
    static int balanceOf(const QVariantMap& fields);

    // Applies a document's fields as the rules of each listener say; false when the snapshot was
    // ignored or its handling stopped, so that no change event is due.
    bool applyCosts(const QVariantMap& fields);
    bool applyPlans(const QVariantMap& fields);
    bool applyFeatures(const QVariantMap& fields);
    void onCostsSnapshot(const DocumentSnapshot& snapshot);
    void onPlansSnapshot(const DocumentSnapshot& snapshot);
    void onFeaturesSnapshot(const DocumentSnapshot& snapshot);
    void onUserSnapshot(const DocumentSnapshot& snapshot);
    void watch(const DocumentPath& path, const QString& name,
               void (CreditService::*handler)(const DocumentSnapshot&));
    void publishConfigChange(const QString& diagnostic);
    // When no costs snapshot has been applied yet: reads config/credit_costs once and applies it.
    // False when the read failed, so the sign-up bonus is unknown.
    QCoro::Task<bool> ensureCostsKnown();
    // The sign-up transaction's body: reads the account and sets up a new one.
    QCoro::Task<void> signUpBody(DocumentTransaction& transaction, DocumentPath path, bool costsKnown,
                                 std::shared_ptr<SignUp> result);

    // Reads users/{uid} for an operation that may write a balance. Sets isLocked and cachedCredits
    // (unpublished) as checkLocked and getCredits do. Throws when credits is not an integer.
    QCoro::Task<AccountRead> readAccount();
    QCoro::Task<bool> deduct(Charge charge);
    // The credit part of a voucher redemption, in its turn; none on success.
    QCoro::Task<std::optional<QString>> redeemFound(QVariantMap voucher, QString code);

    int cachedCredits_ = 0;
    QList<QPointer<DocumentSubscription>> configSubscriptions_;
    bool costsApplied_ = false;
    SerialQueue balanceQueue_;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "platform/document_path.h"

namespace velantis {

class CreditService;
class DocumentSubscription;
struct DocumentSnapshot;

// What a well-formed plan offers, read as CreditConfig::planTerms reads it.
struct PlanTerms {
    qint64 credits = 0;
    qint64 bonusCredits = 0;
    qint64 price = 0;
    qint64 durationDays = 0;
};

// The prices, plans and tool list of CreditService, and the listeners that keep them and the account
// state current.
//
// It writes the price fields, plans and featureItems of the CreditService it serves (their one
// writer besides resetFields), and follows config/credit_costs, config/plans and config/features,
// then users/{uid}, while started. A negative value is never a price, length or bonus: such a key
// leaves its field as it was. An applied configuration snapshot is announced on the service's
// configChanges, a changed balance of the user document through its notifyCredits; both from the
// event loop after the snapshot's handler has returned. Listener errors are only diagnostics. The
// listeners live from a start until the next start or stop, or until their user signs out.
// UI thread only; lives as long as its service.
class CreditConfig final {
public:
    explicit CreditConfig(CreditService& service);
    CreditConfig(const CreditConfig&) = delete;
    CreditConfig& operator=(const CreditConfig&) = delete;

    // Every price, plan and the tool list back to their values at creation; no costs applied yet.
    void resetFields();

    void startConfigPolling();
    void stopConfigPolling();
    // After a change of the sign-in state: the listeners stop when the user they were started for
    // is no longer the one signed in (a sign-out, a switch); the next initUser starts them again.
    void signInChanged();
    const QList<QPointer<DocumentSubscription>>& subscriptions() const { return subscriptions_; }

    // When no costs snapshot has been applied yet: reads config/credit_costs once and applies it.
    // False when the read failed, so the sign-up bonus is unknown.
    QCoro::Task<bool> ensureCostsKnown();

    qint64 getVideoCost(const QString& resolution, qint64 durationSeconds) const;
    qint64 getWorkflowNodeCost(const QString& nodeTypeId) const;
    qint64 getPtsToolCost(const QString& toolId) const;

    static std::optional<qint64> parseInt(const QVariant& value);
    // A price, length or bonus of the costs document: parseInt of a value that is not negative
    // (a real is tested before it is truncated); none otherwise.
    static std::optional<qint64> priceOf(const QVariant& value);
    static QList<QVariantMap> builtInPlans();
    // The one test of a plan's shape, used by the store and by the purchase alike: a non-empty text
    // id, a text priceLabel, and whole, non-negative credits, price and duration (a real without
    // fraction counts as that integer), with bonusCredits absent, null or of the same kind. None:
    // the plan is malformed, never offered, and buying it fails.
    static std::optional<PlanTerms> planTerms(const QVariantMap& plan);

private:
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
               void (CreditConfig::*handler)(const DocumentSnapshot&));
    void publishConfigChange(const QString& diagnostic);

    CreditService& service_;
    QList<QPointer<DocumentSubscription>> subscriptions_;
    QString listenersUid_; // the uid the listeners were started for
    bool costsApplied_ = false;
};

} // namespace velantis

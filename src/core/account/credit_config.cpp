/*
 * Keeps the prices, plans and feature list held in CreditService fields current from three
 * configuration documents, and keeps the lock flag and balance current from the signed-in user's
 * document. Each listener hands its snapshot to an apply step. The apply step parses the fields
 * leniently, skips unusable values and writes straight into the service, then queues a change
 * event for the event loop. resetFields restores the defaults and clears costsApplied_, which
 * ensureCostsKnown checks to decide whether a one-off read of the costs document is needed. The
 * cost lookups read the service's fields at call time, so they follow the latest applied snapshot.
 */
#include "core/account/credit_config.h"

#include <cmath>

#include "core/account/credit_common.h"
#include "core/account/credit_service.h"
#include "core/account/firestore_service.h"
#include "platform/document_client.h"
#include "platform/document_subscription.h"
#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

using credit::isInteger;
using credit::printLine;

// The eleven keys read with parseInt, in their order, and the field each one sets.
struct CostKey {
    const char* key;
    // Member pointer into CreditService, so resetFields and applyCosts walk one table instead of
    // naming each field.
    qint64 CreditService::*field;
};
// A key missing from a snapshot, or holding a negative or unparsable value, leaves its field as it
// was, so a field keeps its reset default until a document supplies a usable value.
const CostKey kLenientCostKeys[] = {
    {"signupBonus", &CreditService::signupBonus},
    {"videoCost720p", &CreditService::videoCost720p},
    {"videoCost1080p", &CreditService::videoCost1080p},
    {"extractCost", &CreditService::extractCost},
    {"multiAngleCost", &CreditService::multiAngleCost},
    {"bannerCost", &CreditService::bannerCost},
    {"foodCost", &CreditService::foodCost},
    {"danceCostPerSecond1080p", &CreditService::danceCostPerSecond1080p},
    {"danceCostPerSecond720p", &CreditService::danceCostPerSecond720p},
    {"baseDurationSeconds", &CreditService::baseDurationSeconds},
    {"extraSecondCost", &CreditService::extraSecondCost},
};

// Tool ids whose costs are read from keys with the pts_ prefix; a tool not listed here never gets
// a remote cost, and getPtsToolCost gives 0 for it.
const char* const kPtsToolIds[] = {"remove_bg",       "color_grade", "relight", "face_enhance",
                                   "style_transfer",  "outpaint",    "inpaint", "text_to_image",
                                   "sketch_to_photo", "costume_ai"};

// The workflow node types, in the order of their keys in config/credit_costs.
struct WorkflowCost {
    const char* nodeTypeId;
    const char* key;
    qint64 CreditService::*field;
};
// nodeTypeId is what callers pass to getWorkflowNodeCost, key is the field in the costs document;
// a node type not in this table costs 0.
const WorkflowCost kWorkflowCosts[] = {
    {"remove_bg", "wfRemoveBgCost", &CreditService::wfRemoveBgCost},
    {"extract_clothing", "wfExtractClothingCost", &CreditService::wfExtractClothingCost},
    {"analyze_clothing", "wfAnalyzeCost", &CreditService::wfAnalyzeCost},
    {"face_swap", "wfFaceSwapCost", &CreditService::wfFaceSwapCost},
    {"auto_pose", "wfAutoPoseCost", &CreditService::wfAutoPoseCost},
    {"tryon", "wfTryonCost", &CreditService::wfTryonCost},
    {"gen_image", "wfGenImageCost", &CreditService::wfGenImageCost},
    {"gen_video", "wfGenVideoCost", &CreditService::wfGenVideoCost},
    {"enhance", "wfEnhanceCost", &CreditService::wfEnhanceCost},
    {"multi_angle", "wfMultiAngleCost", &CreditService::wfMultiAngleCost},
};

// Every element as a map with text keys; none when an element is not a map.
std::optional<QList<QVariantMap>> mapsOf(const QVariantList& list)
{
    QList<QVariantMap> maps;
    maps.reserve(list.size());
    for (const QVariant& element : list) {
        // One non-map element rejects the whole list rather than being dropped; an empty list
        // gives an empty result, not none.
        if (element.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        maps.append(element.toMap());
    }
    return maps;
}

// Builds one built-in plan record in the shape planTerms accepts; the duration is fixed at 30, and
// flag, when given, becomes an extra key set to true.
QVariantMap plan(const char* id, const char* name, qint64 credits, qint64 bonus, qint64 price,
                 const char* priceLabel, const char* description, const char* flag)
{
    QVariantMap record{
        {QStringLiteral("id"), QString::fromUtf8(id)},
        {QStringLiteral("name"), QString::fromUtf8(name)},
        {QStringLiteral("credits"), qlonglong(credits)},
        {QStringLiteral("bonusCredits"), qlonglong(bonus)},
        {QStringLiteral("price"), qlonglong(price)},
        {QStringLiteral("priceLabel"), QString::fromUtf8(priceLabel)},
        {QStringLiteral("duration"), qlonglong(30)},
        {QStringLiteral("description"), QString::fromUtf8(description)},
    };
    if (flag)
        record.insert(QString::fromUtf8(flag), true);
    return record;
}

} // namespace

CreditConfig::CreditConfig(CreditService& service) : service_(service)
{
}

QList<QVariantMap> CreditConfig::builtInPlans()
{
    // All three pass planTerms, the second for example as credits 5000, bonusCredits 399, price
    // 349000 and duration 30.
    return {
        plan("plan_3000", "Gói 3.000 xu", 3000, 0, 199000, "199.000₫", "3.000 xu / tháng", nullptr),
        plan("plan_5000", "Gói 5.000 xu", 5000, 399, 349000, "349.000₫", "5.000 xu / tháng", "popular"),
        plan("plan_7000", "Gói 7.000 xu", 7000, 699, 499000, "499.000₫", "7.000 xu / tháng", "bestValue"),
    };
}

void CreditConfig::resetFields()
{
    // All eleven fields are zeroed first; the four lines below then give the dance rates and the
    // video length rule their non-zero defaults.
    for (const CostKey& cost : kLenientCostKeys)
        service_.*cost.field = 0;
    service_.danceCostPerSecond1080p = 20;
    service_.danceCostPerSecond720p = 12;
    service_.baseDurationSeconds = 8;
    service_.extraSecondCost = 20;
    // Cleared because applyCosts only inserts tool costs: without this, a tool priced by an
    // earlier document would keep that price.
    service_.ptsToolCosts.clear();
    for (const WorkflowCost& cost : kWorkflowCosts)
        service_.*cost.field = 0;
    service_.plans = builtInPlans();
    service_.featureItems.reset();
    // Makes the next ensureCostsKnown read the costs document again.
    costsApplied_ = false;
}

std::optional<PlanTerms> CreditConfig::planTerms(const QVariantMap& plan)
{
    const QVariant id = plan.value(QStringLiteral("id"));
    if (id.typeId() != QMetaType::QString || id.toString().isEmpty() ||
        plan.value(QStringLiteral("priceLabel")).typeId() != QMetaType::QString)
        return std::nullopt;
    // A negative amount would take credits away, or have the shop pay the buyer.
    const auto amount = [&plan](const char* key) -> std::optional<qint64> {
        const std::optional<qint64> value = credit::wholeNumber(plan.value(QLatin1String(key)));
        return value && *value >= 0 ? value : std::nullopt;
    };
    const std::optional<qint64> credits = amount("credits");
    const std::optional<qint64> price = amount("price");
    const std::optional<qint64> duration = amount("duration");
    // Only bonusCredits may be missing or null, counting as 0; when present it must pass the same
    // test as the others. Example: credits 5000.0 gives 5000, while 5000.5, -1 or the text "5000"
    // give none.
    const bool noBonus = credit::isAbsent(plan.value(QStringLiteral("bonusCredits")));
    const std::optional<qint64> bonus = noBonus ? std::optional<qint64>(0) : amount("bonusCredits");
    if (!credits || !price || !duration || !bonus)
        return std::nullopt;
    return PlanTerms{*credits, *bonus, *price, *duration};
}

std::optional<qint64> CreditConfig::priceOf(const QVariant& value)
{
    // The sign first: truncating -0.5 to 0 would make a tool free. A negative price, length or
    // bonus would credit the user or undercut every charge.
    if ((isInteger(value) && value.toLongLong() < 0) ||
        (value.typeId() == QMetaType::Double && !(value.toDouble() >= 0)))
        return std::nullopt;
    // Text reaches parseInt too: " 15 " gives 15, and "-15", which the sign test above does not
    // see, is refused by the test below.
    const std::optional<qint64> parsed = parseInt(value);
    return parsed && *parsed >= 0 ? parsed : std::nullopt;
}

std::optional<qint64> CreditConfig::parseInt(const QVariant& value)
{
    if (isInteger(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double) {
        // Truncates toward zero: 3.9 gives 3, -3.9 gives -3; NaN fails the range test below.
        const double real = std::trunc(value.toDouble());
        // Outside this range (and NaN) there is no integer to give.
        if (!(real >= -9.2e18 && real <= 9.2e18))
            return std::nullopt;
        return qint64(real);
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // Base ten after trimming whitespace; text with a fraction or trailing characters fails
        // and gives none.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

qint64 CreditConfig::getVideoCost(const QString& resolution, qint64 durationSeconds) const
{
    // Any resolution other than the exact text 1080p is priced at the 720p base.
    const qint64 base =
        resolution == QLatin1String("1080p") ? service_.videoCost1080p : service_.videoCost720p;
    // Remote values may be extreme: an unaffordable price saturates instead of wrapping around.
    const qint64 extra = credit::saturatedSub(durationSeconds, service_.baseDurationSeconds);
    if (extra < 0)
        return base;
    // Seconds beyond the base length are capped at 99. With baseDurationSeconds 8 and
    // extraSecondCost 20: 12 seconds gives base plus 80, 5 seconds gives base, and 200 seconds
    // gives base plus 1980.
    return credit::saturatedAdd(base,
                                credit::saturatedMul(std::min<qint64>(extra, 99), service_.extraSecondCost));
}

qint64 CreditConfig::getWorkflowNodeCost(const QString& nodeTypeId) const
{
    // Linear scan of the ten-entry table; an unknown node type costs 0, which
    // deductForWorkflowNode treats as free.
    for (const WorkflowCost& cost : kWorkflowCosts) {
        if (nodeTypeId == QLatin1String(cost.nodeTypeId))
            return service_.*cost.field;
    }
    return 0;
}

qint64 CreditConfig::getPtsToolCost(const QString& toolId) const
{
    // A tool that no costs snapshot has priced costs 0.
    return service_.ptsToolCosts.value(toolId, 0);
}

// ---- Listeners ----------------------------------------------------------------------------------

void CreditConfig::startConfigPolling()
{
    // Stopping first keeps a repeated start from leaving two sets of listeners on the same
    // documents.
    stopConfigPolling();
    watch(DocumentPath("config/credit_costs"), QStringLiteral("credit_costs"),
          &CreditConfig::onCostsSnapshot);
    watch(DocumentPath("config/plans"), QStringLiteral("plans"), &CreditConfig::onPlansSnapshot);
    watch(DocumentPath("config/features"), QStringLiteral("features"), &CreditConfig::onFeaturesSnapshot);
    const QString user = service_.uid();
    // Signed out, only the three configuration documents are followed.
    if (credit::signedIn(user))
        watch(credit::userDocument(user), QStringLiteral("user doc"), &CreditConfig::onUserSnapshot);
    // Recorded even when signed out, so signInChanged stops these listeners once someone signs in
    // and the uid differs.
    listenersUid_ = user;
}

void CreditConfig::stopConfigPolling()
{
    // QPointer gives null for a subscription already destroyed, and deleting null does nothing.
    for (const QPointer<DocumentSubscription>& subscription : std::as_const(subscriptions_))
        delete subscription.data();
    subscriptions_.clear();
    listenersUid_.clear();
}

void CreditConfig::signInChanged()
{
    // With nothing running there is nothing to stop; the same user signing in again keeps the
    // listeners.
    if (!subscriptions_.isEmpty() && service_.uid() != listenersUid_)
        stopConfigPolling();
}

void CreditConfig::watch(const DocumentPath& path, const QString& name,
                         void (CreditConfig::*handler)(const DocumentSnapshot&))
{
    // The service owns the subscriptions and is their context: this part lives exactly as long.
    DocumentSubscription* subscription = DocumentClient::instance().watchDocument(path, &service_);
    QObject::connect(subscription, &DocumentSubscription::snapshot, &service_,
                     [this, handler](const DocumentSnapshot& s) {
                         // A snapshot of a missing document reaches no handler, so a deleted
                         // document leaves the last applied values in place.
                         if (s.exists)
                             (this->*handler)(s);
                     });
    const QString prefix = QStringLiteral("CreditService: ") + name + QStringLiteral(" stream error: ");
    // Errors only print; the subscription is neither removed nor restarted here.
    QObject::connect(subscription, &DocumentSubscription::error, &service_,
                     [prefix](const QString& message) { printLine(prefix + message); });
    subscriptions_.append(subscription);
}

void CreditConfig::publishConfigChange(const QString& diagnostic)
{
    CreditService* service = &service_;
    // Deferred so that the change event and its line come after the snapshot handler returns; an
    // empty diagnostic, as ensureCostsKnown passes, prints nothing.
    credit::onMainThread(service, [service, diagnostic] {
        emit service->configChanges();
        if (!diagnostic.isEmpty())
            printLine(diagnostic);
    });
}

QCoro::Task<bool> CreditConfig::ensureCostsKnown()
{
    // costsApplied_ is set by applyCosts, whether a snapshot or an earlier call ran it, and
    // cleared only by resetFields.
    if (costsApplied_)
        co_return true;
    const FirestoreService::DocumentRead read =
        co_await FirestoreService::instance().readDocument(DocumentPath("config/credit_costs"));
    if (!read.ok)
        co_return false;
    // A snapshot that arrived meanwhile is at least as recent as this read.
    if (read.fields && !costsApplied_ && applyCosts(*read.fields))
        publishConfigChange(QString());
    // A missing document is not a failure: the call gives true with the reset values kept and
    // costsApplied_ still false.
    co_return true;
}

bool CreditConfig::applyCosts(const QVariantMap& fields)
{
    for (const CostKey& cost : kLenientCostKeys) {
        if (const std::optional<qint64> value = priceOf(fields.value(QLatin1String(cost.key))))
            service_.*cost.field = *value;
    }
    printLine(QStringLiteral("CreditService: baseDurationSeconds=") +
              QString::number(service_.baseDurationSeconds) + QStringLiteral(", extraSecondCost=") +
              QString::number(service_.extraSecondCost));
    // Only values that pass isInteger and are not negative are taken; priceOf's leniency for reals
    // and text does not apply to tool costs.
    for (const char* toolId : kPtsToolIds) {
        const QVariant value = fields.value(QStringLiteral("pts_") + QLatin1String(toolId));
        if (isInteger(value) && value.toLongLong() >= 0)
            service_.ptsToolCosts.insert(QLatin1String(toolId), value.toLongLong());
    }
    // Set before the workflow loop, so a snapshot whose workflow part stops still counts as
    // applied for ensureCostsKnown, with the keys above already written.
    costsApplied_ = true;
    for (const WorkflowCost& cost : kWorkflowCosts) {
        const QVariant value = fields.value(QLatin1String(cost.key));
        // An absent or null key skips only itself; the loop goes on.
        if (credit::isAbsent(value))
            continue;
        // A number is read as every price is; a value of another kind (text, a truth value) stops
        // the reading here, the later workflow prices keeping their old values.
        if (!isInteger(value) && value.typeId() != QMetaType::Double)
            return false;
        if (const std::optional<qint64> price = priceOf(value))
            service_.*cost.field = *price;
    }
    return true;
}

bool CreditConfig::applyPlans(const QVariantMap& fields)
{
    const QVariant list = fields.value(QStringLiteral("plans"));
    // A missing or non-list plans field leaves the current plans untouched.
    if (list.typeId() != QMetaType::QVariantList)
        return false;
    std::optional<QList<QVariantMap>> remote = mapsOf(list.toList());
    // An empty list is refused too, so the service never ends up with no plans; single plans are
    // not checked here, since planTerms does that when they are offered or bought.
    if (!remote || remote->isEmpty())
        return false;
    service_.plans = std::move(*remote);
    return true;
}

bool CreditConfig::applyFeatures(const QVariantMap& fields)
{
    const QVariant list = fields.value(QStringLiteral("items"));
    if (list.typeId() != QMetaType::QVariantList)
        return false;
    std::optional<QList<QVariantMap>> items = mapsOf(list.toList());
    // Unlike plans, an empty items list is accepted and replaces the feature list.
    if (!items)
        return false;
    service_.featureItems = std::move(*items);
    return true;
}

void CreditConfig::onCostsSnapshot(const DocumentSnapshot& snapshot)
{
    if (applyCosts(snapshot.fields))
        publishConfigChange(QStringLiteral("CreditService: Remote costs updated (realtime)"));
}

void CreditConfig::onPlansSnapshot(const DocumentSnapshot& snapshot)
{
    if (applyPlans(snapshot.fields))
        publishConfigChange(QStringLiteral("CreditService: Remote plans updated (realtime)"));
}

void CreditConfig::onFeaturesSnapshot(const DocumentSnapshot& snapshot)
{
    if (applyFeatures(snapshot.fields))
        publishConfigChange(QStringLiteral("CreditService: Feature order updated (realtime)"));
}

void CreditConfig::onUserSnapshot(const DocumentSnapshot& snapshot)
{
    // The lock flag is written at once, before the queued balance update runs.
    service_.isLocked = credit::isTrue(snapshot.fields.value(QStringLiteral("locked")));
    const std::optional<qint64> parsed = parseInt(snapshot.fields.value(QStringLiteral("credits")));
    // A balance the published type cannot hold counts as unreadable.
    const int balance = parsed && credit::fitsBalance(*parsed) ? int(*parsed) : service_.cachedCredits();
    CreditService* service = &service_;
    // The queued task compares with the cached balance at the time it runs. An unreadable value
    // fell back to the cache and so changes nothing, and an equal value neither notifies nor
    // prints.
    credit::onMainThread(service, [service, balance] {
        const int before = service->cachedCredits();
        if (balance == before)
            return;
        service->notifyCredits(balance);
        printLine(QStringLiteral("CreditService: Credits synced from Firestore: ") +
                  QString::number(balance) + QStringLiteral(" (was ") + QString::number(before) +
                  QLatin1Char(')'));
    });
}

} // namespace velantis

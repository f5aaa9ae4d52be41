// CreditService: the shared instance, its prices, plans and tool list, and the realtime listeners
// that keep them and the account state current.
#include "core/account/credit_service.h"

#include <QDebug>
#include <QMetaObject>

#include <cmath>
#include <limits>

#include "platform/auth_client.h"
#include "platform/document_client.h"
#include "platform/document_subscription.h"
#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

// This is the uid used when no one is signed in. startConfigPolling compares against it to skip
// the user document listener.
const QString kAnonymous = QStringLiteral("anonymous");

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

// Runs the task from the UI thread's event loop, after the current callback has returned.
void onMainThread(QObject* context, std::function<void()> task)
{
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

// The eleven keys read with parseInt, in their order, and the field each one sets.
struct CostKey {
    const char* key;
    // A pointer to member, so one table drives zeroing in resetFields, parsing in applyCosts and
    // lookups.
    qint64 CreditService::*field;
};
// Each of these keys goes through parseInt, so 100.0 and " 100 " are accepted as 100. resetFields
// zeroes all of them and then gives four of them nonzero defaults.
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

// Each id is read from the key "pts_" plus the id, for example "pts_relight". Only values that
// isInteger accepts are used.
const char* const kPtsToolIds[] = {"remove_bg",       "color_grade", "relight", "face_enhance",
                                   "style_transfer",  "outpaint",    "inpaint", "text_to_image",
                                   "sketch_to_photo", "costume_ai"};

// The workflow node types, in the order of their keys in config/credit_costs.
struct WorkflowCost {
    const char* nodeTypeId;
    const char* key;
    qint64 CreditService::*field;
};
// Node type ids and keys do not follow one pattern ("analyze_clothing" reads "wfAnalyzeCost"), so
// lookups go through this table.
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
        if (element.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        maps.append(element.toMap());
    }
    // An empty input gives an empty list, not none.
    return maps;
}

// duration is always 30. A non-null flag adds that key set to true, such as "popular" on the
// second built-in plan.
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

CreditService& CreditService::instance()
{
    // Never destroyed: it lives until the process ends, past the application object.
    static CreditService* service = new CreditService;
    return *service;
}

CreditService::CreditService()
{
    resetFields();
}

// These plans stay until a config/plans snapshot brings a non-empty list of maps.
QList<QVariantMap> CreditService::builtInPlans()
{
    return {
        plan("plan_3000", "Gói 3.000 xu", 3000, 0, 199000, "199.000₫", "3.000 xu / tháng", nullptr),
        plan("plan_5000", "Gói 5.000 xu", 5000, 399, 349000, "349.000₫", "5.000 xu / tháng", "popular"),
        plan("plan_7000", "Gói 7.000 xu", 7000, 699, 499000, "499.000₫", "7.000 xu / tháng", "bestValue"),
    };
}

// The order matters: the loop zeroes the four dance and duration fields, and the lines after it
// give them 20, 12, 8 and 20. The workflow costs stay 0 and the tool map stays empty, so both
// lookups give 0. costsApplied_ is false, so the next ensureCostsKnown reads again.
void CreditService::resetFields()
{
    cachedCredits_ = 0;
    isLocked = false;
    for (const CostKey& cost : kLenientCostKeys)
        this->*cost.field = 0;
    danceCostPerSecond1080p = 20;
    danceCostPerSecond720p = 12;
    baseDurationSeconds = 8;
    extraSecondCost = 20;
    ptsToolCosts.clear();
    for (const WorkflowCost& cost : kWorkflowCosts)
        this->*cost.field = 0;
    plans = builtInPlans();
    featureItems.reset();
    costsApplied_ = false;
}

void CreditService::resetForTest()
{
    // Listeners are stopped first so that no snapshot puts config back after the reset.
    stopConfigPolling();
    resetFields();
}

QString CreditService::uid() const
{
    const std::optional<AuthUser> user = AuthClient::instance().currentUser();
    return user && !user->uid.isEmpty() ? user->uid : kAnonymous;
}

DocumentPath CreditService::userDoc() const
{
    return DocumentPath::fromSegments({QStringLiteral("users"), uid()});
}

// The bounds are inclusive: 2147483647 fits and 2147483648 does not.
bool CreditService::fitsBalance(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

QString CreditService::userDocPath() const
{
    return QStringLiteral("users/") + uid();
}

void CreditService::notifyCredits(int balance)
{
    // The cache is updated at once, but the signal is only queued. A later reader of
    // cachedCredits_ sees the new value before listeners hear about it.
    cachedCredits_ = balance;
    // Listeners get the value after the publishing call has returned.
    onMainThread(this, [this, balance] { emit creditsStream(balance); });
}

bool CreditService::isTrue(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// A ULongLong is accepted only up to the qint64 maximum, so toLongLong cannot wrap. 2^63 is
// rejected. Doubles, strings and bools are always rejected.
bool CreditService::isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

std::optional<qint64> CreditService::parseInt(const QVariant& value)
{
    if (isInteger(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double) {
        // Truncation goes toward zero, so 12.9 gives 12 and -3.7 gives -3.
        const double real = std::trunc(value.toDouble());
        // Outside this range (and NaN) there is no integer to give.
        if (!(real >= -9.2e18 && real <= 9.2e18))
            return std::nullopt;
        return qint64(real);
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // The string is trimmed and read in base 10, so " 42 " gives 42 and "4.5" gives none.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

qint64 CreditService::getVideoCost(const QString& resolution, qint64 durationSeconds) const
{
    // Any resolution other than "1080p" is priced as 720p.
    const qint64 base = resolution == QLatin1String("1080p") ? videoCost1080p : videoCost720p;
    // With baseDurationSeconds 8 and extraSecondCost 20, a 12-second video costs base + 4 × 20 =
    // base + 80. A 5-second video costs base. A 200-second video is capped at base + 99 × 20 =
    // base + 1980.
    const qint64 extra = durationSeconds - baseDurationSeconds;
    if (extra < 0)
        return base;
    return base + std::min<qint64>(extra, 99) * extraSecondCost;
}

QCoro::Task<bool> CreditService::hasEnoughCredits(QString resolution)
{
    const int balance = co_await getCredits();
    // The check prices an 8-second video whatever baseDurationSeconds holds.
    co_return balance >= getVideoCost(resolution, 8);
}

qint64 CreditService::getWorkflowNodeCost(const QString& nodeTypeId) const
{
    for (const WorkflowCost& cost : kWorkflowCosts) {
        if (nodeTypeId == QLatin1String(cost.nodeTypeId))
            return this->*cost.field;
    }
    // An unknown node type costs 0.
    return 0;
}

qint64 CreditService::getPtsToolCost(const QString& toolId) const
{
    return ptsToolCosts.value(toolId, 0);
}

// ---- Listeners ----------------------------------------------------------------------------------

void CreditService::startConfigPolling()
{
    // Stopping first keeps repeated calls, one per initUser, from stacking duplicate
    // subscriptions.
    stopConfigPolling();
    watch(DocumentPath("config/credit_costs"), QStringLiteral("credit_costs"),
          &CreditService::onCostsSnapshot);
    watch(DocumentPath("config/plans"), QStringLiteral("plans"), &CreditService::onPlansSnapshot);
    watch(DocumentPath("config/features"), QStringLiteral("features"), &CreditService::onFeaturesSnapshot);
    const QString user = uid();
    // The user document is watched only when someone is signed in.
    if (user != kAnonymous)
        watch(userDoc(), QStringLiteral("user doc"), &CreditService::onUserSnapshot);
}

void CreditService::stopConfigPolling()
{
    // A QPointer whose object is already gone yields null, and deleting null does nothing.
    for (const QPointer<DocumentSubscription>& subscription : std::as_const(configSubscriptions_))
        delete subscription.data();
    configSubscriptions_.clear();
}

void CreditService::watch(const DocumentPath& path, const QString& name,
                          void (CreditService::*handler)(const DocumentSnapshot&))
{
    DocumentSubscription* subscription = DocumentClient::instance().watchDocument(path, this);
    connect(subscription, &DocumentSubscription::snapshot, this, [this, handler](const DocumentSnapshot& s) {
        // Snapshots of missing documents are dropped, so a deleted config document keeps the last
        // applied values.
        if (s.exists)
            (this->*handler)(s);
    });
    const QString prefix = QStringLiteral("CreditService: ") + name + QStringLiteral(" stream error: ");
    connect(subscription, &DocumentSubscription::error, this,
            [prefix](const QString& message) { printLine(prefix + message); });
    configSubscriptions_.append(subscription);
}

void CreditService::publishConfigChange(const QString& diagnostic)
{
    // An empty diagnostic emits configChanges without logging, which is how ensureCostsKnown
    // publishes.
    onMainThread(this, [this, diagnostic] {
        emit configChanges();
        if (!diagnostic.isEmpty())
            printLine(diagnostic);
    });
}

bool CreditService::applyCosts(const QVariantMap& fields)
{
    for (const CostKey& cost : kLenientCostKeys) {
        // A missing or unparsable key keeps its previous value.
        if (const std::optional<qint64> value = parseInt(fields.value(QLatin1String(cost.key))))
            this->*cost.field = *value;
    }
    printLine(QStringLiteral("CreditService: baseDurationSeconds=") + QString::number(baseDurationSeconds) +
              QStringLiteral(", extraSecondCost=") + QString::number(extraSecondCost));
    for (const char* toolId : kPtsToolIds) {
        const QVariant value = fields.value(QStringLiteral("pts_") + QLatin1String(toolId));
        // Entries are only inserted, never removed, so a tool whose key disappears keeps its
        // earlier price.
        if (isInteger(value))
            ptsToolCosts.insert(QLatin1String(toolId), value.toLongLong());
    }
    // This is set before the workflow loop, so even a false return counts the costs as applied.
    // ensureCostsKnown then stops reading.
    costsApplied_ = true;
    for (const WorkflowCost& cost : kWorkflowCosts) {
        const QVariant value = fields.value(QLatin1String(cost.key));
        // A missing or none workflow key keeps its old value, unlike a present non-integer.
        if (!value.isValid() || TypedValueCodec::isNone(value))
            continue;
        if (!isInteger(value))
            return false; // the later workflow prices keep their old values
        this->*cost.field = value.toLongLong();
    }
    return true;
}

bool CreditService::applyPlans(const QVariantMap& fields)
{
    const QVariant list = fields.value(QStringLiteral("plans"));
    if (list.typeId() != QMetaType::QVariantList)
        return false;
    std::optional<QList<QVariantMap>> remote = mapsOf(list.toList());
    // A list with any non-map element, or an empty list, leaves plans unchanged.
    if (!remote || remote->isEmpty())
        return false;
    plans = std::move(*remote);
    return true;
}

bool CreditService::applyFeatures(const QVariantMap& fields)
{
    const QVariant list = fields.value(QStringLiteral("items"));
    if (list.typeId() != QMetaType::QVariantList)
        return false;
    std::optional<QList<QVariantMap>> items = mapsOf(list.toList());
    if (!items)
        return false;
    // Unlike plans, an empty list is accepted here: featureItems then holds an empty list, not the
    // no-value state that resetFields gives.
    featureItems = std::move(*items);
    return true;
}

void CreditService::onCostsSnapshot(const DocumentSnapshot& snapshot)
{
    // configChanges is published only when applyCosts returns true.
    if (applyCosts(snapshot.fields))
        publishConfigChange(QStringLiteral("CreditService: Remote costs updated (realtime)"));
}

void CreditService::onPlansSnapshot(const DocumentSnapshot& snapshot)
{
    if (applyPlans(snapshot.fields))
        publishConfigChange(QStringLiteral("CreditService: Remote plans updated (realtime)"));
}

void CreditService::onFeaturesSnapshot(const DocumentSnapshot& snapshot)
{
    if (applyFeatures(snapshot.fields))
        publishConfigChange(QStringLiteral("CreditService: Feature order updated (realtime)"));
}

void CreditService::onUserSnapshot(const DocumentSnapshot& snapshot)
{
    // The lock flag is updated at once, before the queued balance check.
    isLocked = isTrue(snapshot.fields.value(QStringLiteral("locked")));
    // This uses the lenient parseInt, not balanceOf, so a string "150" is accepted and a bad value
    // never throws.
    const std::optional<qint64> parsed = parseInt(snapshot.fields.value(QStringLiteral("credits")));
    // A balance the published type cannot hold counts as unreadable.
    const int balance = parsed && fitsBalance(*parsed) ? int(*parsed) : cachedCredits_;
    onMainThread(this, [this, balance] {
        // The comparison runs when the queued task runs, against the cache as it stands then. With
        // a cache of 100 and a snapshot credits of 150, it notifies and logs "150 (was 100)". An
        // unreadable value falls back to the cache and usually matches, so nothing is sent.
        const int before = cachedCredits_;
        if (balance == before)
            return;
        notifyCredits(balance);
        printLine(QStringLiteral("CreditService: Credits synced from Firestore: ") +
                  QString::number(balance) + QStringLiteral(" (was ") + QString::number(before) +
                  QLatin1Char(')'));
    });
}

} // namespace velantis

/*
 * Moves credits on the user's account: a charge for each paid feature and the purchase of a
 * monthly plan against a bank transfer, plus reads of the transaction history and the membership
 * state. Each balance change takes a turn of the shared balance queue and checks that its account
 * is still signed in. It then runs a document transaction through CreditAccount, whose body reads
 * the history entry, the user document and, for a purchase, a once-marker before a BalanceDecision
 * says what to write. deduct and purchaseOutcome turn the resulting BalanceChange into an outcome,
 * publishing the new balance only when the same user is still signed in.
 */
#include "core/account/credit_operations.h"

#include <QDateTime>

#include "core/account/credit_account.h"
#include "core/account/credit_common.h"
#include "core/account/credit_config.h"
#include "core/account/credit_service.h"
#include "core/account/firestore_service.h"
#include "core/serial_queue.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/document_client.h"
#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

using credit::fitsBalance;
using credit::isAbsent;
using credit::isTrue;
using credit::printLine;
using credit::signedIn;

// Milliseconds in a day, 86,400,000, used for plan periods and daysLeft.
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

// A charge's diagnostic: price 30 and new balance 70 give "-30 credits → 70" followed by the tail.
QString chargeLine(qint64 price, qint64 newBalance, const QString& tail)
{
    return QStringLiteral("CreditService: -") + QString::number(price) + QStringLiteral(" credits → ") +
           QString::number(newBalance) + tail;
}

} // namespace

// Common shape of the image charges; the description always ends with the model id and the fixed
// 4k marker, whatever the model.
CreditOperations::Charge CreditOperations::imageCharge(QString uid, qint64 price, QString type,
                                                       const char* label, const QString& imageModelId)
{
    Charge charge;
    charge.uid = std::move(uid);
    charge.price = price;
    charge.type = std::move(type);
    charge.description =
        QString::fromUtf8(label) + QStringLiteral(" (") + imageModelId + QStringLiteral(" 4k)");
    return charge;
}

CreditOperations::CreditOperations(CreditService& service, CreditAccount& account, SerialQueue& balanceQueue)
    : service_(service), account_(account), balanceQueue_(balanceQueue)
{
}

DocumentPath CreditOperations::userDoc() const
{
    // Follows whoever is signed in now, unlike the paths built from a charge's own uid.
    return credit::userDocument(service_.uid());
}

// ---- Deductions ---------------------------------------------------------------------------------

QCoro::Task<void> CreditOperations::balanceBody(DocumentTransaction& transaction, DocumentPath user,
                                                HistoryEntry entry, BalanceDecision decide,
                                                std::optional<OnceMarker> marker,
                                                std::shared_ptr<BalanceChange> change)
{
    // The body may run several times; only its last run counts.
    *change = BalanceChange{};
    // The entry first: after a commit whose answer was lost, the marker below would otherwise
    // take this change's own earlier commit for another purchase.
    const DocumentSnapshot recorded = co_await transaction.get(entry.path);
    // The user document is read on every run, even one that ends on a recorded entry, so the
    // caller always has the balance as it stands.
    const DocumentSnapshot snapshot = co_await transaction.get(user);
    change->account = CreditAccount::accountOf(snapshot.fields);
    change->read = true;
    // The entry exists: this same change committed before, so nothing is written again and the
    // caller reports the balance just read.
    if (recorded.exists) {
        change->recorded = true;
        co_return;
    }
    if (marker) {
        // Read here, the marker's write requires it still missing at commit: of two changes racing
        // for one marker, the later one re-runs and finds it.
        std::optional<DocumentSnapshot> existing;
        try {
            existing = co_await transaction.get(marker->path);
        } catch (const DocumentTransaction::ReadError& error) {
            // The rules let only the marker's own account read it: a refusal means another's.
            if (error.status() != QLatin1String("PERMISSION_DENIED"))
                throw;
        }
        // No snapshot means the read was refused; either way the body stops without writing, and
        // markerOwner stays empty when the owner could not be read.
        if (!existing || existing->exists) {
            change->markerTaken = true;
            if (existing)
                change->markerOwner = existing->fields.value(QStringLiteral("uid")).toString();
            co_return;
        }
    }
    // The decision sees the account as read in this run; none means refused, for instance a lock,
    // too little balance or a result out of range, and this run writes nothing.
    change->written = decide(change->account);
    if (!change->written)
        co_return;
    transaction.set(user, *change->written, true);
    if (marker)
        transaction.set(marker->path, marker->fields);
    // The entry's path was fixed when the HistoryEntry was built, so every run writes the same
    // entry, which is what lets the recorded check above find it after a lost answer.
    transaction.createAt(entry.path, entry.fields);
}

QCoro::Task<CreditOperations::BalanceChange> CreditOperations::changeBalance(DocumentPath user,
                                                                             HistoryEntry entry,
                                                                             BalanceDecision decide,
                                                                             std::optional<OnceMarker> marker)
{
    // Shared with every copy of the body, so what its last run decided is readable here after the
    // await.
    auto change = std::make_shared<BalanceChange>();
    const QString type = entry.fields.value(QStringLiteral("type")).toString();
    // A named body: g++ 12 mishandles a temporary std::function inside a co_await expression.
    DocumentClient::TransactionBody body = [user, entry, decide, marker,
                                            change](DocumentTransaction& transaction) {
        return balanceBody(transaction, user, entry, decide, marker, change);
    };
    // The account is the path's last segment, the uid it was built from.
    const QString uid = user.lastSegment();
    const DocumentResult committed = co_await account_.runBalanceChange(uid, std::move(body));
    change->committed = committed.ok;
    change->unconfirmed = committed.answerLost;
    change->accountChanged = committed.accountChanged;
    change->commitSent = committed.commitSent;
    if (committed.accountChanged)
        printLine(QStringLiteral("CreditService: the balance change stopped, its account is no longer "
                                 "signed in (") +
                  type + QLatin1Char(')'));
    if (committed) {
        // What the transaction read is this account's, not that of whoever signed in meanwhile.
        if (service_.uid() == uid) {
            service_.isLocked = change->account.locked;
            // The balance passed here is the one the transaction read, before this change's own
            // write; deduct and purchaseOutcome then publish the written value.
            account_.keepCredits(int(change->account.balance));
        }
    } else if (change->unconfirmed) {
        printLine(QStringLiteral("CreditService: the back end did not confirm the balance change (") + type +
                  QLatin1Char(')'));
    } else if (!change->read) {
        printLine(QStringLiteral("CreditService: account could not be read, nothing changed"));
    }
    co_return *change;
}

QCoro::Task<ChargeOutcome> CreditOperations::deduct(Charge charge)
{
    // The turn stays in this local until the coroutine ends, so the checks, the transaction and
    // the publication below all happen within it.
    SerialQueue::Turn turn = co_await balanceQueue_.next();
    // The run's user, not whoever is signed in by the time it ends.
    if (!signedIn(charge.uid) || service_.uid() != charge.uid) {
        printLine(QStringLiteral("CreditService: charge refused, its account is no longer signed in (") +
                  charge.type + QLatin1Char(')'));
        co_return ChargeOutcome::Refused;
    }
    // Only workflow nodes set freeIsPaid; any other zero price still goes through the transaction
    // and records an entry with amount 0.
    if (charge.freeIsPaid && charge.price <= 0) {
        // Nothing to write: only the lock flag refuses, and one that could not be read does not.
        const CreditAccount::AccountRead account = co_await account_.readAccount();
        co_return account.ok&& account.locked ? ChargeOutcome::Refused : ChargeOutcome::Paid;
    }
    const DocumentPath user = credit::userDocument(charge.uid);
    const qint64 price = charge.price;
    BalanceDecision decide =
        [price](const CreditAccount::AccountRead& account) -> std::optional<QVariantMap> {
        // Example: a balance of 100 and a price of 30 write credits 70; a balance of 20 is
        // refused, and so is a locked account at any balance.
        if (account.locked || account.balance < price)
            return std::nullopt;
        const std::optional<qint64> charged = credit::checkedSub(account.balance, price);
        if (!charged || !fitsBalance(*charged))
            return std::nullopt;
        return QVariantMap{{QStringLiteral("credits"), qlonglong(*charged)}};
    };
    // A price whose negation leaves the integer range is refused, never wrapped into the entry.
    const std::optional<qint64> amount = credit::checkedSub(0, charge.price);
    // The history entry carries the charge as a negative amount, -30 for a price of 30.
    if (!amount)
        co_return ChargeOutcome::Refused;
    HistoryEntry entry = historyEntry(user, charge.type, *amount, charge.description);
    const BalanceChange change = co_await changeBalance(user, std::move(entry), std::move(decide));
    // A commit without an answer may or may not have charged, so it is reported as neither paid
    // nor refused.
    if (change.unconfirmed)
        co_return ChargeOutcome::NotConfirmed;
    if (!change.committed && change.written)
        printLine(QStringLiteral("CreditService: balance not written, nothing charged (") + charge.type +
                  QLatin1Char(')'));
    // Committed with neither a write nor a recorded entry means decide refused it.
    if (!change.committed || (!change.written && !change.recorded))
        co_return ChargeOutcome::Refused;

    // Settled on an earlier commit: the balance read already holds the charge.
    const qint64 newBalance = change.recorded ? change.account.balance
                                              : change.written->value(QStringLiteral("credits")).toLongLong();
    // The balance shown is the signed-in user's: a switch meanwhile must not show this one.
    if (service_.uid() == charge.uid)
        service_.notifyCredits(int(newBalance));
    // Only some charges set a diagnostic; multi-angle, banner, food and tool charges print nothing
    // on success.
    if (charge.diagnostic)
        printLine(charge.diagnostic(newBalance));
    co_return ChargeOutcome::Paid;
}

QCoro::Task<ChargeOutcome> CreditOperations::deductForVideo(QString resolution, int durationSeconds,
                                                            QString videoModelId, QString uid)
{
    // Example, with base length 8 and 20 per extra second: a 10-second video costs its
    // resolution's base plus 40.
    const qint64 price = service_.getVideoCost(resolution, durationSeconds);
    Charge charge;
    charge.uid = std::move(uid);
    charge.price = price;
    // A model id containing the tested text gets the first type, any other model the second.
    charge.type = videoModelId.contains(QLatin1String("kling")) ? QStringLiteral("video_creation_kling")
                                                                : QStringLiteral("video_creation_veo");
    charge.description = QStringLiteral("Tạo video ") + resolution + QLatin1Char(' ') +
                         QString::number(durationSeconds) + QStringLiteral("s (") + videoModelId +
                         QLatin1Char(')');
    charge.diagnostic = [price](qint64 newBalance) {
        return chargeLine(price, newBalance, QStringLiteral(" (Firestore)"));
    };
    co_return co_await deduct(std::move(charge));
}

QCoro::Task<ChargeOutcome> CreditOperations::deductForDance(int durationSeconds, QString resolution,
                                                            QString uid)
{
    // Only the exact text 720p takes the 720p rate, the reverse of getVideoCost's default.
    // Example: 10 seconds at 12 per second costs 120.
    const qint64 rate = resolution == QLatin1String("720p") ? service_.danceCostPerSecond720p
                                                            : service_.danceCostPerSecond1080p;
    const qint64 price = credit::saturatedMul(durationSeconds, rate);
    Charge charge;
    charge.uid = std::move(uid);
    charge.price = price;
    charge.type = QStringLiteral("dance_video");
    charge.description = QStringLiteral("AI Dance Video ") + resolution + QLatin1Char(' ') +
                         QString::number(durationSeconds) + QStringLiteral("s (motion-control-3.0)");
    charge.diagnostic = [price, durationSeconds, rate, resolution](qint64 newBalance) {
        return chargeLine(price, newBalance,
                          QStringLiteral(" (dance ") + QString::number(durationSeconds) +
                              QStringLiteral("s @ ") + QString::number(rate) + QStringLiteral("xu/s ") +
                              resolution + QLatin1Char(')'));
    };
    co_return co_await deduct(std::move(charge));
}

QCoro::Task<ChargeOutcome> CreditOperations::deductForExtract(QString imageModelId, QString uid)
{
    const qint64 price = service_.extractCost;
    Charge charge = imageCharge(std::move(uid), price, QStringLiteral("extract_clothing"), "Tách trang phục",
                                imageModelId);
    charge.diagnostic = [price](qint64 newBalance) {
        return chargeLine(price, newBalance, QStringLiteral(" (Firestore)"));
    };
    co_return co_await deduct(std::move(charge));
}

QCoro::Task<ChargeOutcome> CreditOperations::deductForMultiAngle(QString imageModelId, QString uid)
{
    Charge charge = imageCharge(std::move(uid), service_.multiAngleCost, QStringLiteral("multi_angle"),
                                "Ảnh nhiều góc", imageModelId);
    co_return co_await deduct(std::move(charge));
}

QCoro::Task<ChargeOutcome> CreditOperations::deductForBanner(QString imageModelId, QString uid)
{
    Charge charge =
        imageCharge(std::move(uid), service_.bannerCost, QStringLiteral("banner"), "AI Banner", imageModelId);
    co_return co_await deduct(std::move(charge));
}

QCoro::Task<ChargeOutcome> CreditOperations::deductForFood(QString imageModelId, QString uid)
{
    Charge charge =
        imageCharge(std::move(uid), service_.foodCost, QStringLiteral("food"), "AI Food", imageModelId);
    co_return co_await deduct(std::move(charge));
}

QCoro::Task<ChargeOutcome> CreditOperations::deductForPtsAi(QString toolId, QString toolName, QString uid)
{
    Charge charge;
    charge.uid = std::move(uid);
    // A tool that no costs snapshot has priced costs 0, which, without freeIsPaid, still goes
    // through a transaction.
    charge.price = service_.getPtsToolCost(toolId);
    charge.type = QStringLiteral("pts_ai");
    charge.description = QStringLiteral("ZED AD: ") + toolName;
    co_return co_await deduct(std::move(charge));
}

QCoro::Task<ChargeOutcome> CreditOperations::deductForWorkflowNode(QString nodeTypeId, QString nodeName,
                                                                   QString uid)
{
    const qint64 price = service_.getWorkflowNodeCost(nodeTypeId);
    Charge charge;
    charge.uid = std::move(uid);
    charge.price = price;
    charge.type = QStringLiteral("workflow_") + nodeTypeId;
    charge.description = QStringLiteral("Workflow: ") + nodeName;
    // A node priced 0, an unknown node type included, only has its lock flag checked and writes
    // nothing.
    charge.freeIsPaid = true;
    charge.diagnostic = [price, nodeName](qint64 newBalance) {
        return chargeLine(price, newBalance, QStringLiteral(" (Workflow: ") + nodeName + QLatin1Char(')'));
    };
    co_return co_await deduct(std::move(charge));
}

// ---- History --------------------------------------------------------------------------------------

CreditOperations::HistoryEntry CreditOperations::historyEntry(const DocumentPath& user, const QString& type,
                                                              qint64 amount, const QString& description)
{
    // A fresh id per entry; the path stays in the HistoryEntry, so every run of one change writes
    // the same document.
    const DocumentPath path =
        user.child(QStringLiteral("transactions")).child(DocumentTransaction::newDocumentId());
    // createdAt is this process's clock when the entry is built, not the commit time.
    return HistoryEntry{path,
                        {{QStringLiteral("type"), type},
                         {QStringLiteral("amount"), qlonglong(amount)},
                         {QStringLiteral("description"), description},
                         {QStringLiteral("createdAt"), Clock::instance().now()}}};
}

QCoro::Task<HistoryRead> CreditOperations::readTransactions()
{
    // Signed out gives an empty read with the flag clear; a failed listing gives an empty list
    // with its second field set, so callers can tell no history from an unreadable one.
    if (!signedIn(service_.uid()))
        co_return HistoryRead{};
    std::optional<QList<QVariantMap>> entries = co_await FirestoreService::instance().tryListDocuments(
        userDoc().child(QStringLiteral("transactions")), 20);
    if (!entries)
        co_return HistoryRead{{}, true};
    co_return HistoryRead{std::move(*entries), false};
}

QCoro::Task<QList<QVariantMap>> CreditOperations::getTransactions()
{
    // The failure flag is dropped: an unreadable history looks empty here.
    co_return (co_await readTransactions()).entries;
}

// ---- Membership and plans -------------------------------------------------------------------------

QCoro::Task<MembershipRead> CreditOperations::readMembership()
{
    // The account asked about: the clearing write below goes to it, whoever is signed in by then.
    const QString uid = service_.uid();
    if (!signedIn(uid))
        co_return MembershipRead{};
    const DocumentPath user = credit::userDocument(uid);
    // Read outside the balance queue, so that a read stalled on a bad network holds up no charge.
    // Only a plan to clear takes a turn, and is judged again on a read made in it unless no other
    // turn ran since the first read began: a plan bought in this process then lands before the
    // clearing write or after it, never between the read that decides and the write. One bought on
    // another device in between changes the document, which the write's precondition refuses.
    const bool queueIdle = !balanceQueue_.isBusy();
    const quint64 turnsBefore = balanceQueue_.turnsGranted();
    SerialQueue::Turn turn;
    bool inTurn = false;
    int clears = 0;
    for (;;) {
        const FirestoreService::DocumentRead read = co_await FirestoreService::instance().readDocument(user);
        if (!read.ok)
            co_return MembershipRead{std::nullopt, true};
        if (!read.fields)
            co_return MembershipRead{};
        const QVariant plan = read.fields->value(QStringLiteral("membershipPlan"));
        const QVariant expiry = read.fields->value(QStringLiteral("membershipExpiry"));
        // Wrong kinds throw rather than count as no membership.
        if (!isAbsent(plan) && plan.typeId() != QMetaType::QString)
            throw credit::malformedAccount(QStringLiteral("membershipPlan is not a text"));
        if (!isAbsent(expiry) && expiry.typeId() != QMetaType::QDateTime)
            throw credit::malformedAccount(QStringLiteral("membershipExpiry is not a timestamp"));
        // Either field missing means no membership, and nothing is cleared.
        if (isAbsent(plan) || isAbsent(expiry))
            co_return MembershipRead{};

        const QString planId = plan.toString();
        const QDateTime expiryDate = expiry.toDateTime().toUTC();
        const QDateTime now = Clock::instance().now();
        // The plan is active up to and including its expiry instant.
        if (expiryDate >= now) {
            QString planName = planId;
            // The name comes from the current plan list; a plan no longer listed, or one with a
            // non-text name, shows its id.
            for (const QVariantMap& candidate : std::as_const(service_.plans)) {
                if (candidate.value(QStringLiteral("id")) != QVariant(planId))
                    continue;
                const QVariant name = candidate.value(QStringLiteral("name"));
                if (name.typeId() == QMetaType::QString)
                    planName = name.toString();
                break;
            }
            co_return MembershipRead{
                QVariantMap{{QStringLiteral("plan"), planId},
                            {QStringLiteral("planName"), planName},
                            {QStringLiteral("expiryDate"), expiryDate},
                            {QStringLiteral("daysLeft"), int(now.msecsTo(expiryDate) / kMsPerDay)}},
                false};
        }
        // The first expiry seen takes a turn before any clearing write; later rounds already hold
        // it.
        if (!inTurn) {
            turn = co_await balanceQueue_.next();
            inTurn = true;
            // Its account left while it waited: the plan as read has expired, and nothing is sent.
            if (service_.uid() != uid)
                co_return MembershipRead{};
            // Example: with turnsBefore 5 and an idle queue, a grant count of 6 means no other
            // turn ran, so the first read still decides; a count of 7 means one did, and the loop
            // reads again inside the turn.
            if (!queueIdle || balanceQueue_.turnsGranted() != turnsBefore + 1)
                continue;
        }
        // Both fields are cleared in one write, conditioned on the update time of the read that
        // found them expired.
        const QVariantMap cleared{{QStringLiteral("membershipPlan"), TypedValueCodec::none()},
                                  {QStringLiteral("membershipExpiry"), TypedValueCodec::none()}};
        const FirestoreService::ConditionalWrite write =
            co_await FirestoreService::instance().setDocumentIfUnchanged(user, cleared, read.updateTime);
        // Written since it was read: judged once more on a new read; changed again, it is left as
        // it is, and the plan as last read has expired.
        if (write != FirestoreService::ConditionalWrite::Changed || ++clears == 2)
            co_return MembershipRead{};
    }
}

QCoro::Task<std::optional<QVariantMap>> CreditOperations::getMembership()
{
    // The failure flag is dropped: an unreadable membership looks like none.
    co_return (co_await readMembership()).membership;
}

std::optional<CreditOperations::PlanOrder> CreditOperations::planOrder(const QString& planId,
                                                                       const QString& transferId) const
{
    // The first plan with a matching id wins.
    std::optional<QVariantMap> plan;
    for (const QVariantMap& candidate : std::as_const(service_.plans)) {
        if (candidate.value(QStringLiteral("id")) == QVariant(planId)) {
            plan = candidate;
            break;
        }
    }
    // An unknown plan id gives none; a known but malformed plan throws below.
    if (!plan)
        return std::nullopt;
    // The store offers exactly the plans that pass this test.
    const std::optional<PlanTerms> terms = CreditConfig::planTerms(*plan);
    if (!terms)
        throw AppException(QStringLiteral("The plan ") + planId + QStringLiteral(" is malformed"));
    // Plans are remote values: sums and periods that leave the integer range buy nothing.
    const std::optional<qint64> added = credit::checkedAdd(terms->credits, terms->bonusCredits);
    const std::optional<qint64> period = credit::checkedMul(terms->durationDays, kMsPerDay);
    if (!added || !period)
        return std::nullopt;
    const DocumentPath transfer =
        DocumentPath::fromSegments({QStringLiteral("bank_transactions"), transferId});
    // The transfer id is one segment under bank_transactions; an id that does not make a document
    // path refuses the purchase before any turn is taken.
    if (!transfer.isDocument()) {
        printLine(QStringLiteral("CreditService: plan purchase without a usable transfer id (") + planId +
                  QLatin1Char(')'));
        return std::nullopt;
    }
    // planTerms does not check the name; a non-text name is converted as QVariant::toString does.
    return PlanOrder{planId, plan->value(QStringLiteral("name")).toString(), *added, *period, transfer};
}

CreditOperations::BalanceDecision CreditOperations::planDecision(const PlanOrder& order)
{
    // A new period from now, not an extension of the current one.
    const QDateTime expiry = Clock::instance().now().toUTC().addMSecs(order.periodMs);
    return [added = order.credits, planId = order.planId,
            expiry](const CreditAccount::AccountRead& account) -> std::optional<QVariantMap> {
        // Example: a balance of 100 plus 5399 writes 5499 with the plan and its expiry; a sum the
        // balance type cannot hold refuses. The lock flag is not consulted here, unlike the charge
        // decision.
        const std::optional<qint64> raised = credit::checkedAdd(account.balance, added);
        if (!raised || !fitsBalance(*raised))
            return std::nullopt;
        return QVariantMap{{QStringLiteral("credits"), qlonglong(*raised)},
                           {QStringLiteral("membershipPlan"), planId},
                           {QStringLiteral("membershipExpiry"), expiry}};
    };
}

QCoro::Task<PlanPurchase> CreditOperations::purchaseMonthlyPlan(QString planId, QString transferId,
                                                                QString uid)
{
    // Before the turn: an unknown plan or unusable transfer returns at once, and a malformed plan
    // throws out of this call.
    const std::optional<PlanOrder> order = planOrder(planId, transferId);
    if (!order)
        co_return PlanPurchase::NotApplied;

    SerialQueue::Turn turn = co_await balanceQueue_.next();
    // Signed out by turn time gives NotApplied; another signed-in account gives AccountChanged
    // below.
    if (!signedIn(uid))
        co_return PlanPurchase::NotApplied;
    // The payment's account, not whoever is signed in by the time its transfer arrived.
    if (service_.uid() != uid) {
        printLine(
            QStringLiteral("CreditService: plan purchase refused, its account is no longer signed in (") +
            planId + QLatin1Char(')'));
        co_return PlanPurchase::AccountChanged;
    }
    const DocumentPath user = credit::userDocument(uid);
    // The marker lives at the transfer's path and names the buyer, which purchaseOutcome compares
    // to tell a reused transfer from one spent by another account.
    OnceMarker spent{order->transfer, {{QStringLiteral("uid"), uid}, {QStringLiteral("plan"), planId}}};
    // The entry's amount is the credits added, bonus included.
    HistoryEntry entry = historyEntry(user, QStringLiteral("plan_purchase"), order->credits,
                                      QStringLiteral("Mua ") + order->name);
    const BalanceChange change =
        co_await changeBalance(user, std::move(entry), planDecision(*order), std::move(spent));
    co_return purchaseOutcome(change, planId, uid);
}

PlanPurchase CreditOperations::purchaseOutcome(const BalanceChange& change, const QString& planId,
                                               const QString& uid)
{
    // Only a commit answered OK settles a purchase whose account left: nobody will settle it for that
    // account afterwards, and a refused marker may only have been refused to the account signed in.
    const bool unsettled = !change.committed || (change.markerTaken && change.markerOwner.isEmpty());
    // Checked first, so an account that left is reported as such even when the commit went
    // unanswered.
    if (unsettled && (change.accountChanged || service_.uid() != uid)) {
        // commitSent separates a commit that may have landed from one that was never sent.
        if (change.commitSent) {
            printLine(
                QStringLiteral("CreditService: plan purchase left unsettled, its account left after its "
                               "commit (") +
                planId + QLatin1Char(')'));
            return PlanPurchase::AccountChangedAfterCommit;
        }
        printLine(QStringLiteral("CreditService: plan purchase not applied, its account left meanwhile (") +
                  planId + QLatin1Char(')'));
        return PlanPurchase::AccountChanged;
    }
    if (change.unconfirmed)
        return PlanPurchase::NotConfirmed;
    // An empty owner lands here too when the same account is still signed in, and then counts as
    // another account's.
    if (change.committed && change.markerTaken) {
        if (change.markerOwner == uid) {
            printLine(
                QStringLiteral("CreditService: the transfer has already paid a plan, nothing credited (") +
                planId + QLatin1Char(')'));
            return PlanPurchase::TransferUsed;
        }
        printLine(QStringLiteral("CreditService: the transfer is marked as spent by another account, "
                                 "nothing credited (") +
                  planId + QLatin1Char(')'));
        return PlanPurchase::TransferUsedByAnother;
    }
    if (!change.committed && change.written)
        printLine(QStringLiteral("CreditService: plan purchase not written (") + planId + QLatin1Char(')'));
    // Committed with nothing written or recorded: planDecision refused, the sum leaving the
    // balance range.
    if (!change.committed || (!change.written && !change.recorded))
        return PlanPurchase::NotApplied;
    // Settled on an earlier commit: the balance read already holds the plan.
    const qint64 newBalance = change.recorded ? change.account.balance
                                              : change.written->value(QStringLiteral("credits")).toLongLong();
    // The balance is shown only if the buyer is still signed in; the commit stands either way.
    if (service_.uid() == uid)
        service_.notifyCredits(int(newBalance));
    return PlanPurchase::Applied;
}

} // namespace velantis

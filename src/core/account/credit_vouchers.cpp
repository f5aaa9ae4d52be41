#include "core/account/credit_vouchers.h"

#include <QDateTime>

#include "core/account/charge_outcome.h"
#include "core/account/credit_account.h"
#include "core/account/credit_common.h"
#include "core/account/credit_operations.h"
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

const QString kFailed = QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.");
const QString kLocked = QStringLiteral("Tài khoản đã bị khoá");
const QString kUnknown = QStringLiteral("Mã khuyến mãi không tồn tại");
const QString kMalformed = QStringLiteral("The voucher document is malformed");

// The printed form of whatever a voucher redemption ran into.
QString describe(const std::exception& error)
{
    if (const auto* appError = dynamic_cast<const AppException*>(&error))
        return appError->printed();
    return QString::fromUtf8(error.what());
}

} // namespace

CreditVouchers::CreditVouchers(CreditService& service, CreditAccount& account, SerialQueue& balanceQueue)
    : service_(service), account_(account), balanceQueue_(balanceQueue)
{
}

QCoro::Task<VoucherOutcome> CreditVouchers::redeemVoucher(QString code)
{
    try {
        const QString uid = service_.uid();
        if (!signedIn(uid))
            co_return VoucherOutcome::refused(QStringLiteral("Vui lòng đăng nhập"));
        // Two quick redemptions take turns, so the second sees the first one's marker.
        SerialQueue::Turn turn = co_await balanceQueue_.next();
        if (co_await account_.checkLocked())
            co_return VoucherOutcome::refused(kLocked);
        const QString normalised = code.trimmed().toUpper();
        if (normalised.isEmpty())
            co_return VoucherOutcome::refused(QStringLiteral("Mã không hợp lệ"));
        const QList<QVariantMap> found = co_await FirestoreService::instance().queryByField(normalised);
        if (found.isEmpty())
            co_return VoucherOutcome::refused(kUnknown);
        const QVariant id = found.first().value(QStringLiteral("id"));
        if (id.typeId() != QMetaType::QString)
            throw AppException(kMalformed);
        co_return co_await redeem(uid, id.toString(), normalised);
    } catch (const std::exception& error) {
        printLine(QStringLiteral("redeemVoucher error: ") + describe(error));
    } catch (...) {
        printLine(QStringLiteral("redeemVoucher error: unknown"));
    }
    co_return VoucherOutcome::failed(kFailed);
}

QCoro::Task<void> CreditVouchers::redemptionBody(DocumentTransaction& transaction, Paths paths, QString code,
                                                 QDateTime now, std::shared_ptr<Redemption> result)
{
    // The body may run several times; only its last run counts.
    *result = Redemption{};
    // The entry first: after a commit whose answer was lost, the marker would otherwise take this
    // redemption's own earlier commit for an earlier use.
    const DocumentSnapshot recorded = co_await transaction.get(paths.entry.path);
    const DocumentSnapshot voucher = co_await transaction.get(paths.voucher);
    const DocumentSnapshot account = co_await transaction.get(paths.user);
    const DocumentSnapshot marker = co_await transaction.get(paths.marker);
    if (recorded.exists) {
        result->newBalance = CreditAccount::accountOf(account.fields).balance;
        co_return;
    }
    if (!voucher.exists) {
        result->refusal = kUnknown;
        co_return;
    }
    const QVariantMap& fields = voucher.fields;
    const QVariant expiresAt = fields.value(QStringLiteral("expiresAt"));
    // Counts as the plans' fields are read: another writer may store 100 as 100.0; a fraction is
    // malformed. None for an absent field.
    bool malformed = !(isAbsent(expiresAt) || expiresAt.typeId() == QMetaType::QDateTime);
    const auto count = [&](const char* name) -> std::optional<qint64> {
        const QVariant value = fields.value(QLatin1String(name));
        if (isAbsent(value))
            return std::nullopt;
        const std::optional<qint64> whole = credit::wholeNumber(value);
        malformed = malformed || !whole;
        return whole;
    };
    const std::optional<qint64> maxUses = count("maxUses");
    const std::optional<qint64> usedCount = count("usedCount");
    const std::optional<qint64> discount = count("discountCredits");
    if (malformed)
        throw AppException(kMalformed);
    const CreditAccount::AccountRead holder = CreditAccount::accountOf(account.fields);

    if (holder.locked) {
        result->refusal = kLocked;
        co_return;
    }
    if (!isTrue(fields.value(QStringLiteral("isActive")))) {
        result->refusal = QStringLiteral("Mã khuyến mãi đã ngừng hoạt động");
        co_return;
    }
    if (!isAbsent(expiresAt) && expiresAt.toDateTime() < now) {
        result->refusal = QStringLiteral("Mã khuyến mãi đã hết hạn");
        co_return;
    }
    const qint64 uses = usedCount.value_or(0);
    if (maxUses && *maxUses > 0 && uses >= *maxUses) {
        result->refusal = QStringLiteral("Mã khuyến mãi đã hết lượt sử dụng");
        co_return;
    }
    if (marker.exists) {
        result->refusal = QStringLiteral("Bạn đã sử dụng mã này rồi");
        co_return;
    }
    // A voucher that gives nothing, or takes credits away, is malformed too: no use of it is spent.
    if (!discount || *discount <= 0)
        throw AppException(kMalformed);
    const qint64 credits = *discount;
    const std::optional<qint64> raised = credit::checkedAdd(holder.balance, credits);
    if (!raised || !fitsBalance(*raised)) {
        result->refusal = kFailed;
        co_return;
    }
    // The marker, the count and the balance land together or not at all; each write carries the
    // version read, so a redemption elsewhere in between re-runs these checks.
    transaction.set(paths.marker, {{QStringLiteral("code"), code},
                                   {QStringLiteral("usedAt"), TypedValueCodec::formatTimestamp(now)}});
    transaction.set(paths.voucher, {{QStringLiteral("usedCount"), qlonglong(credit::saturatedAdd(uses, 1))}},
                    true);
    transaction.set(paths.user, {{QStringLiteral("credits"), qlonglong(*raised)}}, true);
    QVariantMap entryFields = paths.entry.fields;
    entryFields.insert(QStringLiteral("amount"), qlonglong(credits));
    transaction.createAt(paths.entry.path, entryFields);
    result->newBalance = *raised;
}

QCoro::Task<VoucherOutcome> CreditVouchers::redeem(QString uid, QString voucherId, QString code)
{
    const DocumentPath user = credit::userDocument(uid);
    // The amount is the voucher's, known only inside the transaction.
    const Paths paths{DocumentPath::fromSegments({QStringLiteral("vouchers"), voucherId}), user,
                      user.child(QStringLiteral("used_vouchers")).child(voucherId),
                      CreditOperations::historyEntry(user, QStringLiteral("voucher"), 0,
                                                     QStringLiteral("Mã khuyến mãi: ") + code)};
    const QDateTime now = Clock::instance().now();
    auto result = std::make_shared<Redemption>();
    // A named body: g++ 12 mishandles a temporary std::function inside a co_await expression.
    DocumentClient::TransactionBody body = [paths, code, now, result](DocumentTransaction& transaction) {
        return redemptionBody(transaction, paths, code, now, result);
    };
    const DocumentResult committed = co_await account_.runBalanceChange(uid, std::move(body));
    if (committed.answerLost) {
        printLine(QStringLiteral("redeemVoucher error: not confirmed: ") + committed.error);
        co_return VoucherOutcome::notConfirmed();
    }
    if (!committed) {
        printLine(QStringLiteral("redeemVoucher error: ") + committed.error);
        co_return VoucherOutcome::failed(kFailed);
    }
    if (result->refusal)
        co_return VoucherOutcome::refused(*result->refusal);
    if (service_.uid() == uid)
        service_.notifyCredits(int(result->newBalance));
    co_return VoucherOutcome::redeemed();
}

} // namespace velantis

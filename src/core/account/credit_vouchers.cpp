#include "core/account/credit_vouchers.h"

#include <QDateTime>

#include "core/account/credit_account.h"
#include "core/account/credit_common.h"
#include "core/account/credit_operations.h"
#include "core/account/credit_service.h"
#include "core/account/firestore_service.h"
#include "core/serial_queue.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

using credit::fitsBalance;
using credit::isAbsent;
using credit::isInteger;
using credit::isTrue;
using credit::printLine;
using credit::signedIn;

// The printed form of whatever a voucher redemption ran into.
QString describe(const std::exception& error)
{
    if (const auto* appError = dynamic_cast<const AppException*>(&error))
        return appError->printed();
    return QString::fromUtf8(error.what());
}

} // namespace

CreditVouchers::CreditVouchers(CreditService& service, CreditAccount& account, CreditOperations& operations,
                               SerialQueue& balanceQueue)
    : service_(service), account_(account), operations_(operations), balanceQueue_(balanceQueue)
{
}

DocumentPath CreditVouchers::userDoc() const
{
    return credit::userDocument(service_.uid());
}

QCoro::Task<std::optional<QString>> CreditVouchers::redeemVoucher(QString code)
{
    const QString failed = QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.");
    try {
        if (!signedIn(service_.uid()))
            co_return QStringLiteral("Vui lòng đăng nhập");
        // Two quick redemptions take turns, so the second sees the first one's marker.
        SerialQueue::Turn turn = co_await balanceQueue_.next();
        if (co_await account_.checkLocked())
            co_return QStringLiteral("Tài khoản đã bị khoá");
        const QString normalised = code.trimmed().toUpper();
        if (normalised.isEmpty())
            co_return QStringLiteral("Mã không hợp lệ");
        const QList<QVariantMap> found = co_await FirestoreService::instance().queryByField(normalised);
        if (found.isEmpty())
            co_return QStringLiteral("Mã khuyến mãi không tồn tại");
        co_return co_await redeemFound(found.first(), normalised);
    } catch (const std::exception& error) {
        printLine(QStringLiteral("redeemVoucher error: ") + describe(error));
    } catch (...) {
        printLine(QStringLiteral("redeemVoucher error: unknown"));
    }
    co_return failed;
}

QCoro::Task<std::optional<QString>> CreditVouchers::redeemFound(QVariantMap voucher, QString code)
{
    const QString failed = QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.");
    const QVariant id = voucher.value(QStringLiteral("id"));
    const QVariant expiresAt = voucher.value(QStringLiteral("expiresAt"));
    const QVariant maxUses = voucher.value(QStringLiteral("maxUses"));
    const QVariant usedCount = voucher.value(QStringLiteral("usedCount"));
    const QVariant discount = voucher.value(QStringLiteral("discountCredits"));
    const auto optionalInteger = [](const QVariant& value) { return isAbsent(value) || isInteger(value); };
    if (id.typeId() != QMetaType::QString ||
        !(isAbsent(expiresAt) || expiresAt.typeId() == QMetaType::QDateTime) || !optionalInteger(maxUses) ||
        !optionalInteger(usedCount) || !optionalInteger(discount))
        throw AppException(QStringLiteral("The voucher document is malformed"));

    if (!isTrue(voucher.value(QStringLiteral("isActive"))))
        co_return QStringLiteral("Mã khuyến mãi đã ngừng hoạt động");
    const QDateTime now = Clock::instance().now();
    if (!isAbsent(expiresAt) && expiresAt.toDateTime() < now)
        co_return QStringLiteral("Mã khuyến mãi đã hết hạn");
    const qint64 uses = isAbsent(usedCount) ? 0 : usedCount.toLongLong();
    if (!isAbsent(maxUses) && maxUses.toLongLong() > 0 && uses >= maxUses.toLongLong())
        co_return QStringLiteral("Mã khuyến mãi đã hết lượt sử dụng");
    FirestoreService& firestore = FirestoreService::instance();
    const DocumentPath marker = userDoc().child(QStringLiteral("used_vouchers")).child(id.toString());
    if (co_await firestore.getDocument(marker))
        co_return QStringLiteral("Bạn đã sử dụng mã này rồi");

    const qint64 credits = isAbsent(discount) ? 0 : discount.toLongLong();
    const CreditAccount::AccountRead account = co_await account_.readAccount();
    const std::optional<qint64> raised = credit::checkedAdd(account.balance, credits);
    if (!account.ok || !raised || !fitsBalance(*raised))
        co_return failed;
    // The marker goes first and only where none exists, so that no failure or race can credit
    // the same voucher twice.
    const QVariantMap markerFields{{QStringLiteral("code"), code},
                                   {QStringLiteral("usedAt"), TypedValueCodec::formatTimestamp(now)}};
    switch (co_await firestore.createDocument(marker, markerFields)) {
    case FirestoreService::CreateResult::Created:
        break;
    case FirestoreService::CreateResult::AlreadyExists:
        co_return QStringLiteral("Bạn đã sử dụng mã này rồi");
    case FirestoreService::CreateResult::Failed:
        co_return failed;
    }
    const qint64 newBalance = *raised;
    const QVariantMap balanceField{{QStringLiteral("credits"), qlonglong(newBalance)}};
    if (!co_await firestore.setDocument(userDoc(), balanceField)) {
        // Nothing was credited: the voucher stays usable for another try.
        if (!co_await firestore.deleteDocument(marker))
            printLine(QStringLiteral("CreditService: used-voucher marker left after a failed credit: ") +
                      id.toString());
        co_return failed;
    }
    co_await operations_.addTransaction(QStringLiteral("voucher"), credits,
                                        QStringLiteral("Mã khuyến mãi: ") + code);
    const DocumentPath voucherPath = DocumentPath::fromSegments({QStringLiteral("vouchers"), id.toString()});
    const QVariantMap counted{{QStringLiteral("usedCount"), qlonglong(credit::saturatedAdd(uses, 1))}};
    if (!co_await firestore.setDocument(voucherPath, counted))
        printLine(QStringLiteral("CreditService: voucher use not counted: ") + id.toString());
    service_.notifyCredits(int(newBalance));
    co_return std::nullopt;
}

} // namespace velantis

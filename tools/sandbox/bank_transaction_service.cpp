/*
 * Simulates a bank's transaction-list API for the sandbox. handle sends admin paths to admin,
 * which validates a JSON body and calls book. Other matched requests must be GET and go to list,
 * which filters, sorts and renders bookings_. book can also be called directly: it gives each
 * entry the next id and a UTC+7 time cut to the second, and drops the oldest entries beyond
 * kMaxTransactions. saveState and loadState carry bookings_ and nextId_ through a restart, with
 * dates in the same text format list prints.
 */
#include "tools/sandbox/bank_transaction_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace velantis::sandbox {
namespace {

const QString kListPath = QStringLiteral("/userapi/transactions/list");
const QString kAdminPrefix = QStringLiteral("/__admin/banktransactions/");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

LocalHttpResponse listError(int status, const QString& message)
{
    return LocalHttpResponse::json(
        status, QJsonDocument(QJsonObject{
                    {"status", status}, {"error", message}, {"messages", QJsonObject{{"success", false}}}}));
}

LocalHttpResponse adminError(int status, const QString& message)
{
    return LocalHttpResponse::json(status, QJsonDocument(QJsonObject{{"error", message}}));
}

// Amounts are whole dong, so the two decimals are always zero: 150000 becomes "150000.00".
QString money(qint64 amount)
{
    return QString::number(amount) + QStringLiteral(".00");
}

// "YYYY-MM-DD HH:MM:SS" in the bank's time; invalid otherwise.
QDateTime parseBankTime(const QString& text)
{
    const QDateTime wall = QDateTime::fromString(text, kDateTimeFormat);
    if (!wall.isValid())
        return {};
    // The text carries no zone, so it is read as wall time at UTC+7 rather than in the machine's
    // local zone.
    return QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC, BankTransactionService::kUtcOffsetSeconds);
}

// "YYYY-MM-DD" (the day's start) or "YYYY-MM-DD HH:MM:SS", in the bank's time; invalid otherwise.
QDateTime parseDateMin(const QString& text)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, BankTransactionService::kUtcOffsetSeconds);
    return parseBankTime(text);
}

} // namespace

bool BankTransactionService::matches(const LocalHttpRequest& request) const
{
    return request.path == kListPath || request.path.startsWith(kAdminPrefix);
}

QCoro::Task<LocalHttpResponse> BankTransactionService::handle(LocalHttpRequest request)
{
    if (request.path.startsWith(kAdminPrefix))
        co_return admin(request);
    if (request.method != "GET")
        co_return listError(405, QStringLiteral("method not allowed"));
    co_return list(request);
}

LocalHttpResponse BankTransactionService::list(const LocalHttpRequest& request) const
{
    const QByteArray authorization = request.header("Authorization");
    // Only a non-empty bearer value is required; any key is accepted.
    if (!authorization.startsWith("Bearer ") || authorization.mid(7).trimmed().isEmpty())
        return listError(401, QStringLiteral("unauthorized"));

    const QString account =
        request.query.queryItemValue(QStringLiteral("account_number"), QUrl::FullyDecoded);
    QDateTime from;
    if (request.query.hasQueryItem(QStringLiteral("transaction_date_min"))) {
        from = parseDateMin(
            request.query.queryItemValue(QStringLiteral("transaction_date_min"), QUrl::FullyDecoded));
        // A present but unreadable date is an error rather than ignored, so a malformed filter
        // never returns everything.
        if (!from.isValid())
            return listError(400, QStringLiteral("transaction_date_min must be YYYY-MM-DD"));
    }
    int limit = kDefaultLimit;
    if (request.query.hasQueryItem(QStringLiteral("limit"))) {
        bool ok = false;
        limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        // toInt fails on non-digits. "abc" and "0" both answer 400, the second through the range
        // check.
        if (!ok || limit < 1 || limit > kMaxLimit)
            return listError(400, QStringLiteral("limit must be 1 to 5000"));
    }

    QList<Booking> chosen;
    // An empty or missing account_number matches every account, and an invalid `from` means no
    // date filter.
    for (const Booking& booking : bookings_) {
        if ((account.isEmpty() || booking.accountNumber == account) &&
            (!from.isValid() || booking.date >= from))
            chosen.append(booking);
    }
    // Newest first. Bookings in the same second fall back to the higher id, the later booking,
    // first.
    std::stable_sort(chosen.begin(), chosen.end(), [](const Booking& a, const Booking& b) {
        return a.date != b.date ? a.date > b.date : a.id > b.id;
    });
    QJsonArray transactions;
    // limit is at least 1 here; mid returns fewer items when fewer bookings match.
    for (const Booking& booking : chosen.mid(0, limit)) {
        transactions.append(QJsonObject{
            {"id", QString::number(booking.id)},
            {"bank_brand_name", QStringLiteral("MBBank")},
            {"account_number", booking.accountNumber},
            {"transaction_date", booking.date.toString(kDateTimeFormat)},
            {"amount_out", money(0)},
            {"amount_in", money(booking.amount)},
            {"accumulated", money(0)},
            {"transaction_content", booking.content},
            {"reference_number", QStringLiteral("FT%1").arg(booking.id, 10, 10, QLatin1Char('0'))},
            {"code", QJsonValue::Null},
            {"sub_account", QJsonValue::Null},
            {"bank_account_id", QStringLiteral("1")},
        });
    }
    return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{
                                            {"status", 200},
                                            {"error", QJsonValue::Null},
                                            {"messages", QJsonObject{{"success", true}}},
                                            {"transactions", transactions},
                                        }));
}

LocalHttpResponse BankTransactionService::admin(const LocalHttpRequest& request)
{
    // The admin prefix has a single endpoint, POST .../book. Any other method or subpath answers
    // 404.
    if (request.method != "POST" || request.path != kAdminPrefix + QStringLiteral("book"))
        return adminError(404, QStringLiteral("not found"));
    const QJsonObject body = request.json().object();
    const QJsonValue content = body.value("content");
    const QJsonValue amount = body.value("amount");
    if (!content.isString() || content.toString().trimmed().isEmpty())
        return adminError(400, QStringLiteral("content must be a non-empty text"));
    // The amount must be a whole, positive JSON number. 1.5 fails because toInteger yields 0 for
    // it, and 0 or -5 fail the sign test.
    if (!amount.isDouble() || amount.toDouble() != double(amount.toInteger()) || amount.toInteger() <= 0)
        return adminError(400, QStringLiteral("amount must be a positive whole number of dong"));
    QDateTime date;
    if (body.contains("date")) {
        // A missing date books now. A present date must parse; a non-text value reads as empty and
        // is rejected.
        date = parseBankTime(body.value("date").toString());
        if (!date.isValid())
            return adminError(400, QStringLiteral("date must be YYYY-MM-DD HH:MM:SS"));
    }
    // A missing or non-text accountNumber falls back to the sandbox's receiving account.
    const QString account = body.value("accountNumber").toString(QString::fromLatin1(kAccountNumber));
    const qint64 id = book(content.toString(), amount.toInteger(), date, account);
    return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{{"id", QString::number(id)}}));
}

qint64 BankTransactionService::book(const QString& content, qint64 amount, QDateTime date,
                                    const QString& accountNumber)
{
    // Converting to the UTC+7 offset keeps the instant but makes its wall time the bank's, as list
    // prints it.
    Booking booking{
        nextId_++, accountNumber, content, amount,
        (date.isValid() ? date : QDateTime::currentDateTimeUtc()).toOffsetFromUtc(kUtcOffsetSeconds)};
    // Dropping milliseconds makes the stored time equal to what saveState writes and loadState
    // reads back. It also keeps date comparisons to the second.
    booking.date.setTime(
        QTime(booking.date.time().hour(), booking.date.time().minute(), booking.date.time().second()));
    bookings_.append(booking);
    // Bookings are appended in booking order, so the front holds the oldest.
    while (bookings_.size() > kMaxTransactions)
        bookings_.removeFirst();
    return booking.id;
}

QJsonObject BankTransactionService::saveState() const
{
    QJsonArray list;
    for (const Booking& booking : bookings_) {
        list.append(QJsonObject{{"id", booking.id},
                                {"accountNumber", booking.accountNumber},
                                {"content", booking.content},
                                {"amount", booking.amount},
                                {"date", booking.date.toString(kDateTimeFormat)}});
    }
    return {{"bookings", list}, {"nextId", nextId_}};
}

void BankTransactionService::loadState(const QJsonObject& state)
{
    for (const QJsonValue& value : state.value("bookings").toArray()) {
        const QJsonObject object = value.toObject();
        // Entries whose date does not parse are skipped rather than loaded with an invalid date.
        const QDateTime date = parseBankTime(object.value("date").toString());
        if (!date.isValid())
            continue;
        bookings_.append({object.value("id").toInteger(), object.value("accountNumber").toString(),
                          object.value("content").toString(), object.value("amount").toInteger(), date});
    }
    // A missing or non-positive nextId restarts numbering at 1.
    nextId_ = qMax<qint64>(state.value("nextId").toInteger(1), 1);
}

void BankTransactionService::reset()
{
    bookings_.clear();
    nextId_ = 1;
}

} // namespace velantis::sandbox

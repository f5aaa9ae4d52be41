/*
 * Reads one entry of a bank service's answer into an id, a content and an amount, and decides with
 * pays() whether that entry settles a transfer code at a price. Each field is looked up under
 * several member names in a fixed order. Numbers are first turned into text, so a string amount
 * and a numeric amount go through the same parsing. An amount is kept exact when it parses as a
 * whole number and becomes a real number otherwise; anything else throws AppException.
 */
#include "core/app/bank_transaction.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <optional>

#include "platform/app_exception.h"
#include "platform/document_path.h"

namespace velantis {
namespace {

// The first of `keys` that is present and not null.
QJsonValue firstOf(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    // The first key present wins: an object with both "transactions" and "data" yields
    // "transactions". A null member is skipped like a missing one.
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// A whole number in decimal digits (exact up to 2^53), else none.
std::optional<QString> wholeNumberText(const QJsonValue& value)
{
    const double number = value.toDouble();
    // Only numbers with no fraction and a magnitude below 9e15 convert, a range where a double
    // holds every integer exactly; 299000.0 gives "299000", while 1.5 or 1e16 give none.
    if (std::trunc(number) == number && std::abs(number) < 9.0e15)
        return QString::number(qint64(number));
    return std::nullopt;
}

// An amount as text: a number in the shortest form that reads back the same.
QString amountAsText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // A fractional number keeps 17 significant digits, enough to read back the same double.
        return wholeNumberText(value).value_or(QString::number(value.toDouble(), 'g', 17));
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString idAsText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return wholeNumberText(value).value_or(QString());
    return {};
}

} // namespace

QJsonArray BankTransaction::listOf(const QJsonObject& answer)
{
    const QJsonValue list = firstOf(answer, {"transactions", "data", "list"});
    if (list.isUndefined())
        return {};
    // A member that is present but not a list throws, so a malformed answer is not mistaken for an
    // empty list.
    if (!list.isArray())
        throw AppException(QStringLiteral("the transaction list is not a list"));
    return list.toArray();
}

BankTransaction BankTransaction::read(const QJsonValue& entry)
{
    if (!entry.isObject())
        throw AppException(QStringLiteral("entry is not an object"));
    const QJsonObject object = entry.toObject();
    BankTransaction transaction;
    transaction.id = idAsText(object.value(QLatin1String("id")));
    const QJsonValue content = firstOf(object, {"transaction_content", "content", "description"});
    if (!content.isUndefined() && !content.isString())
        throw AppException(QStringLiteral("content is not text"));
    transaction.content = content.toString();

    const QJsonValue amount = firstOf(object, {"amount_in", "transferAmount", "amount"});
    // A missing amount reads as 0, so such an entry only pays a price of 0 or less.
    const QString text = amount.isUndefined() ? QStringLiteral("0") : amountAsText(amount).trimmed();
    bool ok = false;
    // toLongLong accepts integer text only: "299000" stays exact, while "299000.0" fails here and
    // is read as a real number.
    const qint64 whole = text.toLongLong(&ok);
    if (ok) {
        transaction.amountWhole = whole;
        return transaction;
    }
    const double real = text.toDouble(&ok);
    // A non-finite value is refused, so pays() never compares against one.
    if (!ok || !std::isfinite(real))
        throw AppException(QStringLiteral("unreadable amount"));
    transaction.wholeAmount = false;
    transaction.amountReal = real;
    return transaction;
}

QString BankTransaction::normalise(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // E.g. "ck 123abc" becomes "CK123ABC", so a code typed in lower case or with spaces in the
    // transfer note still matches.
    return text.toUpper().remove(blanks);
}

bool BankTransaction::hasUsableId() const
{
    return DocumentPath::fromSegments({id}).isValid();
}

bool BankTransaction::pays(const QString& transferCode, qint64 price) const
{
    // The match is by containment: a note of "CHUYEN TIEN CK123ABC" pays the code "ck123abc". An
    // empty code normalises to "" and is contained in any content.
    if (!hasUsableId() || !normalise(content).contains(normalise(transferCode)))
        return false;
    // A real amount is compared as a double: 298999.99 does not pay a price of 299000.
    return wholeAmount ? amountWhole >= price : amountReal >= double(price);
}

} // namespace velantis

#include "core/app/bank_transaction.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

#include "platform/app_exception.h"

namespace velantis {
namespace {

// The first of `keys` that is present and not null.
QJsonValue firstOf(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString asText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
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

} // namespace

QJsonArray BankTransaction::listOf(const QJsonObject& answer)
{
    const QJsonValue list = firstOf(answer, {"transactions", "data", "list"});
    if (list.isUndefined())
        return {};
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
    transaction.content = asText(firstOf(object, {"transaction_content", "content", "description"}));

    const QJsonValue amount = firstOf(object, {"amount_in", "transferAmount", "amount"});
    const QString text = amount.isUndefined() ? QStringLiteral("0") : asText(amount).trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok) {
        transaction.amountWhole = whole;
        return transaction;
    }
    const double real = text.toDouble(&ok);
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
    return text.toUpper().remove(blanks);
}

bool BankTransaction::pays(const QString& transferCode, qint64 price) const
{
    if (!normalise(content).contains(normalise(transferCode)))
        return false;
    return wholeAmount ? amountWhole >= price : amountReal >= double(price);
}

QString BankTransaction::amountText() const
{
    return wholeAmount ? QString::number(amountWhole) : QString::number(amountReal, 'f', 2);
}

} // namespace velantis

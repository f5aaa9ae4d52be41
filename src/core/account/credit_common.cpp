/*
 * Shared helpers for the credit code: logging, queueing work onto a QObject's thread, testing
 * whether a uid is signed in, building the users/{uid} path, and strict reading of typed field
 * values. A balance is accepted only as an integer within int range. The checked arithmetic
 * reports 64-bit overflow as nullopt; the saturated forms clamp to the qint64 bound the overflow
 * went towards.
 */
#include "core/account/credit_common.h"

#include <QDebug>
#include <QMetaObject>

#include <cmath>
#include <limits>

#include "platform/app_exception.h"
#include "platform/transport_exception.h"
#include "platform/typed_value_codec.h"

namespace velantis::credit {

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

void onMainThread(QObject* context, std::function<void()> task)
{
    // With a queued connection the task runs later, from the event loop of context's thread, even
    // when the caller is already on that thread.
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

bool signedIn(const QString& uid)
{
    return uid != kAnonymous;
}

DocumentPath userDocument(const QString& uid)
{
    return DocumentPath::fromSegments({QStringLiteral("users"), uid});
}

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    case QMetaType::ULongLong:
        // An unsigned value is accepted only if it fits qint64. For example, 2^63 is rejected so
        // that toLongLong cannot wrap it to a negative number.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

std::optional<qint64> wholeNumber(const QVariant& value)
{
    if (isInteger(value))
        return value.toLongLong();
    // Doubles holding a whole number convert, e.g. 42.0 gives 42, while 42.5, NaN and infinity
    // give nullopt.
    if (value.typeId() != QMetaType::Double)
        return std::nullopt;
    // Beyond 2^53 a double no longer tells neighbouring integers apart.
    constexpr double kExact = 9007199254740992.0;
    const double real = value.toDouble();
    // Even an integral double above 2^53, such as 2^53 + 2, is rejected.
    if (!std::isfinite(real) || std::trunc(real) != real || std::abs(real) > kExact)
        return std::nullopt;
    return qint64(real);
}

bool isTrue(const QVariant& value)
{
    // Only a real bool true counts; the string "true" and the number 1 are both false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool isAbsent(const QVariant& value)
{
    return !value.isValid() || TypedValueCodec::isNone(value);
}

bool fitsBalance(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

TransportException malformedAccount(const QString& detail)
{
    printLine(QStringLiteral("CreditService: ") + detail);
    return TransportException(TransportException::Kind::BadAnswer);
}

int balanceOf(const QVariantMap& fields)
{
    const QVariant credits = fields.value(QStringLiteral("credits"));
    // A missing or null credits field reads as 0 instead of throwing.
    if (isAbsent(credits))
        return 0;
    // Integral doubles are accepted: 12.0 gives 12, while 12.5 throws.
    if (credits.typeId() == QMetaType::Double) {
        const double real = credits.toDouble();
        if (!std::isfinite(real) || real != std::trunc(real))
            throw malformedAccount(QStringLiteral("The account's credits value is not an integer"));
        // Both bounds are exact in a double.
        if (real < std::numeric_limits<int>::min() || real > std::numeric_limits<int>::max())
            throw malformedAccount(QStringLiteral("The account's credits value is out of range"));
        return int(real);
    }
    if (!isInteger(credits))
        throw malformedAccount(QStringLiteral("The account's credits value is not an integer"));
    // For example, a LongLong of 2^31 throws as out of range.
    if (!fitsBalance(credits.toLongLong()))
        throw malformedAccount(QStringLiteral("The account's credits value is out of range"));
    return int(credits.toLongLong());
}

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

qint64 saturatedAdd(qint64 a, qint64 b)
{
    // An addition can only overflow in the direction of b's sign, e.g. kMax + 1 gives kMax, and
    // kMin + (-1) gives kMin.
    return checkedAdd(a, b).value_or(b > 0 ? kMax : kMin);
}

qint64 saturatedSub(qint64 a, qint64 b)
{
    // Subtracting a negative number overflows upwards and a positive one downwards, e.g. kMin - 1
    // gives kMin.
    return checkedSub(a, b).value_or(b < 0 ? kMax : kMin);
}

qint64 saturatedMul(qint64 a, qint64 b)
{
    // On overflow the sign follows the operands' signs, e.g. kMin * -1 gives kMax.
    return checkedMul(a, b).value_or((a < 0) != (b < 0) ? kMin : kMax);
}

std::optional<qint64> checkedAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    // The GCC/Clang builtin stores the wrapped result and returns true on overflow; the result is
    // used only when it returns false.
    return __builtin_add_overflow(a, b, &result) ? std::nullopt : std::optional<qint64>(result);
}

std::optional<qint64> checkedSub(qint64 a, qint64 b)
{
    qint64 result = 0;
    return __builtin_sub_overflow(a, b, &result) ? std::nullopt : std::optional<qint64>(result);
}

std::optional<qint64> checkedMul(qint64 a, qint64 b)
{
    qint64 result = 0;
    return __builtin_mul_overflow(a, b, &result) ? std::nullopt : std::optional<qint64>(result);
}

} // namespace velantis::credit

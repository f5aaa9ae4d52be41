/*
 * Applies one commit field transform to a document's fields object, using FieldPath to find the
 * target and TypedValue to normalise, compare and match operands. apply() tests the transform keys
 * in a fixed order (setToServerValue, then increment, maximum and minimum, then the two array
 * forms), and the first key present decides the operation; later keys are ignored. Numeric results
 * come from the helpers below, which read integers from their decimal-string form and doubles
 * through TypedValueCodec.
 */
#include "tools/sandbox/field_transform.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

#include "platform/typed_value_codec.h"
#include "tools/sandbox/field_path.h"
#include "tools/sandbox/typed_value.h"

namespace velantis::sandbox {

namespace {

bool isInteger(const QJsonObject& value)
{
    return value.contains(QLatin1String("integerValue"));
}

qint64 integerOf(const QJsonObject& value)
{
    // Integers travel as decimal strings; a string that does not parse reads as 0.
    return value.value("integerValue").toString().toLongLong();
}

// A double that the codec cannot read becomes NaN, which then carries through sum() into the
// stored result.
double doubleOf(const QJsonObject& value)
{
    if (isInteger(value))
        return double(integerOf(value));
    return TypedValueCodec::doubleFromWire(value.value("doubleValue"))
        .value_or(std::numeric_limits<double>::quiet_NaN());
}

QJsonObject sum(const QJsonObject& a, const QJsonObject& b)
{
    if (isInteger(a) && isInteger(b)) {
        qint64 total = 0;
        // Integer plus integer saturates instead of wrapping, in the direction of b's sign: the
        // maximum plus 1 stays at the maximum, and the minimum plus -1 stays at the minimum.
        if (__builtin_add_overflow(integerOf(a), integerOf(b), &total))
            total =
                integerOf(b) > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return {{"integerValue", QString::number(total)}};
    }
    // A double on either side makes a double result: integer 2 plus double 0.5 gives doubleValue
    // 2.5.
    return {{"doubleValue", TypedValueCodec::doubleToWire(doubleOf(a) + doubleOf(b))}};
}

QJsonArray arrayOf(const std::optional<QJsonObject>& value)
{
    // A missing field reads as an empty array.
    if (!value)
        return {};
    return value->value("arrayValue").toObject().value("values").toArray();
}

bool containsValue(const QJsonArray& values, const QJsonObject& value)
{
    for (const auto& element : values) {
        if (TypedValue::equals(element.toObject(), value))
            return true;
    }
    return false;
}

QJsonObject arrayValue(const QJsonArray& values)
{
    // An empty array is written as {"arrayValue": {}} without a values key.
    return {{"arrayValue", values.isEmpty() ? QJsonObject{} : QJsonObject{{"values", values}}}};
}

} // namespace

std::optional<QJsonObject> FieldTransform::apply(QJsonObject& fields, const QJsonObject& transform,
                                                 const QString& requestTime, QString* error)
{
    const auto fail = [error](const QString& message) -> std::optional<QJsonObject> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // A malformed path fails before fields is touched. get() answers nullopt for an absent field,
    // which the branches below treat as having no current value.
    const std::optional<QStringList> path = FieldPath::parse(transform.value("fieldPath").toString());
    if (!path)
        return fail(QStringLiteral("invalid fieldPath in a field transform"));
    const std::optional<QJsonObject> current = FieldPath::get(fields, *path);

    if (transform.contains("setToServerValue")) {
        // Only REQUEST_TIME is accepted; the stored timestamp is requestTime exactly as the caller
        // passed it.
        if (transform.value("setToServerValue").toString() != QLatin1String("REQUEST_TIME"))
            return fail(QStringLiteral("setToServerValue must be REQUEST_TIME"));
        const QJsonObject value{{"timestampValue", requestTime}};
        FieldPath::set(fields, *path, value);
        return value;
    }
    // Only the first of these keys found in the transform is applied.
    for (const char* key : {"increment", "maximum", "minimum"}) {
        if (!transform.contains(QLatin1String(key)))
            continue;
        const std::optional<QJsonObject> operand =
            TypedValue::normalized(transform.value(QLatin1String(key)), error);
        // A normalisation failure and a non-numeric operand both end here, and this message
        // overwrites whatever normalized() wrote into error.
        if (!operand || !TypedValue::isNumber(*operand))
            return fail(QStringLiteral("%1 needs a numeric operand").arg(QLatin1String(key)));
        QJsonObject result = *operand;
        // With no numeric current value the operand itself is stored, so increment by 5 on a
        // missing field sets 5.
        if (current && TypedValue::isNumber(*current)) {
            if (qstrcmp(key, "increment") == 0)
                result = sum(*current, *operand);
            else if (qstrcmp(key, "maximum") == 0)
                result = TypedValue::compare(*current, *operand) >= 0 ? *current : *operand;
            else
                result = TypedValue::compare(*current, *operand) <= 0 ? *current : *operand;
        }
        FieldPath::set(fields, *path, result);
        return result;
    }
    for (const char* key : {"appendMissingElements", "removeAllFromArray"}) {
        if (!transform.contains(QLatin1String(key)))
            continue;
        const QJsonArray operands = transform.value(QLatin1String(key)).toObject().value("values").toArray();
        // A current value that is not an array is treated as an empty array and replaced by the
        // result.
        QJsonArray values = current && current->contains("arrayValue") ? arrayOf(current) : QJsonArray{};
        for (const auto& raw : operands) {
            const std::optional<QJsonObject> operand = TypedValue::normalized(raw, error);
            // Returns with error as normalized() set it. fields is still unchanged, because values
            // is a local copy written back only after every operand is processed.
            if (!operand)
                return std::nullopt;
            if (qstrcmp(key, "appendMissingElements") == 0) {
                // The check runs against values as it grows, so an operand repeated within the
                // same transform is added once.
                if (!containsValue(values, *operand))
                    values.append(*operand);
            } else {
                // Walks backwards so that removeAt() does not shift elements still to be checked;
                // every equal element is removed, not only the first.
                for (qsizetype i = values.size() - 1; i >= 0; --i) {
                    if (TypedValue::equals(values[i].toObject(), *operand))
                        values.removeAt(i);
                }
            }
        }
        FieldPath::set(fields, *path, arrayValue(values));
        // The array forms answer a null transform result, not the new array.
        return QJsonObject{{"nullValue", QJsonValue::Null}};
    }
    // No recognised key, so fields is left unchanged.
    return fail(QStringLiteral("unsupported field transform"));
}

} // namespace velantis::sandbox

/*
 * Parses a runQuery structuredQuery into a collection, a filter, orders, an offset and a limit,
 * and runs it over a DocumentStore. parse() checks the JSON from the top down and hands the where
 * clause to the recursive parseFilter(). run() takes the candidate documents of the collection and
 * keeps those that matches() accepts and that hold every ordered field; sort() then orders them,
 * and offset and limit cut the list. Field values are read through valueAt(), where an empty path
 * stands for the document's own name as a referenceValue, and TypedValue does every comparison, so
 * filters and ordering agree on equality and order.
 */
#include "tools/sandbox/structured_query.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/sandbox/field_path.h"
#include "tools/sandbox/typed_value.h"

namespace velantis::sandbox {

namespace {

// The pseudo-field for the document name. parsePath maps it to an empty path, and valueAt answers
// an empty path with the full name.
constexpr auto kName = QLatin1StringView("__name__");

// Every operator a fieldFilter accepts. parseFilter refuses any other, so matches() never meets an
// unknown field operator.
const QStringList kFieldOps{
    "LESS_THAN", "LESS_THAN_OR_EQUAL", "GREATER_THAN", "GREATER_THAN_OR_EQUAL", "EQUAL",
    "NOT_EQUAL", "ARRAY_CONTAINS",     "IN",           "ARRAY_CONTAINS_ANY",    "NOT_IN"};
// Operators whose value must be an arrayValue. parseFilter checks this, so matches() reads the
// list without checking its kind.
const QStringList kListOps{"IN", "ARRAY_CONTAINS_ANY", "NOT_IN"};
// matches() tests the first three by name and takes any other unary operator as IS_NOT_NAN.
const QStringList kUnaryOps{"IS_NAN", "IS_NULL", "IS_NOT_NAN", "IS_NOT_NULL"};

// Returns nullopt when FieldPath::parse refuses the text, and each caller reports that with its
// own message.
std::optional<QStringList> parsePath(const QString& text)
{
    if (text == kName)
        return QStringList{};
    return FieldPath::parse(text);
}

// An empty path yields a referenceValue of namePrefix plus the document's path, so __name__ is
// always present. Any other path yields what FieldPath::get finds in the fields. When it finds
// nothing, filters fail and run() drops the document.
std::optional<QJsonObject> valueAt(const QStringList& path, const QString& documentPath,
                                   const StoredDocument& document, const QString& namePrefix)
{
    if (path.isEmpty())
        return QJsonObject{{"referenceValue", namePrefix + documentPath}};
    return FieldPath::get(document.fields, path);
}

// The elements of an arrayValue. Any other kind gives an empty array, so ARRAY_CONTAINS on a
// non-array field matches nothing.
QJsonArray valuesOf(const QJsonObject& arrayValue)
{
    return arrayValue.value("arrayValue").toObject().value("values").toArray();
}

bool anyEquals(const QJsonArray& values, const QJsonObject& value)
{
    return std::any_of(values.begin(), values.end(), [&value](const QJsonValue& element) {
        return TypedValue::equals(element.toObject(), value);
    });
}

// limit and offset are 32-bit on the wire.
constexpr qint64 kMaxCount = std::numeric_limits<qint32>::max();

// Accepts a whole JSON number from 0 to kMaxCount, or an object whose value member is one,
// unwrapping recursively. For example, 3 gives 3 and {"value": 10} gives 10, while 2.5, -1 or the
// string "10" give nothing. The -1 default keeps non-numbers out of range.
std::optional<qint64> count(const QJsonValue& value)
{
    const double number = value.toDouble(-1);
    if (value.isDouble() && number >= 0 && number <= double(kMaxCount) && number == std::floor(number))
        return qint64(number);
    if (value.isObject())
        return count(value.toObject().value("value"));
    return std::nullopt;
}

} // namespace

std::optional<StructuredQuery> StructuredQuery::parse(const QJsonObject& query, QString* error)
{
    // Writes the message only when the caller passed an error slot, and always yields nullopt.
    const auto fail = [error](const QString& message) -> std::optional<StructuredQuery> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Refused keys are checked first, so a query using one fails with that message even if the
    // rest is malformed.
    for (const char* unsupported : {"select", "startAt", "endAt", "findNearest"}) {
        if (query.contains(QLatin1String(unsupported)))
            return fail(QStringLiteral("%1 is not supported by the sandbox").arg(QLatin1String(unsupported)));
    }
    StructuredQuery parsed;
    const QJsonArray from = query.value("from").toArray();
    // A missing or empty from, more than one entry, or an entry without a collectionId all fail
    // here.
    if (from.size() != 1 || from[0].toObject().value("collectionId").toString().isEmpty())
        return fail(QStringLiteral("from must name exactly one collectionId"));
    parsed.collectionId_ = from[0].toObject().value("collectionId").toString();
    // run() joins the id onto the parent path, so a slash would reach into another collection.
    if (parsed.collectionId_.contains(QLatin1Char('/')))
        return fail(QStringLiteral("collectionId must be one path segment"));
    parsed.allDescendants_ = from[0].toObject().value("allDescendants").toBool();

    // parseFilter writes its own error, so a failure here returns with no message of its own. A
    // where that is not an object reads as empty and fails in parseFilter.
    if (query.contains("where")) {
        parsed.where_ = parseFilter(query.value("where").toObject(), error);
        if (!parsed.where_)
            return std::nullopt;
    }
    for (const auto& entry : query.value("orderBy").toArray()) {
        const QJsonObject order = entry.toObject();
        const std::optional<QStringList> path =
            parsePath(order.value("field").toObject().value("fieldPath").toString());
        // A missing direction counts as ascending. DIRECTION_UNSPECIFIED is accepted and also
        // sorts ascending, since only DESCENDING sets the flag.
        const QString direction = order.value("direction").toString(QStringLiteral("ASCENDING"));
        if (!path)
            return fail(QStringLiteral("invalid orderBy field path"));
        if (direction != QLatin1String("ASCENDING") && direction != QLatin1String("DESCENDING") &&
            direction != QLatin1String("DIRECTION_UNSPECIFIED"))
            return fail(QStringLiteral("invalid orderBy direction"));
        parsed.orders_.append({*path, direction == QLatin1String("DESCENDING")});
    }
    if (query.contains("offset")) {
        const std::optional<qint64> offset = count(query.value("offset"));
        if (!offset)
            return fail(QStringLiteral("offset must be a whole number from 0 to %1").arg(kMaxCount));
        parsed.offset_ = *offset;
    }
    if (query.contains("limit")) {
        // A limit of 0 is allowed and makes run() return no documents. An absent limit leaves
        // limit_ empty, which means no cut.
        parsed.limit_ = count(query.value("limit"));
        if (!parsed.limit_)
            return fail(QStringLiteral("limit must be a whole number from 0 to %1").arg(kMaxCount));
    }
    return parsed;
}

std::optional<StructuredQuery::Filter> StructuredQuery::parseFilter(const QJsonObject& json, QString* error)
{
    const auto fail = [error](const QString& message) -> std::optional<Filter> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Keys are checked in the order fieldFilter, unaryFilter, compositeFilter. If an object holds
    // more than one, only the first one found is read.
    Filter filter;
    if (json.contains("fieldFilter")) {
        const QJsonObject field = json.value("fieldFilter").toObject();
        const std::optional<QStringList> path =
            parsePath(field.value("field").toObject().value("fieldPath").toString());
        if (!path)
            return fail(QStringLiteral("invalid filter field path"));
        filter.path = *path;
        filter.op = field.value("op").toString();
        if (!kFieldOps.contains(filter.op))
            return fail(QStringLiteral("invalid filter operator \"%1\"").arg(filter.op));
        // TypedValue normalizes the value and reports its own error, so filter values compare in
        // the same form as stored ones.
        const std::optional<QJsonObject> value = TypedValue::normalized(field.value("value"), error);
        if (!value)
            return std::nullopt;
        if (kListOps.contains(filter.op) && !value->contains("arrayValue"))
            return fail(QStringLiteral("%1 needs an arrayValue").arg(filter.op));
        filter.value = *value;
        return filter;
    }
    if (json.contains("unaryFilter")) {
        const QJsonObject unary = json.value("unaryFilter").toObject();
        const std::optional<QStringList> path =
            parsePath(unary.value("field").toObject().value("fieldPath").toString());
        if (!path)
            return fail(QStringLiteral("invalid filter field path"));
        // A unary filter keeps no value; its op alone decides the test.
        filter.type = Filter::Type::Unary;
        filter.path = *path;
        filter.op = unary.value("op").toString();
        if (!kUnaryOps.contains(filter.op))
            return fail(QStringLiteral("invalid unary operator \"%1\"").arg(filter.op));
        return filter;
    }
    if (json.contains("compositeFilter")) {
        const QJsonObject composite = json.value("compositeFilter").toObject();
        filter.type = Filter::Type::Composite;
        filter.op = composite.value("op").toString();
        if (filter.op != QLatin1String("AND") && filter.op != QLatin1String("OR"))
            return fail(QStringLiteral("compositeFilter op must be AND or OR"));
        // Children parse recursively, so composites nest to any depth. The first bad child aborts
        // the whole filter with that child's error.
        for (const auto& child : composite.value("filters").toArray()) {
            std::optional<Filter> parsed = parseFilter(child.toObject(), error);
            if (!parsed)
                return std::nullopt;
            filter.children.append(std::move(*parsed));
        }
        // An empty filters list is refused, which stops AND from matching everything and OR from
        // matching nothing.
        if (filter.children.isEmpty())
            return fail(QStringLiteral("compositeFilter needs filters"));
        return filter;
    }
    return fail(QStringLiteral("where needs a fieldFilter, unaryFilter or compositeFilter"));
}

bool StructuredQuery::matches(const Filter& filter, const QString& path, const StoredDocument& document,
                              const QString& namePrefix)
{
    // AND needs every child to match and OR at least one. Both stop at the first child that
    // decides the result.
    if (filter.type == Filter::Type::Composite) {
        const auto test = [&](const Filter& child) { return matches(child, path, document, namePrefix); };
        return filter.op == QLatin1String("AND")
                   ? std::all_of(filter.children.begin(), filter.children.end(), test)
                   : std::any_of(filter.children.begin(), filter.children.end(), test);
    }
    const std::optional<QJsonObject> value = valueAt(filter.path, path, document, namePrefix);
    // A document without the field matches no field or unary filter, including NOT_EQUAL, NOT_IN
    // and IS_NULL.
    if (!value)
        return false;
    const QString& op = filter.op;
    if (filter.type == Filter::Type::Unary) {
        if (op == QLatin1String("IS_NULL"))
            return TypedValue::isNull(*value);
        if (op == QLatin1String("IS_NOT_NULL"))
            return !TypedValue::isNull(*value);
        if (op == QLatin1String("IS_NAN"))
            return TypedValue::isNaN(*value);
        // Any other unary op is IS_NOT_NAN, which also rejects null values.
        return !TypedValue::isNaN(*value) && !TypedValue::isNull(*value);
    }
    // A NaN field never matches EQUAL, even against a NaN filter value. NOT_EQUAL below rejects
    // null fields instead.
    if (op == QLatin1String("EQUAL"))
        return !TypedValue::isNaN(*value) && TypedValue::equals(*value, filter.value);
    if (op == QLatin1String("NOT_EQUAL"))
        return !TypedValue::isNull(*value) && !TypedValue::equals(*value, filter.value);
    if (op == QLatin1String("ARRAY_CONTAINS"))
        return anyEquals(valuesOf(*value), filter.value);
    // IN looks up the field's value in the filter's list. ARRAY_CONTAINS does the reverse and
    // looks up the filter value in the field's array.
    if (op == QLatin1String("IN"))
        return anyEquals(valuesOf(filter.value), *value);
    if (op == QLatin1String("NOT_IN"))
        return !TypedValue::isNull(*value) && !anyEquals(valuesOf(filter.value), *value);
    // True when any element of the field's array is in the filter's list. A field that is not an
    // array holds no elements and fails.
    if (op == QLatin1String("ARRAY_CONTAINS_ANY")) {
        const QJsonArray wanted = valuesOf(filter.value);
        const QJsonArray held = valuesOf(*value);
        return std::any_of(held.begin(), held.end(), [&wanted](const QJsonValue& element) {
            return anyEquals(wanted, element.toObject());
        });
    }
    // Range operators compare only values of the same type class, and never NaN.
    if (TypedValue::typeRank(*value) != TypedValue::typeRank(filter.value) || TypedValue::isNaN(*value) ||
        TypedValue::isNaN(filter.value))
        return false;
    // Integers and doubles share a rank, so mixed numbers compare. A field of integerValue 3
    // against LESS_THAN doubleValue 3.5 gives order -1 and matches. A string field against a
    // number filter fails the rank check above.
    const int order = TypedValue::compare(*value, filter.value);
    if (op == QLatin1String("LESS_THAN"))
        return order < 0;
    if (op == QLatin1String("LESS_THAN_OR_EQUAL"))
        return order <= 0;
    if (op == QLatin1String("GREATER_THAN"))
        return order > 0;
    // Only GREATER_THAN_OR_EQUAL is left, since parseFilter admits no other operator.
    return order >= 0;
}

QList<std::pair<QString, const StoredDocument*>>
StructuredQuery::run(const DocumentStore& store, const QString& parentPath, const QString& namePrefix) const
{
    // With allDescendants, the store's group lookup takes parentPath and the collection id.
    // Otherwise only direct children of one collection path count: parentPath users/u1 with
    // collectionId orders reads users/u1/orders, and an empty parent reads the top-level orders.
    QList<std::pair<QString, const StoredDocument*>> candidates =
        allDescendants_
            ? store.group(parentPath, collectionId_)
            : store.children(parentPath.isEmpty() ? collectionId_
                                                  : parentPath + QLatin1Char('/') + collectionId_);
    QList<std::pair<QString, const StoredDocument*>> found;
    for (const auto& candidate : candidates) {
        if (where_ && !matches(*where_, candidate.first, *candidate.second, namePrefix))
            continue;
        // A document missing any ordered field is left out rather than sorted as null. A __name__
        // order never drops anything.
        const bool ordered = std::all_of(orders_.begin(), orders_.end(), [&](const Order& order) {
            return valueAt(order.path, candidate.first, *candidate.second, namePrefix).has_value();
        });
        if (ordered)
            found.append(candidate);
    }
    sort(found, orders_, namePrefix);
    // The clamped offset makes mid return an empty list when the offset passes the end.
    found = found.mid(qMin<qint64>(offset_, found.size()));
    // The cut comes after sorting and offset, so limit counts documents from the offset on.
    if (limit_ && *limit_ < found.size())
        found.resize(*limit_);
    return found;
}

// Turns "age desc, name" into age descending, then name ascending. Empty comma parts are skipped,
// so empty text gives an empty list rather than a failure. Directions ignore case. A part with
// more than two words, a bad path or another direction word fails the whole text.
std::optional<QList<StructuredQuery::Order>> StructuredQuery::parseOrderText(const QString& text)
{
    QList<Order> orders;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.size() > 2)
            return std::nullopt;
        const std::optional<QStringList> path = parsePath(words[0]);
        if (!path)
            return std::nullopt;
        const QString direction = words.size() == 2 ? words[1].toLower() : QStringLiteral("asc");
        if (direction != QLatin1String("asc") && direction != QLatin1String("desc"))
            return std::nullopt;
        orders.append({*path, direction == QLatin1String("desc")});
    }
    return orders;
}

void StructuredQuery::sort(QList<std::pair<QString, const StoredDocument*>>& documents,
                           const QList<Order>& orders, const QString& namePrefix)
{
    // Documents equal on every order are ranked by name. The name order follows the direction of
    // the last order, or is ascending when there is no order.
    const bool lastDescending = !orders.isEmpty() && orders.last().descending;
    std::stable_sort(documents.begin(), documents.end(), [&](const auto& a, const auto& b) {
        for (const Order& order : orders) {
            const std::optional<QJsonObject> x = valueAt(order.path, a.first, *a.second, namePrefix);
            const std::optional<QJsonObject> y = valueAt(order.path, b.first, *b.second, namePrefix);
            // A missing value becomes an empty object, which TypedValue ranks as null, so it sorts
            // before any present value. sort() itself drops nothing.
            const int compared = TypedValue::compare(x.value_or(QJsonObject{}), y.value_or(QJsonObject{}));
            if (compared != 0)
                return order.descending ? compared > 0 : compared < 0;
        }
        // Names compare as referenceValues, segment by segment, the same way __name__ filters do.
        const int byName = TypedValue::compare(QJsonObject{{"referenceValue", namePrefix + a.first}},
                                               QJsonObject{{"referenceValue", namePrefix + b.first}});
        return lastDescending ? byName > 0 : byName < 0;
    });
}

} // namespace velantis::sandbox

/*
 * Turns a stored document's typed fields into a SavedWorkflow of plain values. fromFirestore reads
 * name and updatedAt itself and hands the nodes and connections fields to readMaps, which decodes
 * each element through readValue. readValue recurses through nested maps and lists and fails the
 * whole value when any part has an unreadable shape. readMaps then drops only that element, while
 * parseValue turns the failure into null.
 */
#include "core/workflow/saved_workflow.h"

#include <QDebug>
#include <QJsonArray>

#include "platform/clock.h"
#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

// noquote keeps qDebug from wrapping the QString in quotes and escaping it, so the line reads as
// written.
void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

// The readable maps of one array field ("nodes", "connections"); what cannot be read is left out
// with a line naming the workflow, the field and the element's position.
QList<QVariantMap> readMaps(const QString& id, const QJsonObject& fields, const QString& key)
{
    QList<QVariantMap> maps;
    const QJsonValue field = fields.value(key);
    // A missing field gives an empty list with no line printed; only a field that is present but
    // malformed is reported.
    if (field.isUndefined())
        return maps;
    const QString where = QStringLiteral("SavedWorkflow: workflow \"") + id + QStringLiteral("\": ");
    const QJsonValue array = field.toObject().value(QLatin1String("arrayValue"));
    const QJsonValue values = array.toObject().value(QLatin1String("values"));
    // An absent values key stands for an empty stored array and yields no maps; a values key of
    // any other kind, or an arrayValue that is not an object, drops the whole field.
    if (!array.isObject() || !(values.isUndefined() || values.isArray())) {
        printLine(where + key + QStringLiteral(" is not a list, left out"));
        return maps;
    }
    const QJsonArray elements = values.toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue mapValue = elements.at(i).toObject().value(QLatin1String("mapValue"));
        std::optional<QVariant> decoded;
        // Only map elements are decoded; without this a string or number element would turn into
        // an empty map through toMap instead of being skipped.
        if (mapValue.isObject())
            decoded = SavedWorkflow::readValue(elements.at(i));
        if (!decoded) {
            // Positions count from one: the third element is reported as #3.
            printLine(where + key + QStringLiteral(" #%1 cannot be read, skipped").arg(i + 1));
            continue;
        }
        maps.append(decoded->toMap());
    }
    return maps;
}

} // namespace

std::optional<QVariant> SavedWorkflow::readValue(const QJsonValue& typedValue)
{
    if (!typedValue.isObject())
        return std::nullopt;
    const QJsonObject typed = typedValue.toObject();
    if (typed.contains(QLatin1String("stringValue")))
        return typed.value(QLatin1String("stringValue")).toVariant();
    if (typed.contains(QLatin1String("integerValue"))) {
        const QJsonValue raw = typed.value(QLatin1String("integerValue"));
        if (const std::optional<qint64> whole = TypedValueCodec::integerFromWire(raw))
            return QVariant(qlonglong(*whole));
        // Text that the codec cannot parse as a whole number is kept as the raw JSON value, so it
        // stays text.
        return raw.toVariant();
    }
    if (typed.contains(QLatin1String("doubleValue")))
        return typed.value(QLatin1String("doubleValue")).toVariant();
    if (typed.contains(QLatin1String("booleanValue")))
        return typed.value(QLatin1String("booleanValue")).toVariant();
    if (typed.contains(QLatin1String("nullValue")))
        return TypedValueCodec::none();
    if (typed.contains(QLatin1String("mapValue"))) {
        const QJsonValue container = typed.value(QLatin1String("mapValue"));
        const QJsonValue fields = container.toObject().value(QLatin1String("fields"));
        // Unlike a missing field, a map with no fields key reads as an empty map; a fields key of
        // any other kind fails.
        if (!container.isObject() || !(fields.isUndefined() || fields.isObject()))
            return std::nullopt;
        QVariantMap map;
        const QJsonObject members = fields.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            std::optional<QVariant> member = readValue(it.value());
            // One unreadable member fails this map and, through the recursion, every container
            // around it.
            if (!member)
                return std::nullopt;
            map.insert(it.key(), std::move(*member));
        }
        return map;
    }
    if (typed.contains(QLatin1String("arrayValue"))) {
        const QJsonValue container = typed.value(QLatin1String("arrayValue"));
        const QJsonValue values = container.toObject().value(QLatin1String("values"));
        if (!container.isObject() || !(values.isUndefined() || values.isArray()))
            return std::nullopt;
        QVariantList list;
        for (const QJsonValue& element : values.toArray()) {
            std::optional<QVariant> item = readValue(element);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
        return list;
    }
    // Any other kind, such as a timestamp, has a readable shape but no value here, so it gives
    // null rather than nullopt.
    return TypedValueCodec::none();
}

QVariant SavedWorkflow::parseValue(const QJsonValue& typedValue)
{
    return readValue(typedValue).value_or(TypedValueCodec::none());
}

SavedWorkflow SavedWorkflow::fromFirestore(const QString& id, const QJsonObject& fields)
{
    SavedWorkflow workflow;
    workflow.id = id;
    const QJsonValue name =
        fields.value(QLatin1String("name")).toObject().value(QLatin1String("stringValue"));
    workflow.name = name.isString() ? name.toString() : QStringLiteral("Workflow");
    const QJsonValue updatedAt =
        fields.value(QLatin1String("updatedAt")).toObject().value(QLatin1String("timestampValue"));
    const QDateTime parsed = TypedValueCodec::parseTimestamp(updatedAt.toString());
    workflow.updatedAt = parsed.isValid() ? parsed : Clock::instance().now().toLocalTime();
    // Nodes and connections are read independently: a connection whose node was dropped is still
    // kept, for the loader to judge.
    workflow.nodes = readMaps(id, fields, QStringLiteral("nodes"));
    workflow.connections = readMaps(id, fields, QStringLiteral("connections"));
    return workflow;
}

} // namespace velantis

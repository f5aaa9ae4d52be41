/*
 * Parses dotted field paths into segment lists and reads, writes and removes values inside a
 * fields object whose nested maps are typed values shaped {"mapValue": {"fields": {...}}}. parse()
 * yields the segments, and get(), set() and remove() then walk them one map level per segment. The
 * helpers below unwrap and rewrap those typed map values. set() and remove() work on a copy of
 * each child level and write the rebuilt map back into its parent, so a change is made from the
 * innermost level outward.
 */
#include "tools/sandbox/field_path.h"

#include <QRegularExpression>

namespace velantis::sandbox {

namespace {

// The fields of a typed map value, or an empty object for anything that is not a map or has no
// fields, so callers can descend into a missing level without a special case.
QJsonObject mapFields(const QJsonValue& value)
{
    return value.toObject().value("mapValue").toObject().value("fields").toObject();
}

// Wraps fields back into a typed map value; an empty map is written as {"mapValue": {}} with no
// fields key.
QJsonObject mapValue(const QJsonObject& fields)
{
    return {{"mapValue", fields.isEmpty() ? QJsonObject{} : QJsonObject{{"fields", fields}}}};
}

bool isMap(const QJsonValue& value)
{
    return value.toObject().contains(QLatin1String("mapValue"));
}

} // namespace

std::optional<QStringList> FieldPath::parse(const QString& text, QString* error)
{
    // \A and \z anchor the pattern to the whole segment, so "a-b" fails rather than matching its
    // leading "a".
    static const QRegularExpression simple(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    const auto beyond = [error](const QString& message) -> std::optional<QStringList> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // The limit counts UTF-8 bytes, not characters: 1000 two-byte characters make 2000 bytes and
    // are refused. Only the two limit failures write `error`; a malformed path returns nullopt and
    // leaves it untouched.
    if (text.toUtf8().size() > kMaxPathBytes)
        return beyond(QStringLiteral("A field path may be at most %1 bytes long.").arg(kMaxPathBytes));
    QStringList segments;
    qsizetype i = 0;
    // Each pass reads one segment and the dot after it, and returns from inside; an empty text
    // fails on its empty unquoted segment.
    while (i <= text.size()) {
        QString segment;
        if (i < text.size() && text[i] == QLatin1Char('`')) {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const QChar c = text[i++];
                if (c == QLatin1Char('\\')) {
                    if (i >= text.size())
                        return std::nullopt;
                    segment.append(text[i++]);
                } else if (c == QLatin1Char('`')) {
                    closed = true;
                    break;
                } else {
                    segment.append(c);
                }
            }
            // An unterminated quote or an empty quoted segment (``) is malformed.
            if (!closed || segment.isEmpty())
                return std::nullopt;
        } else {
            const qsizetype dot = text.indexOf(QLatin1Char('.'), i);
            // For "meta.`due-date`" at i = 0, dot is 4, which gives the segment "meta" and leaves
            // i on the dot.
            segment = text.mid(i, dot < 0 ? -1 : dot - i);
            i = dot < 0 ? text.size() : dot;
            if (!simple.match(segment).hasMatch())
                return std::nullopt;
        }
        segments.append(segment);
        // Checked after each append, so a segment beyond kMaxDepth is refused as soon as it is
        // read.
        if (segments.size() > kMaxDepth)
            return beyond(QStringLiteral("A field path may have at most %1 segments.").arg(kMaxDepth));
        if (i == text.size())
            return segments;
        // After a quoted segment the next character must be a dot: "`a`b" fails here.
        if (text[i] != QLatin1Char('.'))
            return std::nullopt;
        ++i;
        // A trailing dot, as in "a.", leaves no segment after it and is malformed.
        if (i == text.size())
            return std::nullopt;
    }
    return std::nullopt;
}

// Every segment but the last must name a typed map; the last one's value comes back through
// toObject(), so a non-object leaf reads as an empty object. An empty path answers nullopt.
std::optional<QJsonObject> FieldPath::get(const QJsonObject& fields, const QStringList& path)
{
    QJsonObject level = fields;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const auto found = level.constFind(path[i]);
        if (found == level.constEnd())
            return std::nullopt;
        if (i + 1 == path.size())
            return found.value().toObject();
        if (!isMap(found.value()))
            return std::nullopt;
        level = mapFields(found.value());
    }
    return std::nullopt;
}

void FieldPath::set(QJsonObject& fields, const QStringList& path, const QJsonObject& value)
{
    if (path.isEmpty())
        return;
    if (path.size() == 1) {
        fields.insert(path.first(), value);
        return;
    }
    // A missing or non-map parent yields an empty child here, so the write replaces that parent
    // with a fresh map that holds only the new branch.
    QJsonObject child = mapFields(fields.value(path.first()));
    set(child, path.mid(1), value);
    fields.insert(path.first(), mapValue(child));
}

void FieldPath::remove(QJsonObject& fields, const QStringList& path)
{
    if (path.isEmpty() || !fields.contains(path.first()))
        return;
    if (path.size() == 1) {
        fields.remove(path.first());
        return;
    }
    if (!isMap(fields.value(path.first())))
        return;
    QJsonObject child = mapFields(fields.value(path.first()));
    // Returns before rebuilding when the leaf is absent, so removing a missing path leaves the
    // parent's stored value exactly as it was instead of re-wrapping it.
    if (!get(child, path.mid(1)))
        return;
    remove(child, path.mid(1));
    fields.insert(path.first(), mapValue(child));
}

} // namespace velantis::sandbox

/*
 * Keeps documents in a path-ordered map, so a lower_bound on a prefix reaches a collection's or a
 * subtree's documents in id order. commit() checks each write against the commit's own staged
 * state, applies the replacement or mask and then the transforms, and runs the guard on a
 * before/after view of every written path. Staged changes reach the map only after all of that
 * passes. Every write time comes from nextTimestamp(), whose counter load() raises to the newest
 * stored updateTime, so times keep increasing after a reload. put, remove and clear skip
 * preconditions and the guard.
 */
#include "tools/sandbox/document_store.h"

#include <QDateTime>

#include "tools/sandbox/field_path.h"
#include "tools/sandbox/field_transform.h"
#include "tools/sandbox/typed_value.h"

namespace velantis::sandbox {

namespace {

// Splits microseconds into milliseconds for QDateTime and appends the last three digits, e.g.
// 1700000000123456 gives "….123" plus "456Z".
QString formatMicros(qint64 micros)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC);
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1Z").arg(micros % 1000, 3, 10, QLatin1Char('0'));
}

// Treats the parsed pair as seconds and nanoseconds; text that does not parse yields 0, so it
// never raises lastMicros_ in load().
qint64 microsOf(const QString& text)
{
    const auto parsed = TypedValue::parseTimestamp(text);
    return parsed ? parsed->first * 1'000'000 + parsed->second / 1000 : 0;
}

// Compares parsed instants rather than text, so two spellings of one time match; text that does
// not parse on either side never matches.
bool sameTime(const QString& a, const QString& b)
{
    const auto x = TypedValue::parseTimestamp(a);
    const auto y = TypedValue::parseTimestamp(b);
    return x && y && *x == *y;
}

} // namespace

const StoredDocument* DocumentStore::find(const QString& path) const
{
    const auto found = documents_.find(path);
    return found == documents_.end() ? nullptr : &found->second;
}

// The map is ordered, so the scan starts at the first key at or after "users/" and stops at the
// first key outside it. Only keys with no further '/' are kept, e.g. "users/u1" but not
// "users/u1/transactions/t1".
QList<std::pair<QString, const StoredDocument*>> DocumentStore::children(const QString& collectionPath) const
{
    QList<std::pair<QString, const StoredDocument*>> out;
    const QString prefix = collectionPath + QLatin1Char('/');
    for (auto it = documents_.lower_bound(prefix); it != documents_.end() && it->first.startsWith(prefix);
         ++it) {
        if (!QStringView(it->first).mid(prefix.size()).contains(QLatin1Char('/')))
            out.append({it->first, &it->second});
    }
    return out;
}

// With an empty parent the prefix is empty and the whole map is scanned. A key matches when its
// second-to-last segment is collectionId, e.g. "users/u1/transactions/t1" for "transactions".
QList<std::pair<QString, const StoredDocument*>> DocumentStore::group(const QString& parentPath,
                                                                      const QString& collectionId) const
{
    QList<std::pair<QString, const StoredDocument*>> out;
    const QString prefix = parentPath.isEmpty() ? QString() : parentPath + QLatin1Char('/');
    for (auto it = documents_.lower_bound(prefix); it != documents_.end() && it->first.startsWith(prefix);
         ++it) {
        const QStringList segments = it->first.split(QLatin1Char('/'));
        if (segments.size() >= 2 && segments[segments.size() - 2] == collectionId)
            out.append({it->first, &it->second});
    }
    return out;
}

CommitResult DocumentStore::commit(const QList<DocumentWrite>& writes, const Guard& guard,
                                   const QString& namePrefix)
{
    CommitResult result;
    const QString commitTime = nextTimestamp();
    // Changes are staged here and reach documents_ only when every write has passed.
    std::map<QString, std::optional<StoredDocument>> staged;
    QStringList written; // each path once, in the order of its first write
    // Looks in staged first, so a later write sees earlier writes of the same commit; a staged
    // nullopt is a staged delete and reads as absent.
    const auto current = [&](const QString& path) -> const StoredDocument* {
        const auto found = staged.find(path);
        if (found != staged.end())
            return found->second ? &*found->second : nullptr;
        return find(path);
    };
    // Clears the per-write results and leaves commitTime empty, so a failed commit reports only
    // its error.
    const auto failed = [&result](DocumentError error) {
        result.error = std::move(error);
        result.results.clear();
        return result;
    };

    for (const DocumentWrite& write : writes) {
        const StoredDocument* before = current(write.path);
        const QString name = namePrefix + write.path;
        if (write.precondition.exists == true && !before)
            return failed({404, "NOT_FOUND", QStringLiteral("No document to update: ") + name});
        if (write.precondition.exists == false && before)
            return failed({409, "ALREADY_EXISTS", QStringLiteral("Document already exists: ") + name});
        // A required updateTime also fails when the document is absent; the message then names the
        // stored version "none".
        if (!write.precondition.updateTime.isEmpty() &&
            (!before || !sameTime(before->updateTime, write.precondition.updateTime))) {
            return failed(
                {400, "FAILED_PRECONDITION",
                 QStringLiteral("the stored version (%1) does not match the required base version (%2)")
                     .arg(before ? before->updateTime : QStringLiteral("none"),
                          write.precondition.updateTime)});
        }

        std::optional<StoredDocument> after;
        WriteResult writeResult;
        if (write.kind != DocumentWrite::Kind::Delete) {
            // A Delete leaves `after` empty; a Transform starts from the current fields unchanged.
            QJsonObject fields = before ? before->fields : QJsonObject{};
            if (write.kind == DocumentWrite::Kind::Update) {
                if (!write.mask) {
                    fields = write.fields;
                } else {
                    // Each masked path is copied from the write's fields, or removed when the
                    // write lacks it.
                    for (const QStringList& path : *write.mask) {
                        if (const std::optional<QJsonObject> value = FieldPath::get(write.fields, path))
                            FieldPath::set(fields, path, *value);
                        else
                            FieldPath::remove(fields, path);
                    }
                }
            }
            // Transforms run in order, all stamped with the same commitTime, each adding one entry
            // to transformResults.
            for (const auto& transform : write.fieldTransforms) {
                QString error;
                const std::optional<QJsonObject> value =
                    FieldTransform::apply(fields, transform.toObject(), commitTime, &error);
                if (!value)
                    return failed(DocumentError::invalidArgument(error));
                writeResult.transformResults.append(*value);
            }
            // Depth is checked after the transforms, since they can add nesting.
            if (TypedValue::nestingDepth(fields) > FieldPath::kMaxDepth)
                return failed(DocumentError::invalidArgument(
                    QStringLiteral("Maps and arrays may nest at most %1 levels deep: ")
                        .arg(FieldPath::kMaxDepth) +
                    name));
            // A write that leaves the fields equal keeps the earlier updateTime; createTime always
            // survives from the existing document.
            const bool changed = !before || before->fields != fields;
            after = StoredDocument{fields, before ? before->createTime : commitTime,
                                   changed ? commitTime : before->updateTime};
            writeResult.updateTime = after->updateTime;
        }
        // The staged entry is overwritten on each write, but `written` records a path only once,
        // at its first write, which sets the guard's order.
        if (!staged.count(write.path))
            written.append(write.path);
        staged[write.path] = std::move(after);
        result.results.append(writeResult);
    }

    if (guard) {
        // documents_ is still untouched here, so find() gives the state before the commit and
        // current() the state after it.
        const CommitView view([this](const QString& path) { return find(path); }, current);
        for (const QString& path : std::as_const(written)) {
            if (std::optional<DocumentError> refusal = guard(path, view))
                return failed(std::move(*refusal));
        }
    }

    // Nothing can fail past this point, which makes the commit all-or-nothing; staged entries are
    // applied in path order.
    for (auto& [path, document] : staged) {
        if (document)
            documents_[path] = std::move(*document);
        else
            documents_.erase(path);
    }
    result.commitTime = commitTime;
    return result;
}

void DocumentStore::put(const QString& path, const QJsonObject& fields)
{
    const QString time = nextTimestamp();
    const auto found = documents_.find(path);
    // Replacing an existing document keeps its createTime.
    const QString created = found == documents_.end() ? time : found->second.createTime;
    documents_[path] = StoredDocument{fields, created, time};
}

bool DocumentStore::remove(const QString& path)
{
    return documents_.erase(path) > 0;
}

void DocumentStore::clear()
{
    documents_.clear();
}

QString DocumentStore::nowText()
{
    // Reads the clock without advancing lastMicros_, so a readTime does not use up a write
    // timestamp.
    return formatMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
}

QString DocumentStore::nextTimestamp()
{
    // Two calls within the same microsecond still differ: with the clock at 5000 both times, they
    // return 5000 and then 5001.
    lastMicros_ = qMax(lastMicros_ + 1, QDateTime::currentMSecsSinceEpoch() * 1000);
    return formatMicros(lastMicros_);
}

QJsonObject DocumentStore::save() const
{
    QJsonObject documents;
    for (const auto& [path, document] : documents_) {
        documents.insert(path, QJsonObject{{"fields", document.fields},
                                           {"createTime", document.createTime},
                                           {"updateTime", document.updateTime}});
    }
    return documents;
}

// Merges into the documents already held without clearing them.
void DocumentStore::load(const QJsonObject& state)
{
    for (auto it = state.begin(); it != state.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        StoredDocument document{entry.value("fields").toObject(), entry.value("createTime").toString(),
                                entry.value("updateTime").toString()};
        lastMicros_ = qMax(lastMicros_, microsOf(document.updateTime));
        documents_[it.key()] = std::move(document);
    }
}

} // namespace velantis::sandbox

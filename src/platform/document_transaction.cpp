/*
 * Holds the state of one transaction attempt. Reads go through DocumentClient under the
 * transaction id and record each document's version, and writes pile up as JSON commit entries. A
 * read stores the update time, or "" for a missing document. The first set() to that path uses the
 * stored value up as a currentDocument precondition. createAt always requires the document to be
 * missing. DocumentClient reads writes() and firstReadFound() back through its friend access.
 */
#include "platform/document_transaction.h"

#include <QRandomGenerator>

#include <utility>

#include "platform/document_client.h"
#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

// Writes may only target a valid path with an even number of segments. A collection or invalid
// path throws before anything is queued.
void requireDocument(const DocumentPath& path)
{
    if (!path.isDocument())
        throw AppException(QStringLiteral("Invalid path: ") + path.toString());
}

} // namespace

QString DocumentTransaction::newDocumentId()
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    id.reserve(20);
    for (int i = 0; i < 20; ++i)
        id.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return id;
}

DocumentTransaction::DocumentTransaction(QString id, FirestoreEndpoint endpoint, std::optional<QString> token,
                                         const RequestBudget* budget)
    : id_(std::move(id)), endpoint_(std::move(endpoint)), token_(std::move(token)), budget_(budget)
{
}

QCoro::Task<DocumentSnapshot> DocumentTransaction::get(DocumentPath path)
{
    if (!writes_.isEmpty())
        throw AppException(QStringLiteral("A transaction reads every document before its first write"));
    // std::exchange sets anyRead_ and returns its old value, so first is true only for the first
    // get(). If that read throws, firstReadFound_ stays false and no later read sets it.
    const bool first = !std::exchange(anyRead_, true);
    DocumentClient& client = DocumentClient::instance();
    const DocumentClient::Call read = co_await client.read(path, id_, token_, client.timeoutWithin(budget_));
    if (!read.ok) {
        // Only ABORTED and UNAVAILABLE are marked retryable for the client. Any other status, or
        // none, is not.
        const bool retryable =
            read.status == QLatin1String("ABORTED") || read.status == QLatin1String("UNAVAILABLE");
        throw ReadError(read.error, read.status, retryable);
    }
    DocumentSnapshot snapshot = DocumentClient::snapshotOf(read);
    // The key is the raw path text. A second get() of the same path before any write overwrites
    // the stored version with the newer one.
    readVersions_.insert(path.toString(), snapshot.exists ? snapshot.updateTime : QString());
    if (first)
        firstReadFound_ = snapshot.exists;
    co_return snapshot;
}

QJsonObject DocumentTransaction::precondition(const DocumentPath& path)
{
    const auto it = readVersions_.constFind(path.toString());
    // A path that was never read gives an empty object. set() then leaves the condition out, so
    // that write is unconditional.
    if (it == readVersions_.constEnd())
        return {};
    const QString version = it.value();
    // Each read version is used once: after erasing it, only the first write to a read path
    // carries the check.
    readVersions_.erase(it);
    if (version.isEmpty())
        return QJsonObject{{QStringLiteral("exists"), false}};
    return QJsonObject{{QStringLiteral("updateTime"), version}};
}

void DocumentTransaction::set(DocumentPath path, QVariantMap fields, bool merge)
{
    requireDocument(path);
    QJsonObject write{{QStringLiteral("update"),
                       QJsonObject{{QStringLiteral("name"), endpoint_.resourceName(path)},
                                   {QStringLiteral("fields"), TypedValueCodec::encodeFields(fields)}}}};
    if (merge) {
        QJsonArray fieldPaths;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            fieldPaths.append(FirestoreEndpoint::fieldPath(it.key()));
        write.insert(QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), fieldPaths}});
    }
    const QJsonObject condition = precondition(path);
    if (!condition.isEmpty())
        write.insert(QStringLiteral("currentDocument"), condition);
    writes_.append(write);
}

DocumentPath DocumentTransaction::create(DocumentPath collectionPath, QVariantMap fields)
{
    if (!collectionPath.isCollection())
        throw AppException(QStringLiteral("Invalid path: ") + collectionPath.toString());
    const DocumentPath path = collectionPath.child(newDocumentId());
    createAt(path, std::move(fields));
    return path;
}

void DocumentTransaction::createAt(DocumentPath path, QVariantMap fields)
{
    requireDocument(path);
    // The write requires the document missing, whichever version of it was read.
    readVersions_.remove(path.toString());
    const QJsonObject write{
        {QStringLiteral("update"),
         QJsonObject{{QStringLiteral("name"), endpoint_.resourceName(path)},
                     {QStringLiteral("fields"), TypedValueCodec::encodeFields(fields)}}},
        {QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), false}}}};
    writes_.append(write);
}

} // namespace velantis

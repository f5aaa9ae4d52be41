/*
 * Serves a document database REST interface under
 * /v1/projects/{project}/databases/(default)/documents and a rule-free admin interface under
 * /__admin/documents/. respond() breaks the URL into a Target (project, name prefix, decoded path
 * segments, optional ":operation"), turns the bearer token into a Principal through
 * authenticate(), then dispatches by method and path shape to get, patch, create, delete, list,
 * runQuery or a transaction call. Every client write funnels through apply(), which gives
 * DocumentStore::commit a guard asking AccessRules::mayWrite about each path. Transactions live in
 * transactions_ under random ids and record the updateTime of each document they read; commit
 * compares those against the store and answers ABORTED on any change. Only the store is saved and
 * loaded as state.
 */
#include "tools/sandbox/document_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/sandbox/field_path.h"
#include "tools/sandbox/form_data.h"
#include "tools/sandbox/identity_service.h"
#include "tools/sandbox/random_text.h"
#include "tools/sandbox/sandbox.h"
#include "tools/sandbox/structured_query.h"
#include "tools/sandbox/typed_value.h"

namespace velantis::sandbox {

namespace {

// matches() claims both prefixes; respond() tests the admin one first, so admin paths never reach
// the REST parsing.
constexpr auto kApiPrefix = QLatin1StringView("/v1/projects/");
constexpr auto kAdminPrefix = QLatin1StringView("/__admin/documents/");
// When this many transactions are open, openTransaction evicts the one with the lowest sequence
// number, so the map never grows past this count.
constexpr qsizetype kMaxOpenTransactions = 1000;

// Page sizes and positions are 32-bit on the wire, as on the hosted service.
constexpr qint64 kMaxCount = std::numeric_limits<qint32>::max();

// Only a colon suffix in this list is split off as an operation; any other suffix stays part of
// the last path segment. Of these, respond() serves runQuery, beginTransaction, commit and
// rollback, and answers the rest as unsupported.
const QStringList kOperations{
    "runQuery",          "beginTransaction", "commit",         "rollback", "batchGet",
    "listCollectionIds", "batchWrite",       "partitionQuery", "listen",   "write"};

LocalHttpResponse ok(const QJsonObject& body)
{
    return LocalHttpResponse::json(200, QJsonDocument(body));
}

DocumentError notFound(const QString& message)
{
    return {404, "NOT_FOUND", message};
}

DocumentError invalidTransaction()
{
    return DocumentError::invalidArgument(
        QStringLiteral("The referenced transaction has expired or is no longer valid."));
}

// Segments are checked after percent-decoding, so an encoded slash such as "%2F" turns up here as
// a '/' inside one segment and is refused. An empty list passes.
bool validSegments(const QStringList& segments)
{
    return std::none_of(segments.begin(), segments.end(), [](const QString& segment) {
        return segment.isEmpty() || segment.contains(QLatin1Char('/')) || segment == QLatin1String(".") ||
               segment == QLatin1String("..");
    });
}

// Documents sit at an even depth (collection/id pairs): "users/u1" has two segments and qualifies,
// "users" has one and does not. An empty path splits into one empty segment and is refused
// explicitly.
bool isDocumentPath(const QString& path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    return !path.isEmpty() && segments.size() % 2 == 0 && validSegments(segments);
}

// With a mask, a fresh object is filled with only the masked paths that exist in the document, so
// a requested path the document lacks is simply absent. The "fields" key is left out when nothing
// remains.
QJsonObject render(const QString& namePrefix, const QString& path, const StoredDocument& document,
                   const std::optional<QList<QStringList>>& mask = std::nullopt)
{
    QJsonObject fields = document.fields;
    if (mask) {
        fields = {};
        for (const QStringList& fieldPath : *mask) {
            if (const std::optional<QJsonObject> value = FieldPath::get(document.fields, fieldPath))
                FieldPath::set(fields, fieldPath, *value);
        }
    }
    QJsonObject out{{"name", namePrefix + path},
                    {"createTime", document.createTime},
                    {"updateTime", document.updateTime}};
    if (!fields.isEmpty())
        out.insert("fields", fields);
    return out;
}

// Stops at the first bad path. The error carries FieldPath::parse's own message when it writes one
// into beyond, else a generic one naming the text.
std::optional<QList<QStringList>> parseMask(const QStringList& paths, QString* error)
{
    QList<QStringList> mask;
    for (const QString& text : paths) {
        QString beyond;
        const std::optional<QStringList> path = FieldPath::parse(text, &beyond);
        if (!path) {
            *error = beyond.isEmpty() ? QStringLiteral("Invalid field path: %1").arg(text) : beyond;
            return std::nullopt;
        }
        mask.append(*path);
    }
    return mask;
}

// The response mask of get/patch/list (mask.fieldPaths), if any.
std::optional<std::optional<QList<QStringList>>> responseMask(const FormData& query, QString* error)
{
    // The outer optional means success and the inner one means presence: no mask.fieldPaths
    // parameter gives a success holding no mask, and a bad path gives an outer nullopt with error
    // set. Callers therefore test the outer value and pass the inner one to render.
    if (!query.contains(QStringLiteral("mask.fieldPaths")))
        return std::optional<QList<QStringList>>();
    const std::optional<QList<QStringList>> mask =
        parseMask(query.values(QStringLiteral("mask.fieldPaths")), error);
    if (!mask)
        return std::nullopt;
    return std::optional<QList<QStringList>>(*mask);
}

std::optional<Precondition> preconditionFromQuery(const FormData& query, QString* error)
{
    Precondition precondition;
    // Only the literal strings "true" and "false" are accepted; "1" or "TRUE" are refused.
    if (query.contains(QStringLiteral("currentDocument.exists"))) {
        const QString exists = query.value(QStringLiteral("currentDocument.exists"));
        if (exists != QLatin1String("true") && exists != QLatin1String("false")) {
            *error = QStringLiteral("currentDocument.exists must be true or false");
            return std::nullopt;
        }
        precondition.exists = exists == QLatin1String("true");
    }
    precondition.updateTime = query.value(QStringLiteral("currentDocument.updateTime"));
    // A precondition may name existence or an update time, not both.
    if (precondition.exists && !precondition.updateTime.isEmpty()) {
        *error = QStringLiteral("a precondition has either exists or updateTime");
        return std::nullopt;
    }
    return precondition;
}

std::optional<Precondition> preconditionFromJson(const QJsonValue& json, QString* error)
{
    Precondition precondition;
    // A write with no currentDocument carries an empty precondition, which puts no condition on
    // the commit.
    if (json.isUndefined())
        return precondition;
    const QJsonObject object = json.toObject();
    if (object.contains("exists")) {
        if (!object.value("exists").isBool()) {
            *error = QStringLiteral("currentDocument.exists must be a boolean");
            return std::nullopt;
        }
        precondition.exists = object.value("exists").toBool();
    }
    // An absent or non-string updateTime reads as an empty string, which counts as no update-time
    // condition.
    precondition.updateTime = object.value("updateTime").toString();
    return precondition;
}

std::optional<QJsonObject> jsonBody(const QByteArray& body, QString* error)
{
    // A blank or whitespace-only body counts as an empty object, so calls like beginTransaction or
    // rollback work with no body. A JSON array or scalar is refused.
    if (body.trimmed().isEmpty())
        return QJsonObject{};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("Invalid JSON payload received.");
        return std::nullopt;
    }
    return document.object();
}

} // namespace

bool DocumentService::matches(const LocalHttpRequest& request) const
{
    return request.path.startsWith(kApiPrefix) || request.path.startsWith(kAdminPrefix);
}

QCoro::Task<LocalHttpResponse> DocumentService::handle(LocalHttpRequest request)
{
    co_return respond(request);
}

LocalHttpResponse DocumentService::respond(const LocalHttpRequest& request)
{
    if (request.path.startsWith(kAdminPrefix))
        return handleAdmin(request);

    // Matched against the fully encoded path so an encoded slash cannot split a segment. Group 3
    // is either "/…" below the documents root or ":op" directly on the root; e.g.
    // ".../documents/users/u1" gives "/users/u1" and ".../documents:commit" gives ":commit".
    static const QRegularExpression pattern(
        QStringLiteral("\\A/v1/projects/([^/]+)/databases/([^/]+)/documents(/[^?]*|:[A-Za-z]+)?\\z"));
    const QString encodedPath = request.url.path(QUrl::FullyEncoded);
    const QRegularExpressionMatch match = pattern.match(encodedPath);
    if (!match.hasMatch())
        return notFound(QStringLiteral("Not found: %1").arg(request.path)).response();

    Target target;
    target.project = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
    const QString database = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
    // Only the "(default)" database exists; any other name is answered as not found.
    if (database != QLatin1String("(default)"))
        return notFound(QStringLiteral("The database %1 does not exist for project %2")
                            .arg(database, target.project))
            .response();
    // The prefix ends in '/' so full resource names are namePrefix + path, which documentPathOf
    // relies on when stripping it again.
    target.namePrefix = QStringLiteral("projects/%1/databases/(default)/documents/").arg(target.project);

    QString rest = match.captured(3);
    // Only POST splits off an operation, and only when no '/' follows the last colon.
    // "/users:runQuery" gives operation runQuery and rest "/users"; a GET of the same path keeps
    // "users:runQuery" as a segment name.
    if (request.method == "POST") {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0 && rest.indexOf(QLatin1Char('/'), colon) < 0 &&
            kOperations.contains(rest.mid(colon + 1))) {
            target.operation = rest.mid(colon + 1);
            rest.truncate(colon);
        }
    }
    // Empty parts are skipped here, so doubled and trailing slashes are caught on the raw text
    // below instead of by validSegments.
    for (const QString& segment : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        target.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    if (rest.contains(QStringLiteral("//")) || rest.endsWith(QLatin1Char('/')) ||
        !validSegments(target.segments))
        return DocumentError::invalidArgument(QStringLiteral("Invalid document path")).response();

    Principal who;
    // Authentication comes after path checks so a malformed path is refused before the token is
    // looked at; an anonymous request continues with an empty Principal and is left to the access
    // rules.
    if (std::optional<LocalHttpResponse> refusal = authenticate(request, &who))
        return *refusal;

    const FormData query(request.url.query(QUrl::FullyEncoded).toUtf8());
    // The root (no segments) is neither a document nor a collection path, so only operations are
    // served there.
    const bool documentPath = !target.segments.isEmpty() && target.segments.size() % 2 == 0;
    const bool collectionPath = target.segments.size() % 2 == 1;
    if (!target.operation.isEmpty()) {
        // runQuery is allowed at the root or on a document, whose subcollections it then searches;
        // it is refused on a collection path. The other operations must be called on the root.
        if (target.operation == QLatin1String("runQuery") && !collectionPath)
            return runQuery(target, who, request.body);
        if (!target.segments.isEmpty())
            return DocumentError::invalidArgument(
                       QStringLiteral("%1 is a database call").arg(target.operation))
                .response();
        if (target.operation == QLatin1String("beginTransaction"))
            return beginTransaction(who, request.body);
        if (target.operation == QLatin1String("commit"))
            return commit(target, who, request.body);
        if (target.operation == QLatin1String("rollback"))
            return rollback(who, request.body);
        return DocumentError::invalidArgument(
                   QStringLiteral("%1 is not supported by the sandbox").arg(target.operation))
            .response();
    }
    if (request.method == "GET" && documentPath)
        return getDocument(target, who, query);
    if (request.method == "GET" && collectionPath)
        return listDocuments(target, who, query);
    if (request.method == "PATCH" && documentPath)
        return patchDocument(target, who, query, request.body);
    if (request.method == "POST" && collectionPath)
        return createDocument(target, who, query, request.body);
    if (request.method == "DELETE" && documentPath)
        return deleteDocumentCall(target, who, query);
    return DocumentError::invalidArgument(
               QStringLiteral("%1 is not valid on this path").arg(QString::fromLatin1(request.method)))
        .response();
}

std::optional<LocalHttpResponse> DocumentService::authenticate(const LocalHttpRequest& request,
                                                               Principal* who) const
{
    // No header means an anonymous caller, not an error. A header with any scheme other than
    // Bearer (compared case-insensitively) gets 401.
    const QByteArray header = request.header("Authorization").trimmed();
    if (header.isEmpty())
        return std::nullopt; // anonymous: the rules refuse it
    const DocumentError unauthenticated{
        401, "UNAUTHENTICATED",
        QStringLiteral("Request had invalid authentication credentials. Expected OAuth 2 access token, login "
                       "cookie or other valid authentication credential. See "
                       "https://developers.google.com/identity/sign-in/web/devconsole-project.")};
    if (!header.toLower().startsWith("bearer "))
        return unauthenticated.response();
    // Seven characters is the length of "bearer ", so this leaves just the token.
    const QByteArray token = header.mid(7).trimmed();
    // The literal token "owner" makes an admin principal without any verification.
    if (token == "owner") {
        who->admin = true;
        return std::nullopt;
    }
    // Any other token must verify as an ID token through the sandbox's IdentityService; with no
    // sandbox or no such service every such token gets 401.
    const IdentityService* identity = sandbox ? sandbox->service<IdentityService>() : nullptr;
    const std::optional<IdTokenClaims> claims = identity ? identity->verifyIdToken(token) : std::nullopt;
    if (!claims)
        return unauthenticated.response();
    who->uid = claims->uid;
    return std::nullopt;
}

// --- single-document calls ------------------------------------------------------------------

LocalHttpResponse DocumentService::getDocument(const Target& target, const Principal& who,
                                               const FormData& query)
{
    const QString path = target.path();
    const StoredDocument* document = store_.find(path);
    // The rule check runs before the not-found check and receives the null document, so a reader
    // the rules refuse cannot tell whether the document exists.
    if (!AccessRules::mayRead(who, path, document))
        return DocumentError::permissionDenied().response();
    QString error;
    const auto mask = responseMask(query, &error);
    if (!mask)
        return DocumentError::invalidArgument(error).response();
    if (query.contains(QStringLiteral("transaction"))) {
        Transaction* open = transaction(query.value(QStringLiteral("transaction")), who);
        if (!open)
            return invalidTransaction().response();
        // Only the first read of a path is recorded, and a missing document records an empty
        // update time, so a later creation of it also aborts the commit.
        if (!open->reads.contains(path))
            open->reads.insert(path, document ? document->updateTime : QString());
    }
    // The transaction read is recorded before this check, so reading a missing document inside a
    // transaction still guards it.
    if (!document)
        return notFound(QStringLiteral("Document \"%1%2\" not found.").arg(target.namePrefix, path))
            .response();
    return ok(render(target.namePrefix, path, *document, *mask));
}

LocalHttpResponse DocumentService::patchDocument(const Target& target, const Principal& who,
                                                 const FormData& query, const QByteArray& body)
{
    QString error;
    const std::optional<QJsonObject> json = jsonBody(body, &error);
    // Each step runs only if the one before it succeeded, so error holds the first failure and the
    // single check on mask covers body, fields, precondition and response mask.
    const std::optional<QJsonObject> fields =
        json ? TypedValue::normalizedFields(json->value("fields"), &error) : std::nullopt;
    const std::optional<Precondition> precondition =
        fields ? preconditionFromQuery(query, &error) : std::nullopt;
    const auto mask = precondition ? responseMask(query, &error) : std::nullopt;
    if (!mask)
        return DocumentError::invalidArgument(error).response();

    DocumentWrite write;
    write.path = target.path();
    write.fields = *fields;
    write.precondition = *precondition;
    // With no updateMask parameter write.mask stays unset; otherwise every updateMask.fieldPaths
    // value must parse.
    if (query.contains(QStringLiteral("updateMask.fieldPaths"))) {
        write.mask = parseMask(query.values(QStringLiteral("updateMask.fieldPaths")), &error);
        if (!write.mask)
            return DocumentError::invalidArgument(error).response();
    }
    const CommitResult result = apply({write}, who, target.namePrefix);
    if (result.error)
        return result.error->response();
    // A successful write leaves a document at write.path, so find is not null here.
    return ok(render(target.namePrefix, write.path, *store_.find(write.path), *mask));
}

LocalHttpResponse DocumentService::createDocument(const Target& target, const Principal& who,
                                                  const FormData& query, const QByteArray& body)
{
    QString error;
    const std::optional<QJsonObject> json = jsonBody(body, &error);
    const std::optional<QJsonObject> fields =
        json ? TypedValue::normalizedFields(json->value("fields"), &error) : std::nullopt;
    const auto mask = fields ? responseMask(query, &error) : std::nullopt;
    if (!mask)
        return DocumentError::invalidArgument(error).response();
    QString id = query.value(QStringLiteral("documentId"));
    // Without a documentId the new document gets a random 20-character alphanumeric id.
    if (id.isEmpty())
        id = RandomText::alphanumeric(20);
    // Rejects a caller-supplied id that is ".", "..", or holds a slash, which would otherwise
    // change the path's depth.
    if (!validSegments({id}))
        return DocumentError::invalidArgument(QStringLiteral("Invalid document id")).response();

    DocumentWrite write;
    write.path = target.path() + QLatin1Char('/') + id;
    write.fields = *fields;
    // Requiring that the document not exist makes create refuse an id already in use instead of
    // overwriting it.
    write.precondition.exists = false;
    const CommitResult result = apply({write}, who, target.namePrefix);
    if (result.error)
        return result.error->response();
    return ok(render(target.namePrefix, write.path, *store_.find(write.path), *mask));
}

LocalHttpResponse DocumentService::deleteDocumentCall(const Target& target, const Principal& who,
                                                      const FormData& query)
{
    QString error;
    const std::optional<Precondition> precondition = preconditionFromQuery(query, &error);
    if (!precondition)
        return DocumentError::invalidArgument(error).response();
    DocumentWrite write;
    write.kind = DocumentWrite::Kind::Delete;
    write.path = target.path();
    write.precondition = *precondition;
    const CommitResult result = apply({write}, who, target.namePrefix);
    if (result.error)
        return result.error->response();
    // A successful delete answers an empty JSON object.
    return ok({});
}

// --- collections and queries ----------------------------------------------------------------

LocalHttpResponse DocumentService::listDocuments(const Target& target, const Principal& who,
                                                 const FormData& query)
{
    const QString path = target.path();
    // showMissing is refused for everyone but the owner token, before the list rule is asked.
    if (query.value(QStringLiteral("showMissing")) == QLatin1String("true") && !who.admin)
        return DocumentError{403, "PERMISSION_DENIED",
                             QStringLiteral("Metadata operations require admin authentication.")}
            .response();
    if (!AccessRules::mayList(who, path))
        return DocumentError::permissionDenied().response();
    QString error;
    const auto mask = responseMask(query, &error);
    if (!mask)
        return DocumentError::invalidArgument(error).response();
    const std::optional<QList<StructuredQuery::Order>> orders =
        StructuredQuery::parseOrderText(query.value(QStringLiteral("orderBy")));
    if (!orders)
        return DocumentError::invalidArgument(QStringLiteral("Invalid orderBy")).response();

    // A page token is the base64url text of the decimal offset where the next page starts;
    // anything that does not decode to a whole number from 0 to kMaxCount is refused.
    qint64 offset = 0;
    if (query.contains(QStringLiteral("pageToken"))) {
        bool ok = false;
        offset = QByteArray::fromBase64(query.value(QStringLiteral("pageToken")).toLatin1(),
                                        QByteArray::Base64UrlEncoding)
                     .toLongLong(&ok);
        if (!ok || offset < 0 || offset > kMaxCount)
            return DocumentError::invalidArgument(QStringLiteral("Invalid page token")).response();
    }
    // A page size of 0, from the request or as the default, means no limit (see end below).
    qint64 pageSize = defaultPageSize_;
    if (query.contains(QStringLiteral("pageSize"))) {
        bool ok = false;
        pageSize = query.value(QStringLiteral("pageSize")).toLongLong(&ok);
        if (!ok || pageSize < 0 || pageSize > kMaxCount)
            return DocumentError::invalidArgument(
                       QStringLiteral("pageSize must be a whole number from 0 to %1").arg(kMaxCount))
                .response();
    }

    QList<std::pair<QString, const StoredDocument*>> documents = store_.children(path);
    // When ordering by fields, documents lacking any ordered field path are dropped before
    // sorting; an order with an empty path does not drop anything. Without orderBy the store's own
    // order is kept.
    if (!orders->isEmpty()) {
        documents.removeIf([&](const auto& entry) {
            return std::any_of(orders->begin(), orders->end(), [&](const StructuredQuery::Order& order) {
                return !order.path.isEmpty() && !FieldPath::get(entry.second->fields, order.path);
            });
        });
        StructuredQuery::sort(documents, *orders, target.namePrefix);
    }
    const qint64 count = documents.size();
    // An offset past the end is clamped, giving an empty page without an error.
    offset = std::min(offset, count);
    // E.g. 25 documents, offset 20, page size 10: end = 20 + min(10, 5) = 25, so five are returned
    // and no next token is given. Page size 0 gives end = 25 from any offset.
    const qint64 end = pageSize > 0 ? offset + std::min(pageSize, count - offset) : count;
    QJsonArray page;
    for (qint64 i = offset; i < end; ++i)
        page.append(render(target.namePrefix, documents[i].first, *documents[i].second, *mask));
    QJsonObject answer;
    if (!page.isEmpty())
        answer.insert("documents", page);
    // A next token is only given while documents remain after this page.
    if (end < documents.size())
        answer.insert("nextPageToken",
                      QString::fromLatin1(QByteArray::number(end).toBase64(QByteArray::Base64UrlEncoding)));
    return ok(answer);
}

LocalHttpResponse DocumentService::runQuery(const Target& target, const Principal& who,
                                            const QByteArray& body)
{
    QString error;
    const std::optional<QJsonObject> json = jsonBody(body, &error);
    if (!json)
        return DocumentError::invalidArgument(error).response();
    if (!json->value("structuredQuery").isObject())
        return DocumentError::invalidArgument(QStringLiteral("runQuery needs a structuredQuery")).response();
    const std::optional<StructuredQuery> query =
        StructuredQuery::parse(json->value("structuredQuery").toObject(), &error);
    if (!query)
        return DocumentError::invalidArgument(error).response();
    const QString parent = target.path();
    // A collection-group query (allDescendants) is checked against the parent; otherwise the rule
    // for listing parent/collectionId is asked, or just collectionId when querying from the root.
    const bool allowed =
        query->allDescendants()
            ? AccessRules::mayQueryGroup(who, parent)
            : AccessRules::mayList(who, parent.isEmpty() ? query->collectionId()
                                                         : parent + QLatin1Char('/') + query->collectionId());
    if (!allowed)
        return DocumentError::permissionDenied().response();

    Transaction* open = nullptr;
    QString newTransaction;
    // An existing transaction must belong to this principal. newTransaction opens one on the fly,
    // read-only when its options contain a readOnly key at all.
    if (json->contains("transaction")) {
        open = transaction(json->value("transaction").toString(), who);
        if (!open)
            return invalidTransaction().response();
    } else if (json->contains("newTransaction")) {
        const bool readOnly = json->value("newTransaction").toObject().contains("readOnly");
        newTransaction = openTransaction(who, readOnly);
        open = transaction(newTransaction, who);
    }

    // Every result shares one read time taken before the query runs.
    const QString readTime = DocumentStore::nowText();
    QJsonArray answer;
    for (const auto& [path, document] : query->run(store_, parent, target.namePrefix)) {
        if (open && !open->reads.contains(path))
            open->reads.insert(path, document->updateTime);
        answer.append(
            QJsonObject{{"document", render(target.namePrefix, path, *document)}, {"readTime", readTime}});
    }
    // An empty result still answers one element carrying the read time, so a newly opened
    // transaction id always has an element to ride on.
    if (answer.isEmpty())
        answer.append(QJsonObject{{"readTime", readTime}});
    // The new transaction id is attached to the first element only.
    if (!newTransaction.isEmpty()) {
        QJsonObject first = answer.first().toObject();
        first.insert("transaction", newTransaction);
        answer.replace(0, first);
    }
    return LocalHttpResponse::json(200, QJsonDocument(answer));
}

// --- transactions and commit ----------------------------------------------------------------

QString DocumentService::openTransaction(const Principal& who, bool readOnly)
{
    // Eviction scans every open transaction for the lowest sequence, i.e. the one opened earliest.
    if (transactions_.size() >= kMaxOpenTransactions) {
        const auto oldest = std::min_element(
            transactions_.begin(), transactions_.end(),
            [](const Transaction& a, const Transaction& b) { return a.sequence < b.sequence; });
        transactions_.erase(oldest);
    }
    // Sixteen random bytes in standard base64 give a 24-character id; the sequence number only
    // orders transactions for eviction.
    const QString id = QString::fromLatin1(RandomText::bytes(16).toBase64());
    transactions_.insert(id, Transaction{who, readOnly, {}, ++transactionSequence_});
    return id;
}

DocumentService::Transaction* DocumentService::transaction(const QString& id, const Principal& who)
{
    const auto found = transactions_.find(id);
    // A transaction owned by another principal (different admin flag or uid) is answered as if it
    // did not exist.
    if (found == transactions_.end() || found->owner.admin != who.admin || found->owner.uid != who.uid)
        return nullptr;
    return &*found;
}

LocalHttpResponse DocumentService::beginTransaction(const Principal& who, const QByteArray& body)
{
    QString error;
    const std::optional<QJsonObject> json = jsonBody(body, &error);
    if (!json)
        return DocumentError::invalidArgument(error).response();
    // Anonymous callers cannot open transactions.
    if (!who.admin && who.uid.isEmpty())
        return DocumentError::permissionDenied().response();
    const bool readOnly = json->value("options").toObject().contains("readOnly");
    return ok({{"transaction", openTransaction(who, readOnly)}});
}

LocalHttpResponse DocumentService::rollback(const Principal& who, const QByteArray& body)
{
    QString error;
    const std::optional<QJsonObject> json = jsonBody(body, &error);
    if (!json)
        return DocumentError::invalidArgument(error).response();
    // An unknown or foreign transaction id is refused before anything is removed.
    if (!transaction(json->value("transaction").toString(), who))
        return invalidTransaction().response();
    transactions_.remove(json->value("transaction").toString());
    return ok({});
}

std::optional<QString> DocumentService::documentPathOf(const QString& name, const Target& target) const
{
    const QString prefix = target.namePrefix;
    // The name must carry this request's project prefix, and what remains must be a document path:
    // "projects/p/databases/(default)/documents/users/u1" gives "users/u1" for project p.
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QString path = name.mid(prefix.size());
    return isDocumentPath(path) ? std::optional(path) : std::nullopt;
}

LocalHttpResponse DocumentService::commit(const Target& target, const Principal& who, const QByteArray& body)
{
    QString error;
    const std::optional<QJsonObject> json = jsonBody(body, &error);
    if (!json)
        return DocumentError::invalidArgument(error).response();

    QList<DocumentWrite> writes;
    // All writes are parsed and checked before anything is applied, so one bad write refuses the
    // whole commit with no change to the store.
    for (const auto& entry : json->value("writes").toArray()) {
        const QJsonObject raw = entry.toObject();
        DocumentWrite write;
        QString name;
        if (raw.value("update").isObject()) {
            const QJsonObject update = raw.value("update").toObject();
            name = update.value("name").toString();
            const std::optional<QJsonObject> fields =
                TypedValue::normalizedFields(update.value("fields"), &error);
            if (!fields)
                return DocumentError::invalidArgument(error).response();
            write.fields = *fields;
            if (raw.contains("updateMask")) {
                QStringList paths;
                for (const auto& path : raw.value("updateMask").toObject().value("fieldPaths").toArray())
                    paths.append(path.toString());
                write.mask = parseMask(paths, &error);
                if (!write.mask)
                    return DocumentError::invalidArgument(error).response();
            }
            // An absent updateTransforms reads as an empty array.
            write.fieldTransforms = raw.value("updateTransforms").toArray();
        } else if (raw.value("delete").isString()) {
            write.kind = DocumentWrite::Kind::Delete;
            name = raw.value("delete").toString();
        } else if (raw.value("transform").isObject()) {
            write.kind = DocumentWrite::Kind::Transform;
            name = raw.value("transform").toObject().value("document").toString();
            write.fieldTransforms = raw.value("transform").toObject().value("fieldTransforms").toArray();
        } else {
            return DocumentError::invalidArgument(QStringLiteral("a write needs update, delete or transform"))
                .response();
        }
        const std::optional<QString> path = documentPathOf(name, target);
        if (!path)
            return DocumentError::invalidArgument(QStringLiteral("Invalid document name: %1").arg(name))
                .response();
        write.path = *path;
        const std::optional<Precondition> precondition =
            preconditionFromJson(raw.value("currentDocument"), &error);
        if (!precondition)
            return DocumentError::invalidArgument(error).response();
        write.precondition = *precondition;
        writes.append(write);
    }

    if (json->contains("transaction")) {
        // The transaction is removed before the checks below, so a commit that is then refused
        // still ends it and a retry needs a new one.
        const QString id = json->value("transaction").toString();
        const Transaction* open = transaction(id, who);
        if (!open)
            return invalidTransaction().response();
        // Copied before removal because the pointer points into transactions_.
        const Transaction finished = *open;
        transactions_.remove(id);
        if (finished.readOnly && !writes.isEmpty())
            return DocumentError::invalidArgument(
                       QStringLiteral("Cannot modify entities in a read-only transaction."))
                .response();
        // Each recorded read must still see the same update time (empty for missing). Any change,
        // creation or deletion since the read answers 409 ABORTED and nothing is written.
        for (auto read = finished.reads.cbegin(); read != finished.reads.cend(); ++read) {
            const StoredDocument* now = store_.find(read.key());
            if ((now ? now->updateTime : QString()) != read.value())
                return DocumentError{409, "ABORTED",
                                     QStringLiteral("Too much contention on these datastore entities. "
                                                    "Please try again.")}
                    .response();
        }
    }

    const CommitResult result = apply(writes, who, target.namePrefix);
    if (result.error)
        return result.error->response();
    QJsonArray writeResults;
    // One result per write, leaving out updateTime or transformResults when empty; with no writes
    // the answer holds only commitTime.
    for (const WriteResult& written : result.results) {
        QJsonObject entry;
        if (!written.updateTime.isEmpty())
            entry.insert("updateTime", written.updateTime);
        if (!written.transformResults.isEmpty())
            entry.insert("transformResults", written.transformResults);
        writeResults.append(entry);
    }
    QJsonObject answer{{"commitTime", result.commitTime}};
    if (!writeResults.isEmpty())
        answer.insert("writeResults", writeResults);
    return ok(answer);
}

CommitResult DocumentService::apply(const QList<DocumentWrite>& writes, const Principal& who,
                                    const QString& namePrefix)
{
    // The guard captures the principal by value and is asked by the store for each write's path
    // with its CommitView; a refusal turns into permission denied.
    const auto guard = [who](const QString& path, const CommitView& view) -> std::optional<DocumentError> {
        if (AccessRules::mayWrite(who, path, view))
            return std::nullopt;
        return DocumentError::permissionDenied();
    };
    return store_.commit(writes, guard, namePrefix);
}

// --- admin ----------------------------------------------------------------------------------

LocalHttpResponse DocumentService::handleAdmin(const LocalHttpRequest& request)
{
    // Admin errors use a bare {"error": message} body rather than the REST error shape.
    const auto adminError = [](int status, const QString& message) {
        return LocalHttpResponse::json(status, QJsonDocument(QJsonObject{{"error", message}}));
    };
    if (request.method != "POST")
        return adminError(405, QStringLiteral("use POST"));
    const QString command = request.path.mid(kAdminPrefix.size());
    // A missing or invalid JSON body reads as an empty object, so path is empty and each command
    // below refuses it as an invalid or unknown document.
    const QJsonObject body = request.json().object();
    const QString path = body.value("path").toString();
    if (command == QLatin1String("set")) {
        QString error;
        if (!setDocument(path, body.value("fields").toObject(), &error))
            return adminError(400, error);
        return ok({});
    }
    if (command == QLatin1String("get")) {
        // Admin reads render names under Sandbox::kProjectId, since admin paths carry no project.
        const StoredDocument* document = isDocumentPath(path) ? store_.find(path) : nullptr;
        if (!document)
            return adminError(404, QStringLiteral("no such document"));
        return ok(
            render(QStringLiteral("projects/%1/databases/(default)/documents/").arg(Sandbox::kProjectId),
                   path, *document));
    }
    if (command == QLatin1String("delete")) {
        if (!deleteDocument(path))
            return adminError(404, QStringLiteral("no such document"));
        return ok({});
    }
    if (command == QLatin1String("pageSize")) {
        const QJsonValue size = body.value("pageSize");
        // Anything other than a JSON number reads as -1 and fails the range. E.g. 10 is accepted,
        // 2.5 and -3 are refused.
        const double number = size.toDouble(-1);
        const bool whole =
            size.isDouble() && number == std::floor(number) && number >= 0 && number <= double(kMaxCount);
        if (!whole || !setDefaultPageSize(qint64(number)))
            return adminError(400,
                              QStringLiteral("pageSize must be a whole number from 0 to %1").arg(kMaxCount));
        return ok({});
    }
    if (command == QLatin1String("lockAccount")) {
        // An absent "locked" locks the account; only an explicit false unlocks it.
        if (!lockAccount(body.value("uid").toString(), body.value("locked").toBool(true)))
            return adminError(400, QStringLiteral("uid must be one path segment"));
        return ok({});
    }
    return adminError(404, QStringLiteral("unknown admin command"));
}

// Writes past the access rules. The path must be a document path, the fields must normalize, and
// maps and arrays may nest no deeper than FieldPath::kMaxDepth. An existing document at the path
// is replaced.
bool DocumentService::setDocument(const QString& path, const QJsonObject& fields, QString* error)
{
    if (!isDocumentPath(path)) {
        // error may be null; the failure is then reported only through the return value.
        if (error)
            *error = QStringLiteral("not a document path: %1").arg(path);
        return false;
    }
    const std::optional<QJsonObject> checked = TypedValue::normalizedFields(fields, error);
    if (!checked)
        return false;
    if (TypedValue::nestingDepth(*checked) > FieldPath::kMaxDepth) {
        if (error)
            *error =
                QStringLiteral("maps and arrays may nest at most %1 levels deep").arg(FieldPath::kMaxDepth);
        return false;
    }
    store_.put(path, *checked);
    return true;
}

std::optional<QJsonObject> DocumentService::document(const QString& path) const
{
    const StoredDocument* stored = store_.find(path);
    return stored ? std::optional(stored->fields) : std::nullopt;
}

bool DocumentService::deleteDocument(const QString& path)
{
    return store_.remove(path);
}

bool DocumentService::lockAccount(const QString& uid, bool locked)
{
    // A uid holding a slash would change the depth: "users/" + "a/b" has three segments and is
    // refused.
    const QString path = QStringLiteral("users/") + uid;
    if (!isDocumentPath(path))
        return false;
    // Other fields of the user document are kept and only "locked" is set; a missing user document
    // is created with just that field.
    QJsonObject fields = document(path).value_or(QJsonObject{});
    fields.insert("locked", QJsonObject{{"booleanValue", locked}});
    store_.put(path, fields);
    return true;
}

// --- state ----------------------------------------------------------------------------------

QJsonObject DocumentService::saveState() const
{
    // Only documents are saved; open transactions and the default page size are not part of the
    // state.
    return {{"documents", store_.save()}};
}

void DocumentService::loadState(const QJsonObject& state)
{
    store_.load(state.value("documents").toObject());
}

bool DocumentService::setDefaultPageSize(qint64 pageSize)
{
    if (pageSize < 0 || pageSize > kMaxCount)
        return false;
    defaultPageSize_ = pageSize;
    return true;
}

// Drops every document and transaction and returns to a default page size of 0, meaning unlimited
// lists.
void DocumentService::reset()
{
    store_.clear();
    transactions_.clear();
    defaultPageSize_ = 0;
}

} // namespace velantis::sandbox

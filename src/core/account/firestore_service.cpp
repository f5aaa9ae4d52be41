/*
 * Implements the single shared FirestoreService. Each public call awaits a token through getToken,
 * checks that the path is of the right kind, builds the request from endpoint_ URLs and timeouts_,
 * and sends it through send. send attaches the bearer headers and retries once on a 401. The
 * answer is then mapped to the call's result value, and a failure prints one diagnostic line
 * through printLine. The helpers in the anonymous namespace decode the body in its declared
 * character set, parse JSON and format failures. The instance's three members, tokenProvider_,
 * endpoint_ and timeouts_, are the only state shared between calls.
 */
#include "core/account/firestore_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include "platform/typed_value_codec.h"

namespace velantis {
namespace {

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

// The body as text, in the character set the answer declares (UTF-8 when it names none or an
// unknown one).
QString bodyText(const HttpResponse& response)
{
    // The header is lowercased so that "Charset=" also matches. Example: "text/plain;
    // charset=\"ISO-8859-1\"; x=y" takes the text after the 8 characters of "charset=", is cut at
    // ';', trimmed and unquoted, and yields "iso-8859-1".
    const QByteArray contentType = response.header("Content-Type").toLower();
    const qsizetype at = contentType.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = contentType.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        // An unknown name gives an invalid decoder, and the code falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    return QString::fromUtf8(response.body);
}

// What a failed call prints after its prefix: the status and body, or the transport error.
QString failureText(const HttpResponse& response)
{
    // A transport error has no status or body to show, so only its text is printed.
    if (response.error != HttpError::None)
        return response.errorText;
    return QString::number(response.status) + QLatin1Char(' ') + response.masked(bodyText(response));
}

// The answer's JSON, or nullopt with `error` set to what went wrong.
std::optional<QJsonDocument> parseBody(const HttpResponse& response, QString& error)
{
    QJsonParseError parseError;
    // fromJson needs UTF-8 bytes, so the decoded text is re-encoded. A body declared in another
    // character set therefore still parses.
    const QJsonDocument document = QJsonDocument::fromJson(bodyText(response).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("Exception: Malformed answer: ") + parseError.errorString();
        return std::nullopt;
    }
    return document;
}

QString invalidPath(const DocumentPath& path)
{
    return QStringLiteral("Exception: Invalid path: ") + path.toString();
}

QString wrongShape()
{
    return QStringLiteral("Exception: Malformed answer: unexpected JSON shape");
}

// The answer to a structured query: its array of results, or nullopt once what went wrong is
// printed after `prefix`.
std::optional<QJsonArray> queryResults(const HttpResponse& response, const QString& prefix)
{
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        return std::nullopt;
    }
    QString error;
    const std::optional<QJsonDocument> document = parseBody(response, error);
    // When parsing failed, `error` is already set and the check below returns. The array() call at
    // the end is reached only with an engaged document that holds an array.
    if (document && !document->isArray())
        error = wrongShape();
    if (!error.isEmpty()) {
        printLine(prefix + error);
        return std::nullopt;
    }
    return document->array();
}

// Headers are left unset because send() replaces request.headers with the token headers anyway.
HttpRequest jsonRequest(QByteArray method, QUrl url, const QJsonObject& body,
                        std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.timeout = timeout;
    return request;
}

} // namespace

// A function-local static is built on the first call only, with the default provider and the
// environment's endpoint.
FirestoreService& FirestoreService::instance()
{
    static FirestoreService service;
    return service;
}

FirestoreService::FirestoreService()
    : tokenProvider_(defaultTokenProvider()), endpoint_(FirestoreEndpoint::fromEnvironment())
{
    // The setting is made on the process-wide HttpClient. setBaseUrlForTest and resetForTest do
    // not change it.
    if (endpoint_.isPlainHttp())
        HttpClient::instance().setAllowLoopbackHttp(true);
}

void FirestoreService::setTokenProvider(TokenProvider provider)
{
    tokenProvider_ = std::move(provider);
}

void FirestoreService::setBaseUrlForTest(const QString& baseUrl)
{
    endpoint_ = FirestoreEndpoint::fromBaseUrl(baseUrl);
}

void FirestoreService::resetForTest()
{
    tokenProvider_ = defaultTokenProvider();
    endpoint_ = FirestoreEndpoint::fromEnvironment();
    timeouts_ = Timeouts{};
}

// Without a provider, no token means the call's failure value, with nothing sent. The provider
// gets nullopt for a first token and the old token for a replacement. Nothing here catches what
// the provider throws, so it reaches the caller.
QCoro::Task<std::optional<QString>> FirestoreService::getToken()
{
    if (!tokenProvider_)
        co_return std::nullopt;
    co_return co_await tokenProvider_(std::nullopt);
}

QCoro::Task<HttpResponse> FirestoreService::send(HttpRequest request, QString token)
{
    request.headers = headers(token);
    HttpResponse response = co_await HttpClient::instance().send(request);
    // Only a real 401 answer, with no transport error and a provider set, earns the retry. The
    // second answer is returned as it is, even another 401, so at most two requests are sent.
    if (response.error != HttpError::None || response.status != 401 || !tokenProvider_)
        co_return response;
    // The token was revoked or the database restarted: once more with a new one.
    const std::optional<QString> replacement = co_await tokenProvider_(token);
    // Without a replacement, the first 401 goes back, and each caller treats it as a failed
    // request.
    if (!replacement)
        co_return response;
    request.headers = headers(*replacement);
    co_return co_await HttpClient::instance().send(std::move(request));
}

HttpHeaders FirestoreService::headers(const QString& token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
}

QJsonObject FirestoreService::encodeValue(const QVariant& value)
{
    return TypedValueCodec::encodeValue(value);
}

QVariant FirestoreService::decodeValue(const QJsonValue& typedValue)
{
    return TypedValueCodec::decodeValue(typedValue);
}

QJsonObject FirestoreService::encodeFields(const QVariantMap& fields)
{
    return TypedValueCodec::encodeFields(fields);
}

QVariantMap FirestoreService::decodeFields(const QJsonObject& fields)
{
    return TypedValueCodec::decodeFields(fields);
}

// Example: collection "orders" with limit 20 gives
// {"structuredQuery":{"from":[{"collectionId":"orders"}],"orderBy":[{"field":{"fieldPath":"createdAt"},"direction":"DESCENDING"}],"limit":20}}.
// The parent path is not in the body; tryListDocuments puts it in the URL.
QJsonObject FirestoreService::listQueryBody(const QString& collectionId, int limit, CreatedAt createdAt)
{
    const QJsonObject from{{QStringLiteral("collectionId"), collectionId}};
    const QJsonObject field{{QStringLiteral("fieldPath"), QStringLiteral("createdAt")}};
    const QJsonObject order{{QStringLiteral("field"), field},
                            {QStringLiteral("direction"), QStringLiteral("DESCENDING")}};
    QJsonObject query{{QStringLiteral("from"), QJsonArray{from}},
                      {QStringLiteral("orderBy"), QJsonArray{order}},
                      {QStringLiteral("limit"), limit}};
    if (createdAt == CreatedAt::Timestamp) {
        // From the earliest time the service stores: every timestamp, and nothing else.
        const QJsonObject filter{
            {QStringLiteral("field"), field},
            {QStringLiteral("op"), QStringLiteral("GREATER_THAN_OR_EQUAL")},
            {QStringLiteral("value"),
             QJsonObject{{QStringLiteral("timestampValue"), QStringLiteral("0001-01-01T00:00:00Z")}}}};
        query.insert(QStringLiteral("where"), QJsonObject{{QStringLiteral("fieldFilter"), filter}});
    }
    return QJsonObject{{QStringLiteral("structuredQuery"), query}};
}

// Only the collection id is named. queryByField runs this under the root path, so the top-level
// "vouchers" collection is searched, and limit 1 keeps one match at most.
QJsonObject FirestoreService::voucherQueryBody(const QString& code)
{
    const QJsonObject from{{QStringLiteral("collectionId"), QStringLiteral("vouchers")}};
    const QJsonObject filter{
        {QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), QStringLiteral("code")}}},
        {QStringLiteral("op"), QStringLiteral("EQUAL")},
        {QStringLiteral("value"), QJsonObject{{QStringLiteral("stringValue"), code}}}};
    const QJsonObject query{{QStringLiteral("from"), QJsonArray{from}},
                            {QStringLiteral("where"), QJsonObject{{QStringLiteral("fieldFilter"), filter}}},
                            {QStringLiteral("limit"), 1}};
    return QJsonObject{{QStringLiteral("structuredQuery"), query}};
}

// Both a missing document and a failed read become nullopt here; only readDocument keeps them
// apart.
QCoro::Task<std::optional<QVariantMap>> FirestoreService::getDocument(DocumentPath path)
{
    const DocumentRead read = co_await readDocument(std::move(path));
    co_return read.fields;
}

QCoro::Task<FirestoreService::DocumentRead> FirestoreService::readDocument(DocumentPath path)
{
    const QString prefix = QStringLiteral("Firestore GET error: ");
    const std::optional<QString> token = co_await getToken();
    // No token gives a default DocumentRead: not ok, but with no failure either.
    if (!token)
        co_return DocumentRead{};
    using Kind = TransportException::Kind;
    if (!path.isDocument()) {
        printLine(prefix + invalidPath(path));
        // Nothing was sent, yet the invalid path is reported as a BadAnswer failure.
        co_return DocumentRead{false, std::nullopt, TransportException(Kind::BadAnswer), {}};
    }
    HttpRequest request;
    request.url = endpoint_.documentUrl(path);
    request.timeout = timeouts_.document;
    const HttpResponse response = co_await send(std::move(request), *token);
    // A 404 is a successful read of a missing document, so nothing is printed.
    if (response.error == HttpError::None && response.status == 404)
        co_return DocumentRead{true, std::nullopt, std::nullopt, {}};
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        co_return DocumentRead{false, std::nullopt, TransportException::fromResponse(response), {}};
    }
    QString error;
    const std::optional<QJsonDocument> document = parseBody(response, error);
    if (!document) {
        printLine(prefix + error);
        co_return DocumentRead{false, std::nullopt, TransportException(Kind::BadAnswer), {}};
    }
    // A non-object answer becomes Null, which fails the check below. A document without "fields"
    // leaves the value undefined, and toObject() turns that into an empty map.
    const QJsonValue fields = document->isObject() ? document->object().value(QLatin1String("fields"))
                                                   : QJsonValue(QJsonValue::Null);
    if (!(fields.isUndefined() || fields.isObject())) {
        printLine(prefix + wrongShape());
        co_return DocumentRead{false, std::nullopt, TransportException(Kind::BadAnswer), {}};
    }
    // updateTime is empty when the answer lacks it.
    co_return DocumentRead{true, decodeFields(fields.toObject()), std::nullopt,
                           document->object().value(QLatin1String("updateTime")).toString()};
}

QCoro::Task<std::optional<HttpResponse>>
FirestoreService::mergeFields(DocumentPath path, QVariantMap fields, FirestoreEndpoint::QueryItems conditions,
                              QString prefix)
{
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return std::nullopt;
    if (!path.isDocument()) {
        printLine(prefix + invalidPath(path));
        co_return std::nullopt;
    }
    // The update mask comes first, then the caller's conditions. The mask names exactly the fields
    // in the body, so fields that are not named stay untouched.
    FirestoreEndpoint::QueryItems query = FirestoreEndpoint::updateMask(fields);
    query.append(conditions);
    const QUrl url = endpoint_.documentUrl(path, query);
    const QJsonObject body{{QStringLiteral("fields"), encodeFields(fields)}};
    co_return co_await send(jsonRequest("PATCH", url, body, timeouts_.document), *token);
}

QCoro::Task<bool> FirestoreService::setDocument(DocumentPath path, QVariantMap fields)
{
    const QString prefix = QStringLiteral("Firestore SET error: ");
    // No conditions: a plain merge that creates the document when missing.
    const FirestoreEndpoint::QueryItems unconditional;
    const std::optional<HttpResponse> response =
        co_await mergeFields(std::move(path), std::move(fields), unconditional, prefix);
    if (!response)
        co_return false;
    if (response->error != HttpError::None || response->status != 200) {
        printLine(prefix + failureText(*response));
        co_return false;
    }
    co_return true;
}

QCoro::Task<FirestoreService::ConditionalWrite>
FirestoreService::setDocumentIfUnchanged(DocumentPath path, QVariantMap fields, QString updateTime)
{
    const QString prefix = QStringLiteral("Firestore SET error: ");
    // The write succeeds only if the stored version still equals this updateTime, taken from
    // readDocument.
    const FirestoreEndpoint::QueryItems unchanged{{QStringLiteral("currentDocument.updateTime"), updateTime}};
    const std::optional<HttpResponse> response =
        co_await mergeFields(std::move(path), std::move(fields), unchanged, prefix);
    if (!response)
        co_return ConditionalWrite::Failed;
    if (response->error == HttpError::None && response->status == 200)
        co_return ConditionalWrite::Written;
    // The body is parsed raw here. A FAILED_PRECONDITION status means the version moved and is
    // returned silently. Any other 400, or a body that does not parse, is printed and gives
    // Failed.
    if (response->error == HttpError::None && response->status == 400) {
        const QJsonObject error =
            QJsonDocument::fromJson(response->body).object().value(QLatin1String("error")).toObject();
        if (error.value(QLatin1String("status")).toString() == QLatin1String("FAILED_PRECONDITION"))
            co_return ConditionalWrite::Changed;
    }
    printLine(prefix + failureText(*response));
    co_return ConditionalWrite::Failed;
}

QCoro::Task<bool> FirestoreService::addDocument(DocumentPath collectionPath, QVariantMap fields)
{
    const QString prefix = QStringLiteral("Firestore ADD error: ");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return false;
    if (!collectionPath.isCollection()) {
        printLine(prefix + invalidPath(collectionPath));
        co_return false;
    }
    // The POST goes to the collection URL itself, and the database answers with the new document
    // under an id it chose.
    const QUrl url = endpoint_.documentUrl(collectionPath);
    co_return co_await writeFields("POST", url, std::move(fields), *token, prefix);
}

QCoro::Task<bool> FirestoreService::writeFields(QByteArray method, QUrl url, QVariantMap fields,
                                                QString token, QString prefix)
{
    const QJsonObject body{{QStringLiteral("fields"), encodeFields(fields)}};
    const HttpResponse response =
        co_await send(jsonRequest(std::move(method), std::move(url), body, timeouts_.document), token);
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        co_return false;
    }
    co_return true;
}

QCoro::Task<FirestoreService::CreateResult> FirestoreService::createDocument(DocumentPath path,
                                                                             QVariantMap fields)
{
    const QString prefix = QStringLiteral("Firestore CREATE error: ");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return CreateResult::Failed;
    if (!path.isDocument()) {
        printLine(prefix + invalidPath(path));
        co_return CreateResult::Failed;
    }
    // With exists=false, the database refuses the write when the document is already there. This
    // is what lets exactly one of two concurrent creators get Created.
    const FirestoreEndpoint::QueryItems precondition{
        {QStringLiteral("currentDocument.exists"), QStringLiteral("false")}};
    const QUrl url = endpoint_.documentUrl(path, precondition);
    const QJsonObject body{{QStringLiteral("fields"), encodeFields(fields)}};
    const HttpResponse response = co_await send(jsonRequest("PATCH", url, body, timeouts_.document), *token);
    if (response.error == HttpError::None && response.status == 200)
        co_return CreateResult::Created;
    if (response.error == HttpError::None && response.status == 409) {
        // 409 is also ABORTED, which a write outside a transaction does not get; the status name
        // decides when the answer has one.
        const QJsonObject error =
            QJsonDocument::fromJson(response.body).object().value(QLatin1String("error")).toObject();
        const QString status = error.value(QLatin1String("status")).toString();
        // A 409 whose body gives no status name still counts as AlreadyExists.
        if (status.isEmpty() || status == QLatin1String("ALREADY_EXISTS"))
            co_return CreateResult::AlreadyExists;
    }
    printLine(prefix + failureText(response));
    co_return CreateResult::Failed;
}

QCoro::Task<bool> FirestoreService::deleteDocument(DocumentPath path)
{
    const QString prefix = QStringLiteral("Firestore DELETE error: ");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return false;
    if (!path.isDocument()) {
        printLine(prefix + invalidPath(path));
        co_return false;
    }
    HttpRequest request;
    request.method = "DELETE";
    request.url = endpoint_.documentUrl(path);
    request.timeout = timeouts_.document;
    const HttpResponse response = co_await send(std::move(request), *token);
    // Every non-200 answer, including other 2xx codes, is a failure.
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        co_return false;
    }
    co_return true;
}

QCoro::Task<QList<QVariantMap>> FirestoreService::listDocuments(DocumentPath collectionPath, int limit)
{
    // A failed or unsigned-in list becomes an empty list, indistinguishable from an empty
    // collection.
    std::optional<QList<QVariantMap>> results = co_await tryListDocuments(std::move(collectionPath), limit);
    co_return results ? std::move(*results) : QList<QVariantMap>{};
}

QCoro::Task<std::optional<QList<QVariantMap>>>
FirestoreService::tryListDocuments(DocumentPath collectionPath, int limit, CreatedAt createdAt)
{
    const QString prefix = QStringLiteral("Firestore LIST error: ");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return std::nullopt;
    if (!collectionPath.isCollection()) {
        printLine(prefix + invalidPath(collectionPath));
        co_return std::nullopt;
    }
    // runQuery is posted at the collection's parent. Example: users/u1/orders posts at users/u1
    // with collectionId "orders".
    const QUrl url = endpoint_.methodUrl(collectionPath.parent(), QStringLiteral("runQuery"));
    const HttpResponse response =
        co_await send(jsonRequest("POST", url, listQueryBody(collectionPath.lastSegment(), limit, createdAt),
                                  timeouts_.query),
                      *token);
    const std::optional<QJsonArray> answer = queryResults(response, prefix);
    if (!answer)
        co_return std::nullopt;
    QList<QVariantMap> results;
    // Entries without a document object, such as one holding only a read time, are skipped. A
    // document without fields is dropped too, whereas readDocument would give it an empty map.
    for (const QJsonValue& element : *answer) {
        const QJsonValue fields =
            element.toObject().value(QLatin1String("document")).toObject().value(QLatin1String("fields"));
        if (fields.isObject())
            results.append(decodeFields(fields.toObject()));
    }
    co_return std::optional<QList<QVariantMap>>(std::move(results));
}

QCoro::Task<QList<QVariantMap>> FirestoreService::queryByField(QString code)
{
    const QString prefix = QStringLiteral("Firestore QUERY error: ");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return QList<QVariantMap>{};
    // The root path serves as the query's parent, and the code is sent without a path check.
    const QUrl url = endpoint_.methodUrl(DocumentPath::fromSegments({}), QStringLiteral("runQuery"));
    const HttpResponse response =
        co_await send(jsonRequest("POST", url, voucherQueryBody(code), timeouts_.query), *token);
    const std::optional<QJsonArray> answer = queryResults(response, prefix);
    if (!answer)
        co_return QList<QVariantMap>{};
    QList<QVariantMap> results;
    for (const QJsonValue& element : *answer) {
        const QJsonValue documentValue = element.toObject().value(QLatin1String("document"));
        if (!documentValue.isObject())
            continue;
        const QJsonObject found = documentValue.toObject();
        QVariantMap result;
        // The id is the last segment of the document name. Example: ".../documents/vouchers/abc"
        // gives "abc".
        result.insert(QStringLiteral("id"),
                      found.value(QLatin1String("name")).toString().section(QLatin1Char('/'), -1));
        const QVariantMap fields = decodeFields(found.value(QLatin1String("fields")).toObject());
        // The fields are inserted after the id, which is why a field named "id" wins. A document
        // without fields yields a map holding only the id.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            result.insert(it.key(), it.value());
        results.append(result);
    }
    co_return results;
}

} // namespace velantis

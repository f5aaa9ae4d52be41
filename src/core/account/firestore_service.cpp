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
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    return QString::fromUtf8(response.body);
}

// What a failed call prints after its prefix: the status and body, or the transport error.
QString failureText(const HttpResponse& response)
{
    if (response.error != HttpError::None)
        return response.errorText;
    return QString::number(response.status) + QLatin1Char(' ') + response.masked(bodyText(response));
}

// The answer's JSON, or nullopt with `error` set to what went wrong.
std::optional<QJsonDocument> parseBody(const HttpResponse& response, QString& error)
{
    QJsonParseError parseError;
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

// Posts a structured query: the answer's array of results, or nullopt once what went wrong is
// printed after `prefix`.
QCoro::Task<std::optional<QJsonArray>> runQuery(QUrl url, QJsonObject query, HttpHeaders headers,
                                                std::chrono::milliseconds timeout, QString prefix)
{
    const QJsonDocument body(query);
    const HttpResponse response = co_await HttpClient::instance().postJson(url, body, headers, timeout);
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        co_return std::nullopt;
    }
    QString error;
    const std::optional<QJsonDocument> document = parseBody(response, error);
    if (document && !document->isArray())
        error = wrongShape();
    if (!error.isEmpty()) {
        printLine(prefix + error);
        co_return std::nullopt;
    }
    co_return document->array();
}

} // namespace

FirestoreService& FirestoreService::instance()
{
    static FirestoreService service;
    return service;
}

FirestoreService::FirestoreService()
    : tokenProvider_(defaultTokenProvider()), endpoint_(FirestoreEndpoint::fromEnvironment())
{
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

QCoro::Task<std::optional<QString>> FirestoreService::getToken()
{
    if (!tokenProvider_)
        co_return std::nullopt;
    co_return co_await tokenProvider_();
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

QJsonObject FirestoreService::listQueryBody(const QString& collectionId, int limit)
{
    const QJsonObject from{{QStringLiteral("collectionId"), collectionId}};
    const QJsonObject order{
        {QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), QStringLiteral("createdAt")}}},
        {QStringLiteral("direction"), QStringLiteral("DESCENDING")}};
    const QJsonObject query{{QStringLiteral("from"), QJsonArray{from}},
                            {QStringLiteral("orderBy"), QJsonArray{order}},
                            {QStringLiteral("limit"), limit}};
    return QJsonObject{{QStringLiteral("structuredQuery"), query}};
}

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

QCoro::Task<std::optional<QVariantMap>> FirestoreService::getDocument(DocumentPath path)
{
    const DocumentRead read = co_await readDocument(std::move(path));
    co_return read.fields;
}

QCoro::Task<FirestoreService::DocumentRead> FirestoreService::readDocument(DocumentPath path)
{
    const QString prefix = QStringLiteral("Firestore GET error: ");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return DocumentRead{};
    if (!path.isDocument()) {
        printLine(prefix + invalidPath(path));
        co_return DocumentRead{};
    }
    const QUrl url = endpoint_.documentUrl(path);
    const HttpResponse response =
        co_await HttpClient::instance().get(url, headers(*token), timeouts_.document);
    if (response.error == HttpError::None && response.status == 404)
        co_return DocumentRead{true, std::nullopt};
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        co_return DocumentRead{};
    }
    QString error;
    const std::optional<QJsonDocument> document = parseBody(response, error);
    if (!document) {
        printLine(prefix + error);
        co_return DocumentRead{};
    }
    const QJsonValue fields = document->isObject() ? document->object().value(QLatin1String("fields"))
                                                   : QJsonValue(QJsonValue::Null);
    if (!(fields.isUndefined() || fields.isObject())) {
        printLine(prefix + wrongShape());
        co_return DocumentRead{};
    }
    co_return DocumentRead{true, decodeFields(fields.toObject())};
}

QCoro::Task<bool> FirestoreService::setDocument(DocumentPath path, QVariantMap fields)
{
    const QString prefix = QStringLiteral("Firestore SET error: ");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return false;
    if (!path.isDocument()) {
        printLine(prefix + invalidPath(path));
        co_return false;
    }
    const QUrl url = endpoint_.documentUrl(path, FirestoreEndpoint::updateMask(fields));
    co_return co_await writeFields("PATCH", url, std::move(fields), *token, prefix);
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
    const QUrl url = endpoint_.documentUrl(collectionPath);
    co_return co_await writeFields("POST", url, std::move(fields), *token, prefix);
}

QCoro::Task<bool> FirestoreService::writeFields(QByteArray method, QUrl url, QVariantMap fields,
                                                QString token, QString prefix)
{
    const QJsonDocument body(QJsonObject{{QStringLiteral("fields"), encodeFields(fields)}});
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.headers = headers(token);
    request.body = body.toJson(QJsonDocument::Compact);
    request.timeout = timeouts_.document;
    const HttpResponse response = co_await HttpClient::instance().send(std::move(request));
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
    const FirestoreEndpoint::QueryItems precondition{
        {QStringLiteral("currentDocument.exists"), QStringLiteral("false")}};
    const QUrl url = endpoint_.documentUrl(path, precondition);
    const QJsonDocument body(QJsonObject{{QStringLiteral("fields"), encodeFields(fields)}});
    const HttpResponse response =
        co_await HttpClient::instance().patchJson(url, body, headers(*token), timeouts_.document);
    if (response.error == HttpError::None && response.status == 200)
        co_return CreateResult::Created;
    if (response.error == HttpError::None && response.status == 409) {
        // 409 is also ABORTED, which a write outside a transaction does not get; the status name
        // decides when the answer has one.
        const QJsonObject error =
            QJsonDocument::fromJson(response.body).object().value(QLatin1String("error")).toObject();
        const QString status = error.value(QLatin1String("status")).toString();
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
    const QUrl url = endpoint_.documentUrl(path);
    const HttpResponse response =
        co_await HttpClient::instance().deleteResource(url, headers(*token), timeouts_.document);
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        co_return false;
    }
    co_return true;
}

QCoro::Task<QList<QVariantMap>> FirestoreService::listDocuments(DocumentPath collectionPath, int limit)
{
    std::optional<QList<QVariantMap>> results = co_await tryListDocuments(std::move(collectionPath), limit);
    co_return results ? std::move(*results) : QList<QVariantMap>{};
}

QCoro::Task<std::optional<QList<QVariantMap>>> FirestoreService::tryListDocuments(DocumentPath collectionPath,
                                                                                  int limit)
{
    const QString prefix = QStringLiteral("Firestore LIST error: ");
    const std::optional<QString> token = co_await getToken();
    if (!token)
        co_return std::nullopt;
    if (!collectionPath.isCollection()) {
        printLine(prefix + invalidPath(collectionPath));
        co_return std::nullopt;
    }
    const QUrl url = endpoint_.methodUrl(collectionPath.parent(), QStringLiteral("runQuery"));
    const std::optional<QJsonArray> answer = co_await runQuery(
        url, listQueryBody(collectionPath.lastSegment(), limit), headers(*token), timeouts_.query, prefix);
    if (!answer)
        co_return std::nullopt;
    QList<QVariantMap> results;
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
    const QUrl url = endpoint_.methodUrl(DocumentPath::fromSegments({}), QStringLiteral("runQuery"));
    const std::optional<QJsonArray> answer =
        co_await runQuery(url, voucherQueryBody(code), headers(*token), timeouts_.query, prefix);
    if (!answer)
        co_return QList<QVariantMap>{};
    QList<QVariantMap> results;
    for (const QJsonValue& element : *answer) {
        const QJsonValue documentValue = element.toObject().value(QLatin1String("document"));
        if (!documentValue.isObject())
            continue;
        const QJsonObject found = documentValue.toObject();
        QVariantMap result;
        result.insert(QStringLiteral("id"),
                      found.value(QLatin1String("name")).toString().section(QLatin1Char('/'), -1));
        const QVariantMap fields = decodeFields(found.value(QLatin1String("fields")).toObject());
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            result.insert(it.key(), it.value());
        results.append(result);
    }
    co_return results;
}

} // namespace velantis

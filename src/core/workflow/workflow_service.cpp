/*
 * Saves, lists and deletes the signed-in user's workflows as documents of the Firestore REST
 * collection users/<uid>/workflows. Each operation opens a session (collection path and token) and
 * sends its request through sendAuthorized, which retries once with a replacement token after a
 * 401. A failed answer becomes a diagnostic line plus a user-facing reason. Settings holds the
 * values the *ForTest methods inject for the user, token, base URL and timeouts; when they are
 * empty, the auth client and the environment supply these. toField encodes values as typed
 * Firestore fields, and buildDoc wraps a workflow's name, timestamp, nodes and connections.
 */
#include "core/workflow/workflow_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>

#include "core/app/env_loader.h"
#include "platform/auth_client.h"
#include "platform/clock.h"
#include "platform/document_path.h"
#include "platform/typed_value_codec.h"
#include "velantis/build_settings.h"

namespace velantis {
namespace {

// What the answer's body may add to a diagnostic line.
constexpr qsizetype kBodyShown = 300;

// Values shared by every call; an empty function or nullopt means the real source is used.
struct Settings {
    std::function<std::optional<QString>()> uid;
    TokenProvider token;
    std::optional<QString> baseUrl;
    WorkflowService::Timeouts timeouts;
};

Settings& settings()
{
    // A function-local static, so every operation and every *ForTest call sees the same instance.
    static Settings shared;
    return shared;
}

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

// The user-facing reasons, shared so that the same failure reads the same from every operation.
const QString kSignedOut = QStringLiteral("chưa đăng nhập");
const QString kNoToken = QStringLiteral("không lấy được phiên đăng nhập");
const QString kBadId = QStringLiteral("mã workflow không hợp lệ");
const QString kBadAccount = QStringLiteral("mã tài khoản không hợp lệ");
const QString kBadAnswer = QStringLiteral("phản hồi của máy chủ không hợp lệ");

// The user's reason for an answer that did not count.
QString reasonFor(const HttpResponse& response)
{
    // Transport errors choose a reason first, and TooLarge counts as a bad answer rather than a
    // failed connection. Only HttpError::None falls through to the status checks.
    switch (response.error) {
    case HttpError::None:
        break;
    case HttpError::Timeout:
        return QStringLiteral("máy chủ không phản hồi kịp");
    case HttpError::RedirectRefused:
        return QStringLiteral("máy chủ chuyển hướng sang địa chỉ khác");
    case HttpError::TooLarge:
        return kBadAnswer;
    default:
        return QStringLiteral("không kết nối được máy chủ");
    }
    // 401 and 403 get the access reason; any other status, such as 500, gets the generic server
    // reason with its code.
    if (response.status == 401 || response.status == 403)
        return QStringLiteral("không có quyền truy cập (mã %1)").arg(response.status);
    return QStringLiteral("máy chủ báo lỗi (mã %1)").arg(response.status);
}

// What a diagnostic line says of an answer that did not count.
QString failureText(const HttpResponse& response)
{
    // A transport error uses the client's own text; otherwise the line is the status followed by
    // the body cut to kBodyShown characters, with its whitespace collapsed.
    if (response.error != HttpError::None)
        return response.errorText;
    return QString::number(response.status) + QLatin1Char(' ') +
           response.printableBody(kBodyShown).simplified();
}

std::optional<QJsonObject> parseObject(const QByteArray& body, QString& error)
{
    // Both a parse error and a top level that is not an object fill error and yield nullopt; the
    // caller prints error.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("malformed answer: ") + parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        error = QStringLiteral("malformed answer: not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

// The last segment of a resource name when it can be a document id of its own.
std::optional<QString> idOf(const QJsonValue& name)
{
    if (!name.isString())
        return std::nullopt;
    // section(-1) keeps the text after the last '/', so "…/users/u/workflows/abc" gives "abc". The
    // id is then accepted only if it forms a document as the second segment of a two-segment path.
    const QString id = name.toString().section(QLatin1Char('/'), -1);
    if (!DocumentPath::fromSegments({QStringLiteral("w"), id}).isDocument())
        return std::nullopt;
    return id;
}

// The signed-in user's workflows collection, or nullopt (with the reason) when it cannot be addressed.
struct Session {
    DocumentPath collection;
    QString token;
};

// Checks in order: signed in, token obtained, uid usable as a path segment; the first failure sets
// *reason and ends the check. reason must not be null.
QCoro::Task<std::optional<Session>> openSession(QString prefix, QString* reason)
{
    const std::optional<QString> user = WorkflowService::uid();
    if (!user) {
        *reason = kSignedOut;
        co_return std::nullopt;
    }
    std::optional<QString> token = co_await WorkflowService::token();
    if (!token) {
        *reason = kNoToken;
        co_return std::nullopt;
    }
    const DocumentPath collection =
        DocumentPath::fromSegments({QStringLiteral("users"), *user, QStringLiteral("workflows")});
    // Only this case prints a line; the signed-out and no-token reasons are set silently.
    if (!collection.isCollection()) {
        printLine(prefix + QStringLiteral("the user id cannot be part of an address"));
        *reason = kBadAccount;
        co_return std::nullopt;
    }
    co_return Session{collection, std::move(*token)};
}

TokenProvider tokenProvider()
{
    if (settings().token)
        return settings().token;
    // By default, a rejected token asks the auth client for a token that replaces it; no rejected
    // token asks for the current one.
    return [](std::optional<QString> rejected) {
        if (rejected)
            return AuthClient::instance().idTokenReplacing(*rejected);
        return AuthClient::instance().idToken();
    };
}

// The request with the session's token. An answer 401 (the token was revoked, or the database
// restarted) gets one replacement token, kept in the session for its later requests, and one more
// try; without a replacement the 401 stands.
QCoro::Task<HttpResponse> sendAuthorized(HttpRequest request, Session* session, QString prefix)
{
    request.headers = WorkflowService::headers(session->token);
    HttpResponse response = co_await HttpClient::instance().send(request);
    // Anything other than a 401 answer, including a transport error, is returned as it is.
    if (response.error != HttpError::None || response.status != 401)
        co_return response;
    std::optional<QString> replacement;
    // A throwing provider is logged and treated as no replacement, so the caller gets the original
    // 401.
    try {
        replacement = co_await tokenProvider()(session->token);
    } catch (const AppException& error) {
        printLine(prefix + QStringLiteral("token refresh failed: ") + error.printed());
    } catch (const std::exception& error) {
        printLine(prefix + QStringLiteral("token refresh failed: ") + QString::fromUtf8(error.what()));
    }
    if (!replacement)
        co_return response;
    // Stored in the session, so later pages of a list reuse the new token. The second answer is
    // returned whatever it is, giving at most one retry per request.
    session->token = std::move(*replacement);
    request.headers = WorkflowService::headers(session->token);
    co_return co_await HttpClient::instance().send(std::move(request));
}

// The endpoint for a request; loopback http is let through only for a local database.
FirestoreEndpoint requestEndpoint()
{
    const FirestoreEndpoint endpoint = WorkflowService::endpoint();
    // Side effect: a plain-http endpoint switches the shared client to allow loopback http.
    if (endpoint.isPlainHttp())
        HttpClient::instance().setAllowLoopbackHttp(true);
    return endpoint;
}

// One listed document, or nullopt with a line when it cannot be read.
std::optional<SavedWorkflow> readListed(const QJsonValue& value, qsizetype position)
{
    // position is 1-based and counts documents across all pages, because the caller increments it
    // before each call.
    const QString where = QStringLiteral("WorkflowService.list: document #%1 skipped: ").arg(position);
    const QJsonObject document = value.toObject();
    const std::optional<QString> id = idOf(document.value(QLatin1String("name")));
    const QJsonValue fields = document.value(QLatin1String("fields"));
    // A value that is not an object gives an empty object with no name, so both a non-object and a
    // bad id end here.
    if (!value.isObject() || !id) {
        printLine(where + QStringLiteral("no usable id"));
        return std::nullopt;
    }
    // A document with no fields at all is accepted and read from an empty object.
    if (!(fields.isUndefined() || fields.isObject())) {
        printLine(where + QStringLiteral("fields are not a map"));
        return std::nullopt;
    }
    return SavedWorkflow::fromFirestore(*id, fields.toObject());
}

bool isProjectId(const QString& text)
{
    // 6 to 30 characters: a lowercase letter, then lowercase letters, digits or hyphens, ending on
    // a letter or digit, anchored to the whole text. "my-app-01" matches; "My-App" and "abc" do
    // not.
    static const QRegularExpression form(QStringLiteral("\\A[a-z][a-z0-9-]{4,28}[a-z0-9]\\z"));
    return form.match(text).hasMatch();
}

} // namespace

QCoro::Task<std::optional<QString>> WorkflowService::signInProblem()
{
    // The same first two checks as openSession, without the path check.
    if (!uid())
        co_return kSignedOut;
    const std::optional<QString> current = co_await token();
    if (!current)
        co_return kNoToken;
    co_return std::nullopt;
}

std::optional<QString> WorkflowService::uid()
{
    if (settings().uid)
        return settings().uid();
    const std::optional<AuthUser> user = AuthClient::instance().currentUser();
    // A user with an empty uid counts as signed out.
    if (!user || user->uid.isEmpty())
        return std::nullopt;
    return user->uid;
}

QCoro::Task<std::optional<QString>> WorkflowService::token()
{
    // Any exception from the provider is logged and becomes nullopt, so callers see only "no
    // token".
    try {
        co_return co_await tokenProvider()(std::nullopt);
    } catch (const AppException& error) {
        printLine(QStringLiteral("WorkflowService.token: ") + error.printed());
    } catch (const std::exception& error) {
        printLine(QStringLiteral("WorkflowService.token: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QString WorkflowService::projectId()
{
    const QString builtIn = QString::fromUtf8(build::kFirebaseProjectId);
    const std::optional<QString> configured = EnvLoader::instance()[QStringLiteral("FIREBASE_PROJECT_ID")];
    // An unset variable falls back to the built-in id without a word.
    if (!configured)
        return builtIn;
    if (isProjectId(*configured))
        return *configured;
    // A malformed value also falls back, but it warns only once for each distinct value, tracked
    // in this static, so repeated calls do not flood the log.
    static std::optional<QString> warnedFor;
    if (warnedFor != configured) {
        warnedFor = *configured;
        printLine(QStringLiteral("WorkflowService: FIREBASE_PROJECT_ID is not a project id; using ") +
                  builtIn);
    }
    return builtIn;
}

FirestoreEndpoint WorkflowService::endpoint()
{
    // The injected base URL wins over the environment and the project id.
    if (settings().baseUrl)
        return FirestoreEndpoint::fromBaseUrl(*settings().baseUrl);
    return FirestoreEndpoint::fromEnvironment(projectId());
}

HttpHeaders WorkflowService::headers(const QString& token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
}

QJsonObject WorkflowService::toField(const QVariant& value)
{
    // An invalid variant and the codec's none both encode as the codec's none value.
    if (!value.isValid() || TypedValueCodec::isNone(value))
        return TypedValueCodec::encodeValue(TypedValueCodec::none());
    switch (value.metaType().id()) {
    // Date-times go out as clamped ISO strings with milliseconds in a stringValue; only buildDoc's
    // updatedAt uses timestampValue.
    case QMetaType::QDateTime:
        return QJsonObject{{QStringLiteral("stringValue"),
                            TypedValueCodec::clampTimestamp(value.toDateTime()).toString(Qt::ISODateWithMs)}};
    case QMetaType::QDate:
    case QMetaType::QTime:
        return QJsonObject{{QStringLiteral("stringValue"), value.toString()}};
    // Lists recurse element by element into arrayValue.values and maps recurse into
    // mapValue.fields, so nested node settings keep their shape.
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray values;
        for (const QVariant& element : value.toList())
            values.append(toField(element));
        return QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject fields;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            fields.insert(it.key(), toField(it.value()));
        return QJsonObject{{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), fields}}}};
    }
    default:
        // All other types go to the codec's generic encoder.
        return TypedValueCodec::encodeValue(value);
    }
}

QJsonObject WorkflowService::buildDoc(const QString& name, const QList<QVariantMap>& nodes,
                                      const QList<QVariantMap>& connections)
{
    // Turns each map into a QVariantList element, so toField takes its list branch and encodes
    // every map through the map branch.
    const auto listOf = [](const QList<QVariantMap>& maps) {
        QVariantList list;
        list.reserve(maps.size());
        for (const QVariantMap& map : maps)
            list.append(map);
        return list;
    };
    // updatedAt comes from the shared Clock, in UTC.
    const QString now = TypedValueCodec::formatTimestamp(Clock::instance().now().toUTC());
    QJsonObject fields;
    fields.insert(QStringLiteral("name"), toField(name));
    fields.insert(QStringLiteral("updatedAt"), QJsonObject{{QStringLiteral("timestampValue"), now}});
    fields.insert(QStringLiteral("nodes"), toField(listOf(nodes)));
    fields.insert(QStringLiteral("connections"), toField(listOf(connections)));
    return QJsonObject{{QStringLiteral("fields"), fields}};
}

QCoro::Task<WorkflowService::SaveResult> WorkflowService::save(std::optional<QString> id, QString name,
                                                               QList<QVariantMap> nodes,
                                                               QList<QVariantMap> connections)
{
    const QString prefix = QStringLiteral("WorkflowService.save: ");
    QString reason;
    std::optional<Session> session = co_await openSession(prefix, &reason);
    if (!session)
        co_return SaveResult{std::nullopt, reason};
    // A given id is checked as a document segment before any request is made; no id means create.
    if (id && !session->collection.child(*id).isDocument()) {
        printLine(prefix + QStringLiteral("the workflow id cannot be part of an address"));
        co_return SaveResult{std::nullopt, kBadId};
    }

    const FirestoreEndpoint endpoint = requestEndpoint();
    HttpRequest request;
    // PATCH on collection/id writes that document; POST on the collection lets the server assign
    // the id.
    request.method = id ? QByteArrayLiteral("PATCH") : QByteArrayLiteral("POST");
    request.url = endpoint.documentUrl(id ? session->collection.child(*id) : session->collection);
    request.body = QJsonDocument(buildDoc(name, nodes, connections)).toJson(QJsonDocument::Compact);
    request.timeout = settings().timeouts.document;
    const HttpResponse response = co_await sendAuthorized(std::move(request), &*session, prefix);
    // Only status 200 counts as success.
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        co_return SaveResult{std::nullopt, reasonFor(response)};
    }
    // An update returns the id it was given without reading the body.
    if (id)
        co_return SaveResult{id, QString()};

    QString error;
    const std::optional<QJsonObject> answer = parseObject(response.body, error);
    // A create reads the new id from the answer's name; a body that does not parse, or that names
    // no usable id, is reported as a bad answer.
    const std::optional<QString> created =
        answer ? idOf(answer->value(QLatin1String("name"))) : std::optional<QString>();
    if (!created) {
        printLine(prefix + (error.isEmpty() ? QStringLiteral("the answer names no document id") : error));
        co_return SaveResult{std::nullopt, kBadAnswer};
    }
    co_return SaveResult{created, QString()};
}

QCoro::Task<WorkflowService::ListResult> WorkflowService::list()
{
    const QString prefix = QStringLiteral("WorkflowService.list: ");
    ListResult result;
    std::optional<Session> session = co_await openSession(prefix, &result.reason);
    if (!session)
        co_return result;

    const FirestoreEndpoint endpoint = requestEndpoint();
    QList<SavedWorkflow> workflows;
    qsizetype position = 0;
    QString pageToken;
    // Fetches pages until there is no nextPageToken.
    for (int page = 0;; ++page) {
        // Checked before sending, so at most kMaxListPages requests go out; hitting the cap still
        // ends in success with what was read.
        if (page == kMaxListPages) {
            printLine(prefix + QStringLiteral("stopped after %1 pages").arg(kMaxListPages));
            break;
        }
        FirestoreEndpoint::QueryItems query{{QStringLiteral("pageSize"), QString::number(kListPageSize)}};
        if (!pageToken.isEmpty())
            query.append({QStringLiteral("pageToken"), pageToken});
        HttpRequest request;
        request.url = endpoint.documentUrl(session->collection, query);
        request.timeout = settings().timeouts.page;
        const HttpResponse response = co_await sendAuthorized(std::move(request), &*session, prefix);
        if (response.error != HttpError::None || response.status != 200) {
            printLine(prefix + failureText(response));
            result.reason = reasonFor(response);
            co_return result;
        }
        QString error;
        const std::optional<QJsonObject> answer = parseObject(response.body, error);
        const QJsonValue documents = answer ? answer->value(QLatin1String("documents")) : QJsonValue();
        const QJsonValue next = answer ? answer->value(QLatin1String("nextPageToken")) : QJsonValue();
        // A missing documents entry, as in an empty collection, or a missing token is fine; a
        // wrong type fails the whole list. If both are wrong, the later message wins.
        if (answer && !(documents.isUndefined() || documents.isArray()))
            error = QStringLiteral("malformed answer: documents is not a list");
        if (answer && !(next.isUndefined() || next.isString()))
            error = QStringLiteral("malformed answer: nextPageToken is not a text");
        if (!error.isEmpty()) {
            printLine(prefix + error);
            result.reason = kBadAnswer;
            co_return result;
        }
        // Unreadable documents are skipped one by one without failing the list.
        for (const QJsonValue& document : documents.toArray()) {
            if (std::optional<SavedWorkflow> workflow = readListed(document, ++position))
                workflows.append(std::move(*workflow));
        }
        pageToken = next.toString();
        if (pageToken.isEmpty())
            break;
    }
    // Newest first by updatedAt; stable_sort keeps the server's order among equal times.
    std::stable_sort(workflows.begin(), workflows.end(), [](const SavedWorkflow& a, const SavedWorkflow& b) {
        return a.updatedAt > b.updatedAt;
    });
    result.ok = true;
    result.workflows = std::move(workflows);
    co_return result;
}

QCoro::Task<bool> WorkflowService::deleteWorkflow(QString id)
{
    const QString prefix = QStringLiteral("WorkflowService.delete: ");
    QString reason;
    std::optional<Session> session = co_await openSession(prefix, &reason);
    if (!session)
        co_return false;
    // Delete answers only true or false; its reasons go only to the log.
    const DocumentPath document = session->collection.child(id);
    if (!document.isDocument()) {
        printLine(prefix + QStringLiteral("the workflow id cannot be part of an address"));
        co_return false;
    }
    HttpRequest request;
    request.method = QByteArrayLiteral("DELETE");
    request.url = requestEndpoint().documentUrl(document);
    request.timeout = settings().timeouts.document;
    const HttpResponse response = co_await sendAuthorized(std::move(request), &*session, prefix);
    // Only status 200 counts as deleted.
    if (response.error != HttpError::None || response.status != 200) {
        printLine(prefix + failureText(response));
        co_return false;
    }
    co_return true;
}

void WorkflowService::setAuthForTest(std::function<std::optional<QString>()> uid, TokenProvider token)
{
    // Either may be empty, so that the real source is used for it.
    settings().uid = std::move(uid);
    settings().token = std::move(token);
}

void WorkflowService::setBaseUrlForTest(const QString& baseUrl)
{
    settings().baseUrl = baseUrl;
}

void WorkflowService::setTimeoutsForTest(Timeouts timeouts)
{
    settings().timeouts = timeouts;
}

void WorkflowService::resetForTest()
{
    // Clears every injected value and default-constructs the timeouts.
    settings() = Settings{};
}

} // namespace velantis

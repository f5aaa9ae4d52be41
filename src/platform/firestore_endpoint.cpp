/*
 * Works out the database's base URL and resource-name root, from the environment or from an
 * explicit origin. It then spells document and method URLs, update masks and field paths for
 * requests. The constructor trims the base and takes the resource root from after "/v1/". An empty
 * base marks a refused endpoint, and all of its URLs come back empty. fromEnvironment passes
 * FIRESTORE_EMULATOR_HOST through emulatorOrigin, so only a loopback host:port switches to plain
 * http.
 */
#include "platform/firestore_endpoint.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include "platform/ip_address.h"
#include "velantis/build_settings.h"

namespace velantis {
namespace {

Q_LOGGING_CATEGORY(lcFirestore, "velantis.firestore")

const QString kHostedOrigin = QStringLiteral("https://firestore.googleapis.com");

bool isLoopbackHost(const QString& host)
{
    // "localhost" is accepted by name. Any other host must parse as an IP address and be loopback,
    // so every other name fails.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const IpAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString encodeQuery(const FirestoreEndpoint::QueryItems& query)
{
    QStringList pairs;
    // Names and values are encoded separately, so an "=" or "&" inside either cannot split or join
    // pairs.
    for (const auto& [name, value] : query)
        pairs.append(
            QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)));
    return pairs.join(QLatin1Char('&'));
}

} // namespace

FirestoreEndpoint::FirestoreEndpoint(QString baseUrl) : baseUrl_(std::move(baseUrl))
{
    // Trailing slashes are dropped so the later joins never produce "//".
    while (baseUrl_.endsWith(QLatin1Char('/')))
        baseUrl_.chop(1);
    const qsizetype at = baseUrl_.indexOf(QLatin1String("/v1/"));
    // ".../v1/projects/p/databases/(default)/documents" gives rootName_
    // "projects/p/databases/(default)/documents"; at + 4 skips "/v1/". A base without "/v1/",
    // including the empty refused one, gives an empty root.
    rootName_ = at < 0 ? QString() : baseUrl_.mid(at + 4);
}

FirestoreEndpoint FirestoreEndpoint::fromEnvironment()
{
    return fromEnvironment(QString::fromUtf8(build::kFirebaseProjectId));
}

FirestoreEndpoint FirestoreEndpoint::fromEnvironment(const QString& projectId)
{
    const QString emulatorHost = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST").trimmed();
    if (!emulatorHost.isEmpty()) {
        const QString origin = emulatorOrigin(emulatorHost);
        if (!origin.isEmpty())
            return forOrigin(origin, projectId);
        // A value that is set but unusable does not fall back to the hosted service. The endpoint
        // is made empty instead, which refuses every URL.
        qCWarning(lcFirestore) << "FIRESTORE_EMULATOR_HOST is not a loopback host:port;"
                                  " every document request is refused";
        return FirestoreEndpoint(QString());
    }
    return forOrigin(kHostedOrigin, projectId);
}

FirestoreEndpoint FirestoreEndpoint::forOrigin(const QString& origin, const QString& projectId)
{
    // The project id is percent-encoded so that a "/" in it cannot add path segments.
    return FirestoreEndpoint(origin + QStringLiteral("/v1/projects/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(projectId)) +
                             QStringLiteral("/databases/(default)/documents"));
}

FirestoreEndpoint FirestoreEndpoint::fromBaseUrl(const QString& baseUrl)
{
    return FirestoreEndpoint(baseUrl);
}

QString FirestoreEndpoint::emulatorOrigin(const QString& emulatorHost)
{
    // "127.0.0.1:8080", "localhost:8080" or "[::1]:8080"; nothing else (no scheme, path or user).
    static const QRegularExpression form(
        QStringLiteral("\\A(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+):(\\d{1,5})\\z"));
    const QRegularExpressionMatch match = form.match(emulatorHost);
    if (!match.hasMatch())
        return {};
    QString host = match.captured(1);
    // An IPv6 host keeps its brackets in the origin but is checked without them, so "[::1]" is
    // tested as "::1".
    const QString bareHost = host.startsWith(QLatin1Char('[')) ? host.mid(1, host.size() - 2) : host;
    const int port = match.captured(2).toInt();
    // The pattern allows up to five digits, so a port such as 99999 gets through it and is
    // rejected here. Port 0 is rejected too.
    if (!isLoopbackHost(bareHost) || port <= 0 || port > 65535)
        return {};
    return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(port);
}

QUrl FirestoreEndpoint::documentUrl(const DocumentPath& path, const QueryItems& query) const
{
    if (isRefused())
        return {};
    QString text = baseUrl_ + QLatin1Char('/') + path.encoded();
    if (!query.isEmpty())
        text += QLatin1Char('?') + encodeQuery(query);
    // The text is already encoded and is parsed strictly. A malformed result gives an invalid
    // QUrl, which HttpClient::isAllowed refuses.
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

QUrl FirestoreEndpoint::methodUrl(const DocumentPath& parent, const QString& method) const
{
    if (isRefused())
        return {};
    QString text = baseUrl_;
    // An empty parent gives base + ":" + method, as in ".../documents:commit".
    if (!parent.segments().isEmpty())
        text += QLatin1Char('/') + parent.encoded();
    text += QLatin1Char(':') + method;
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

QString FirestoreEndpoint::resourceName(const DocumentPath& path) const
{
    // The path is joined unencoded because this name travels inside a JSON body, not in a URL.
    return rootName_ + QLatin1Char('/') + path.toString();
}

FirestoreEndpoint::QueryItems FirestoreEndpoint::updateMask(const QVariantMap& fields)
{
    const QString name = QStringLiteral("updateMask.fieldPaths");
    QueryItems items;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        items.append({name, fieldPath(it.key())});
    // {} gives one item ("updateMask.fieldPaths", ""). {"a": 1, "b c": 2} gives two items, "a" and
    // "`b c`".
    if (items.isEmpty())
        items.append({name, QString()});
    return items;
}

QString FirestoreEndpoint::fieldPath(const QString& fieldName)
{
    // A name made of letters, digits and underscores that does not start with a digit is used as
    // it is.
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    if (plain.match(fieldName).hasMatch())
        return fieldName;
    QString quoted = fieldName;
    // Backslashes are escaped before backticks, so the backslash added for a backtick is not
    // doubled: "a`b" becomes "`a\`b`".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

} // namespace velantis

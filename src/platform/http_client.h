#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace velantis {

class HttpTransport;
class NetworkModule;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

enum class HttpError {
    None,
    Network,         // connection failed, TLS error, reset …
    Timeout,         // the call's total deadline passed, or no byte came for its inactivity limit
    SchemeRefused,   // not https (nor http to loopback when allowed)
    TooLarge,        // the answer exceeded the size cap
    RedirectRefused, // a redirect on a request that carries Authorization
    FileError,       // a download could not be written
};

// The outcome of one call. With error None, status is the HTTP status (also for 4xx and 5xx, whose
// body is kept for the caller to parse). With any error the body is empty and status is 0, except
// for RedirectRefused, which keeps the redirect's status.
struct HttpResponse {
    int status = 0; // 0 when no answer arrived
    QByteArray body;
    HttpHeaders headers;
    HttpError error = HttpError::None;
    // Safe to print: never holds header values, tokens or query strings.
    QString errorText;
    // With error Network: the network module could not be loaded, so no request can be sent at all.
    bool networkModuleMissing = false;

    // The secrets the request carried in its headers (the credential of Authorization, the values of
    // key, token and secret headers), so that text taken from the body can be masked before it is
    // printed: a peer may echo them. Never printed themselves.
    QList<QByteArray> credentials;

    bool ok() const { return error == HttpError::None && status >= 200 && status < 300; }
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // `text` (taken from this answer) with each of the request's credentials, as written, JSON-escaped
    // or percent-encoded, replaced by "***". What every diagnostic or error text that quotes a body
    // prints.
    QString masked(QString text) const;
    // The body as UTF-8, masked, then cut to `limit` characters (all of it when negative).
    QString printableBody(qsizetype limit = -1) const;
};

struct MultipartField {
    QByteArray name;
    QByteArray data;
    QString fileName;    // empty for a plain form field
    QByteArray mimeType; // for a file part
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Total time for the whole call; zero means none.
    std::chrono::milliseconds timeout{0};
    // The call ends with Timeout once no byte has arrived for this long, however long the whole
    // takes (a long download that must not hang on a stalled peer); zero means none.
    std::chrono::milliseconds inactivityTimeout{0};
    qint64 maxResponseBytes = 0; // zero: the client's default cap
    // When not empty, the body is multipart/form-data made of these parts and `body` is ignored.
    QList<MultipartField> multipart;
    // When set, a 2xx body is streamed into this file (see HttpClient::download) instead of
    // HttpResponse::body; progress gets (received, total or -1) as it arrives.
    QString downloadPath;
    std::function<void(qint64, qint64)> progress;
    // When set, a redirect the client would follow is followed only when this also accepts its target
    // (a caller that must stay on one host); otherwise the call fails with RedirectRefused.
    std::function<bool(const QUrl&)> redirectAllowed;
};

// The one HTTP client of the program. Every call returns a response, never throws: failures are
// told by HttpResponse::error and status. Only https is allowed, plus http to a loopback address
// (127.0.0.0/8, ::1, "localhost") when allowLoopbackHttp is on; anything else is refused before any
// network activity. Requests with an Authorization header never follow redirects; others follow at
// most kMaxRedirects, each to an allowed URL that is not less safe, and headers other than plain
// content negotiation are not carried to another origin. A call's timeout covers the whole call,
// redirects included. Error texts and diagnostics (category velantis.net) carry no header value,
// no user info and no query string. The transport comes from the network module (NetworkModule),
// loaded by the first call that reaches the network; when it cannot be loaded, calls fail with
// Network and networkModuleMissing. The transport lives for the whole process. UI thread only.
class HttpClient final : public QObject {
    Q_OBJECT
public:
    static HttpClient& instance();
    ~HttpClient() override;

    static constexpr qint64 kDefaultMaxResponseBytes = 256LL * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    QCoro::Task<HttpResponse> send(HttpRequest request);

    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers = {}, std::chrono::milliseconds timeout = {});
    QCoro::Task<HttpResponse> postJson(QUrl url, QJsonDocument body, HttpHeaders headers = {},
                                       std::chrono::milliseconds timeout = {});
    QCoro::Task<HttpResponse> patchJson(QUrl url, QJsonDocument body, HttpHeaders headers = {},
                                        std::chrono::milliseconds timeout = {});
    QCoro::Task<HttpResponse> deleteResource(QUrl url, HttpHeaders headers = {},
                                             std::chrono::milliseconds timeout = {});
    QCoro::Task<HttpResponse> postMultipart(QUrl url, QList<MultipartField> fields, HttpHeaders headers = {},
                                            std::chrono::milliseconds timeout = {});
    // Streams the body into a temporary file beside filePath, which replaces filePath only when the
    // whole body arrived with a 2xx status; on any failure filePath is left as it was. The response's
    // body stays empty then (a non-2xx answer keeps its body); progress gets (received, total or -1).
    QCoro::Task<HttpResponse> download(QUrl url, QString filePath, HttpHeaders headers = {},
                                       std::chrono::milliseconds timeout = {},
                                       std::function<void(qint64, qint64)> progress = {});

    void setAllowLoopbackHttp(bool allow) { allowLoopbackHttp_ = allow; }
    bool allowLoopbackHttp() const { return allowLoopbackHttp_; }

    // Calls started and not yet answered; tests wait for none before they end.
    int inFlightCount() const { return inFlight_; }

    // Whether a URL may be requested at all under the current settings.
    bool isAllowed(const QUrl& url) const;

    // The URL without user info, query and fragment, for diagnostics; only the scheme of a URL
    // without a host (data: carries its content in the path).
    static QString redact(const QUrl& url);

private:
    explicit HttpClient(QObject* parent = nullptr);
    // send() without the credentials recorded in the answer.
    QCoro::Task<HttpResponse> exchange(HttpRequest request);
    // The transport of the network module in use; null when no module can be had.
    HttpTransport* transport();
    NetworkModule* transportModule_ = nullptr;
    std::unique_ptr<HttpTransport> transport_;
    bool allowLoopbackHttp_ = false;
    int inFlight_ = 0;
};

} // namespace velantis

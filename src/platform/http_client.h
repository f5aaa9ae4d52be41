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

class QNetworkAccessManager;

namespace velantis {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

enum class HttpError {
    None,
    Network,          // connection failed, TLS error, reset …
    Timeout,          // the call's total deadline passed
    SchemeRefused,    // not https (nor http to loopback when allowed)
    TooLarge,         // the answer exceeded the size cap
    RedirectRefused,  // a redirect on a request that carries Authorization
    FileError,        // a download could not be written
};

struct HttpResponse {
    int status = 0;  // 0 when no answer arrived
    QByteArray body;
    HttpHeaders headers;
    HttpError error = HttpError::None;
    // Safe to print: never holds header values, tokens or query strings.
    QString errorText;

    bool ok() const { return error == HttpError::None && status >= 200 && status < 300; }
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    QByteArray header(const QByteArray& name) const;
};

struct MultipartField {
    QByteArray name;
    QByteArray data;
    QString fileName;      // empty for a plain form field
    QByteArray mimeType;   // for a file part
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Total time for the whole call; zero means none.
    std::chrono::milliseconds timeout{0};
    qint64 maxResponseBytes = 0;  // zero: the client's default cap
};

// The one HTTP client of the program. Every call returns a response, never throws: failures are
// told by HttpResponse::error and status. Only https is allowed, plus http to a loopback address
// when allowLoopbackHttp is on. Requests with an Authorization header never follow redirects.
// Error texts and diagnostics carry no header value and no query string. UI thread only.
class HttpClient final : public QObject {
    Q_OBJECT
public:
    static HttpClient& instance();

    static constexpr qint64 kDefaultMaxResponseBytes = 256LL * 1024 * 1024;

    QCoro::Task<HttpResponse> send(HttpRequest request);

    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers = {},
                                  std::chrono::milliseconds timeout = {});
    QCoro::Task<HttpResponse> postJson(QUrl url, QJsonDocument body, HttpHeaders headers = {},
                                       std::chrono::milliseconds timeout = {});
    QCoro::Task<HttpResponse> patchJson(QUrl url, QJsonDocument body, HttpHeaders headers = {},
                                        std::chrono::milliseconds timeout = {});
    QCoro::Task<HttpResponse> deleteResource(QUrl url, HttpHeaders headers = {},
                                             std::chrono::milliseconds timeout = {});
    QCoro::Task<HttpResponse> postMultipart(QUrl url, QList<MultipartField> fields,
                                            HttpHeaders headers = {},
                                            std::chrono::milliseconds timeout = {});
    // Streams the body into filePath (replaced only when the whole body arrived with a 2xx status).
    // The response's body stays empty; progress gets (received, total or -1).
    QCoro::Task<HttpResponse> download(QUrl url, QString filePath, HttpHeaders headers = {},
                                       std::chrono::milliseconds timeout = {},
                                       std::function<void(qint64, qint64)> progress = {});

    void setAllowLoopbackHttp(bool allow) { allowLoopbackHttp_ = allow; }
    bool allowLoopbackHttp() const { return allowLoopbackHttp_; }

    // Whether a URL may be requested at all under the current settings.
    bool isAllowed(const QUrl& url) const;

    // The URL with its query and fragment removed, for diagnostics.
    static QString redact(const QUrl& url);

private:
    explicit HttpClient(QObject* parent = nullptr);
    QNetworkAccessManager* manager_ = nullptr;
    bool allowLoopbackHttp_ = false;
};

}  // namespace velantis

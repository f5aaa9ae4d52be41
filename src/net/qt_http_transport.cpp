/*
 * Carries HTTP requests over QNetworkAccessManager and reports each reply through an HttpExchange.
 * send turns an HttpWireRequest into a QNetworkRequest carrying either a raw body or a multipart
 * form, and wraps the resulting reply. The exchange forwards the reply's header, data and finished
 * signals to the caller's listener, and reads status, headers and body from the reply on demand.
 * Redirects are not followed, so a 3xx comes back as an answer. When the exchange is destroyed it
 * aborts a reply that is still running and deletes the reply later.
 */
#include "net/qt_http_transport.h"

#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <vector>

namespace velantis {
namespace {

// Inside a quoted Content-Disposition parameter these three would end the value or the header.
QByteArray escapeQuoted(QByteArray value)
{
    // For example a name a"b becomes a%22b, and a line break cannot end the header early.
    return value.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
}

QHttpMultiPart* buildMultipart(const QList<MultipartField>& fields)
{
    // The caller takes ownership; send reparents it to the reply.
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartField& field : fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + escapeQuoted(field.name) + '"';
        // Only file fields get a filename and a Content-Type, application/octet-stream when none
        // is given; line breaks are stripped from the type so it cannot add headers.
        if (!field.fileName.isEmpty()) {
            disposition += "; filename=\"" + escapeQuoted(field.fileName.toUtf8()) + '"';
            QByteArray type =
                field.mimeType.isEmpty() ? QByteArray("application/octet-stream") : field.mimeType;
            part.setRawHeader("Content-Type", type.replace('\r', "").replace('\n', ""));
        }
        part.setRawHeader("Content-Disposition", disposition);
        part.setBody(field.data);
        multipart->append(part);
    }
    return multipart;
}

class QtHttpExchange final : public HttpExchange {
public:
    QtHttpExchange(QNetworkReply* reply, Listener* listener) : reply_(reply)
    {
        // The reply is the context object, so these connections end when the reply is deleted. The
        // listener must outlive the exchange, whose destructor disconnects them.
        connections_.push_back(QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                                                [listener] { listener->headersArrived(); }));
        connections_.push_back(QObject::connect(reply, &QNetworkReply::readyRead, reply,
                                                [listener] { listener->dataArrived(); }));
        connections_.push_back(
            QObject::connect(reply, &QNetworkReply::finished, reply, [listener] { listener->finished(); }));
    }

    ~QtHttpExchange() override
    {
        for (const auto& connection : connections_)
            QObject::disconnect(connection);
        if (reply_) {
            // The reply may be the sender whose signal is being handled: delete it later.
            if (!reply_->isFinished())
                reply_->abort();
            reply_->deleteLater();
        }
    }

    // A reply deleted elsewhere leaves reply_ null; then this reports finished and the readers
    // below return empty values.
    bool isFinished() const override { return !reply_ || reply_->isFinished(); }
    void abort() override
    {
        if (reply_)
            reply_->abort();
    }

    std::optional<int> status() const override
    {
        const QVariant status =
            reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        // No status when no HTTP answer came, as after a refused connection or a timeout.
        return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    }

    bool hasHeader(const QByteArray& name) const override { return reply_ && reply_->hasRawHeader(name); }
    QByteArray header(const QByteArray& name) const override
    {
        return reply_ ? reply_->rawHeader(name) : QByteArray();
    }
    HttpHeaders headers() const override { return reply_ ? reply_->rawHeaderPairs() : HttpHeaders(); }
    QByteArray readAll() override { return reply_ ? reply_->readAll() : QByteArray(); }

    // Qt reports 4xx and 5xx answers as reply errors; they are answers for our callers all the same.
    bool answered() const override
    {
        // A failure without an HTTP status is a transport failure, not an answer.
        if (!reply_ || !status())
            return false;
        const QNetworkReply::NetworkError error = reply_->error();
        const int code = int(error);
        // Qt's content error group (201–299) and server error group (401–499) are the errors it
        // gives for HTTP 4xx and 5xx statuses, and ProtocolInvalidOperationError is its error for
        // a 400.
        return error == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
               error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
    }

    QString errorName() const override
    {
        // With the reply gone, the exchange reads as cancelled.
        const int error = reply_ ? int(reply_->error()) : int(QNetworkReply::OperationCanceledError);
        const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
        // The enum key, such as "ConnectionRefusedError"; a value without a key prints as its
        // number.
        return key ? QString::fromLatin1(key) : QString::number(error);
    }

private:
    QPointer<QNetworkReply> reply_;
    std::vector<QMetaObject::Connection> connections_;
};

class QtHttpTransport final : public HttpTransport {
public:
    // Manual redirects make a 3xx reach the caller instead of being followed.
    QtHttpTransport() { manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); }

    std::unique_ptr<HttpExchange> send(const HttpWireRequest& request,
                                       HttpExchange::Listener* listener) override
    {
        QNetworkRequest wire(request.url);
        wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : request.headers) {
            if (!request.multipart.isEmpty() && name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                continue; // the multipart body brings its own, with the boundary
            wire.setRawHeader(name, value);
        }
        QNetworkReply* reply = nullptr;
        if (!request.multipart.isEmpty()) {
            QHttpMultiPart* multipart = buildMultipart(request.multipart);
            // sendCustomRequest takes the method verbatim, so any verb works, with or without a
            // body.
            reply = manager_.sendCustomRequest(wire, request.method, multipart);
            // The multipart must live until the reply has sent it; as the reply's child it is
            // deleted along with the reply.
            multipart->setParent(reply);
        } else {
            reply = manager_.sendCustomRequest(wire, request.method, request.body);
        }
        return std::make_unique<QtHttpExchange>(reply, listener);
    }

private:
    QNetworkAccessManager manager_;
};

} // namespace

std::unique_ptr<HttpTransport> createQtHttpTransport()
{
    return std::make_unique<QtHttpTransport>();
}

} // namespace velantis

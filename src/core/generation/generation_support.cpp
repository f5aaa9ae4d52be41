/*
 * Implements the stateless helpers the generation clients share: building a job address from a
 * base, a prefix and an id, deciding whether an address a service returned may be fetched, turning
 * a response body into text by its declared charset, and turning failures into TransportException
 * values. throwTransportFailure and unreadableAnswer both write their detail through debug before
 * the exception exists, so the diagnostic line is written even when a caller catches the
 * exception.
 */
#include "core/generation/generation_support.h"

#include <QDebug>

#include "platform/app_exception.h"

namespace velantis {

std::optional<QUrl> GenerationSupport::idUrl(const QString& base, const QString& prefix, const QString& id)
{
    // "." and ".." would survive percent-encoding as path steps, so they cannot name a job.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return std::nullopt;
    // Percent-encoding every reserved character, '/', '?' and '#' included, keeps the id inside
    // one path segment: an id "a/b" becomes "a%2Fb" rather than two segments.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id));
    // StrictMode makes a base that does not parse cleanly give an invalid URL, which the next
    // check turns into none.
    const QUrl url(base + QLatin1Char('/') + prefix + QLatin1Char('/') + segment, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool GenerationSupport::isFetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QString GenerationSupport::decodeBody(const HttpResponse& response)
{
    const QByteArray contentType = response.header("Content-Type").toLower();
    QByteArray charset;
    // Only the last charset= parameter counts; the header was lowercased first, so "UTF-8" matches
    // as "utf-8".
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.startsWith("charset="))
            charset = trimmed.mid(8).trimmed().replace('"', "");
    }
    if (charset == "utf-8" || charset == "utf8")
        return QString::fromUtf8(response.body);
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1" || charset == "l1")
        return QString::fromLatin1(response.body);
    // A missing or other charset falls back to ASCII: each byte below 0x80 maps to the same
    // character and every other byte to U+FFFD, so the text length equals the byte count.
    QString text;
    text.reserve(response.body.size());
    for (const char byte : response.body)
        text.append(static_cast<unsigned char>(byte) < 0x80 ? QChar::fromLatin1(byte)
                                                            : QChar(QChar::ReplacementCharacter));
    return text;
}

void GenerationSupport::throwTransportFailure(const HttpResponse& response, const QString& service)
{
    const QString detail =
        response.errorText.isEmpty() ? QStringLiteral("HTTP request failed") : response.errorText;
    debug(service.isEmpty() ? detail : service + QStringLiteral(": ") + detail);
    throw TransportException::fromResponse(response);
}

TransportException GenerationSupport::unreadableAnswer(const QString& detail)
{
    debug(detail);
    return TransportException(TransportException::Kind::BadAnswer);
}

TransportException GenerationSupport::statusFailure(int status, QString message)
{
    return TransportException(TransportException::Kind::Status, status, std::move(message));
}

void GenerationSupport::debug(const QString& line)
{
    qDebug().noquote() << line;
}

} // namespace velantis

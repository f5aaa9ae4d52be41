#include "support/scripted_server.h"

#include <QRegularExpression>

namespace velantis::test {

ScriptedServer::ScriptedServer()
{
    server_.setHandler([this](LocalHttpRequest request) -> QCoro::Task<LocalHttpResponse> {
        requests_.append(request);
        co_return reply_ ? reply_(request) : LocalHttpResponse::text(404, "no reply set");
    });
    server_.listen();
}

namespace {

QByteArray headerParameter(const QByteArray& header, const QByteArray& name)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QString::fromLatin1(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

}  // namespace

QList<MultipartPart> parseMultipart(const LocalHttpRequest& request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return {};
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;

    QList<MultipartPart> parts;
    const QByteArray& body = request.body;
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            break;
        position += 2;  // CRLF after the delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", position);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0)
            return {};
        MultipartPart part;
        for (const QByteArray& line : body.mid(position, headEnd - position).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-disposition:")) {
                part.name = headerParameter(trimmed, "name");
                part.fileName = QString::fromUtf8(headerParameter(trimmed, "filename"));
            } else if (trimmed.toLower().startsWith("content-type:")) {
                part.contentType = trimmed.mid(13).trimmed();
            }
        }
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        position = next + 2;
    }
    return parts;
}

}  // namespace velantis::test

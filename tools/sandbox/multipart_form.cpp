#include "tools/sandbox/multipart_form.h"

#include <QRegularExpression>

namespace velantis::sandbox {

namespace {

// A quoted parameter of a header value; quotes inside are not unescaped.
std::optional<QString> parameter(const QByteArray& header, const QString& name)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(name));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace

std::optional<MultipartForm> MultipartForm::parse(const QByteArray& contentType, const QByteArray& body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    QByteArray boundary = contentType.mid(at + 9).split(';').first().trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;

    MultipartForm form;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    for (;;) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            return form;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", position);
        if (headEnd < 0)
            return std::nullopt;
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;
        Part part;
        bool named = false;
        for (const QByteArray& line : body.mid(position, headEnd - position).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon <= 0)
                return std::nullopt;
            const QByteArray key = header.left(colon).trimmed();
            const QByteArray value = header.mid(colon + 1).trimmed();
            part.headers.append({key, value});
            if (key.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                const std::optional<QString> name = parameter(header, QStringLiteral("name"));
                named = name.has_value();
                part.name = name.value_or(QString());
                part.fileName = parameter(header, QStringLiteral("filename"));
            } else if (key.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                part.contentType = value;
            }
        }
        if (!named)
            return std::nullopt;
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        form.parts_.append(part);
        position = next + 2;
    }
}

QByteArray MultipartForm::Part::header(const QByteArray& headerName) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(headerName, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

const MultipartForm::Part* MultipartForm::part(const QString& name) const
{
    for (const Part& candidate : parts_) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

} // namespace velantis::sandbox

#include "tools/sandbox/multipart_form.h"

namespace velantis::sandbox {

namespace {

// The value of `parameter` in a header such as `form-data; name="file"; filename="a.mp4"`.
QByteArray headerParameter(const QByteArray& header, const QByteArray& parameter)
{
    for (const QByteArray& piece : header.split(';')) {
        const QByteArray item = piece.trimmed();
        if (!item.toLower().startsWith(parameter + '='))
            continue;
        QByteArray value = item.mid(parameter.size() + 1).trimmed();
        if (value.startsWith('"')) {
            const qsizetype close = value.indexOf('"', 1);
            value = close < 0 ? value.mid(1) : value.mid(1, close - 1);
        }
        return value;
    }
    return {};
}

} // namespace

std::optional<MultipartForm> MultipartForm::parse(const QByteArray& contentType, const QByteArray& body)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return std::nullopt;

    const QByteArray delimiter = "--" + boundary;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;

    MultipartForm form;
    for (;;) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            return form;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
        if (headersEnd < 0)
            return std::nullopt;
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            return std::nullopt;

        Part part;
        for (const QByteArray& line : body.mid(position, headersEnd - position).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = headerParameter(value, "name");
                part.fileName = headerParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        if (!part.name.isEmpty())
            form.parts_.append(part);
        position = next + 2;
    }
}

std::optional<MultipartForm::Part> MultipartForm::part(const QByteArray& name) const
{
    for (const Part& candidate : parts_) {
        if (candidate.name == name)
            return candidate;
    }
    return std::nullopt;
}

} // namespace velantis::sandbox

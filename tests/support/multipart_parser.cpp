/*
 * Parses multipart/form-data by scanning for the boundary delimiter. Each part is a header block
 * ended by a blank line, then data up to the next CRLF and delimiter, with name and filename taken
 * from Content-Disposition. Any break from that layout gives nullopt rather than a partial list.
 */
#include "support/multipart_parser.h"

namespace velantis::test {
namespace {

QByteArray parameter(const QByteArray& headerValue, const QByteArray& name, bool* found)
{
    // Needs "; " right before the name, so with name="a"; filename="b.png" the key for name finds
    // a, because filename has "file" before "name=". found is set even when the closing quote is
    // missing; the value is then empty.
    const QByteArray key = "; " + name + "=\"";
    const qsizetype start = headerValue.indexOf(key);
    *found = start >= 0;
    if (start < 0)
        return {};
    const qsizetype from = start + key.size();
    const qsizetype end = headerValue.indexOf('"', from);
    return end < 0 ? QByteArray() : headerValue.mid(from, end - from);
}

}  // namespace

QByteArray MultipartPart::header(const QByteArray& headerName) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(headerName, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<QList<MultipartPart>> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    // 9 skips "boundary="; everything after it, to the end of the header, is the boundary.
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;

    QList<MultipartPart> parts;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    for (;;) {
        position += delimiter.size();
        // After a delimiter, "--" closes the body and CRLF starts another part; anything else is
        // malformed.
        if (body.mid(position, 2) == "--")
            return parts;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
        if (headersEnd < 0)
            return std::nullopt;
        MultipartPart part;
        for (const QByteArray& line : body.mid(position, headersEnd - position).split('\n')) {
            const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0)
                return std::nullopt;
            part.headers.append({trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
        }
        // The data stops at the CRLF before the next delimiter, and position moves 2 past that
        // CRLF, onto the delimiter, for the next round.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        const QByteArray disposition = part.header("Content-Disposition");
        bool hasName = false;
        part.name = parameter(disposition, "name", &hasName);
        part.fileName = parameter(disposition, "filename", &part.hasFileName);
        parts.append(part);
        position = next + 2;
    }
}

}  // namespace velantis::test

/*
 * Parses multipart/form-data bodies. parse takes the boundary from the Content-Type parameters,
 * then walks the body from delimiter to delimiter, reading each part's header lines and its data.
 * The parameters helper reads both that content type and each part's Content-Disposition, which
 * supplies the part's name and file name. Any malformed piece makes parse return nullopt rather
 * than a partial form. part and Part::header then answer lookups on the parsed result.
 */
#include "tools/sandbox/multipart_form.h"

#include <utility>

namespace velantis::sandbox {

namespace {

// The parameters of a header value ("form-data; name=\"a\"; filename=\"b.png\""), names in lower case,
// in order. A quoted value runs to the next quote, so nothing inside it is read as another parameter;
// as browsers write these values, a quote inside is sent as %22 and a backslash is an ordinary
// character (a Windows path keeps its separators). None when a quote is left open.
using Parameters = QList<std::pair<QString, QString>>;

// Walks from one ';' to the next. For "form-data; name=\"a\"; filename=\"b.png\"" it yields
// ("name","a") and then ("filename","b.png"); the leading "form-data" is skipped because reading
// starts after the first ';'.
std::optional<Parameters> parameters(const QString& value)
{
    Parameters found;
    qsizetype i = value.indexOf(QLatin1Char(';'));
    while (i >= 0 && i < value.size()) {
        ++i; // past ';'
        const qsizetype equals = value.indexOf(QLatin1Char('='), i);
        const qsizetype nextSeparator = value.indexOf(QLatin1Char(';'), i);
        // A segment such as "; flag;" has no '=' before the next ';', so it is skipped without
        // adding an entry.
        if (equals < 0 || (nextSeparator >= 0 && nextSeparator < equals)) {
            i = nextSeparator; // a parameter without a value
            continue;
        }
        const QString name = value.mid(i, equals - i).trimmed().toLower();
        i = equals + 1;
        while (i < value.size() && value[i].isSpace())
            ++i;
        QString text;
        // A quoted value runs to the next quote whatever lies between; any text after the closing
        // quote and before the next ';' is ignored.
        if (i < value.size() && value[i] == QLatin1Char('"')) {
            const qsizetype close = value.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                return std::nullopt;
            text = value.mid(i + 1, close - i - 1);
            i = value.indexOf(QLatin1Char(';'), close + 1);
        } else {
            const qsizetype end = value.indexOf(QLatin1Char(';'), i);
            // An unquoted value ends at the next ';' or at the end of the text; at the end, i
            // becomes -1, which stops the loop.
            text = value.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end;
        }
        found.append({name, text});
    }
    return found;
}

} // namespace

std::optional<MultipartForm> MultipartForm::parse(const QByteArray& contentType, const QByteArray& body)
{
    // Only the media type is compared here, case-insensitively; its parameters are read below.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    QByteArray boundary;
    for (const auto& [parameter, text] :
         parameters(QString::fromLatin1(contentType)).value_or(Parameters())) {
        // The first boundary parameter wins. A content type with an open quote yields no
        // parameters, so it has no boundary and is refused.
        if (parameter == QLatin1String("boundary") && boundary.isEmpty())
            boundary = text.toLatin1();
    }
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;

    MultipartForm form;
    // Anything before the first delimiter is skipped as a preamble.
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    for (;;) {
        position += delimiter.size();
        // Right after a delimiter, "--" marks the closing delimiter and CRLF starts another part;
        // anything else is malformed.
        if (body.mid(position, 2) == "--")
            return form;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", position);
        if (headEnd < 0)
            return std::nullopt;
        // A part's data ends at the CRLF before the next delimiter, so that CRLF belongs to the
        // delimiter and not to the data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;
        Part part;
        bool named = false;
        // Lines are split on '\n' and trimmed, which also removes the '\r' of each CRLF.
        for (const QByteArray& line : body.mid(position, headEnd - position).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon <= 0)
                return std::nullopt;
            const QByteArray key = header.left(colon).trimmed();
            const QByteArray value = header.mid(colon + 1).trimmed();
            part.headers.append({key, value});
            if (key.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                const auto found = parameters(QString::fromUtf8(value));
                if (!found)
                    return std::nullopt;
                for (const auto& [parameter, text] : *found) {
                    // Only the first name and the first filename in the disposition count.
                    if (parameter == QLatin1String("name") && !named) {
                        named = true;
                        part.name = text;
                    } else if (parameter == QLatin1String("filename") && !part.fileName) {
                        part.fileName = text;
                    }
                }
            } else if (key.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                part.contentType = value;
            }
        }
        // A part without a name parameter in a Content-Disposition header makes the whole form
        // invalid.
        if (!named)
            return std::nullopt;
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        form.parts_.append(part);
        // next points at the CRLF, so skipping two bytes leaves position on the delimiter for the
        // next round.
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

/*
 * Keeps a document path as a list of segments: it is built from slash-separated text or from ready
 * segments, checked for validity, moved to a child or parent, and percent-encoded one segment at a
 * time for URLs.
 */
#include "platform/document_path.h"

#include <QUrl>

namespace velantis {

// split keeps empty parts. "users//u1" or a trailing "/" yields an empty segment that isValid()
// rejects, and an empty string gives one empty segment, not none.
DocumentPath::DocumentPath(const QString& slashSeparated) : segments_(slashSeparated.split(QLatin1Char('/')))
{
}

DocumentPath::DocumentPath(const char* slashSeparated) : DocumentPath(QString::fromUtf8(slashSeparated))
{
}

DocumentPath DocumentPath::fromSegments(QStringList segments)
{
    DocumentPath path;
    path.segments_ = std::move(segments);
    return path;
}

DocumentPath DocumentPath::child(const QString& segment) const
{
    DocumentPath path = *this;
    path.segments_.append(segment);
    return path;
}

bool DocumentPath::isValid() const
{
    if (segments_.isEmpty())
        return false;
    for (const QString& segment : segments_) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") ||
            segment.contains(QLatin1Char('/')))
            return false;
    }
    return true;
}

DocumentPath DocumentPath::parent() const
{
    DocumentPath path = *this;
    if (!path.segments_.isEmpty())
        path.segments_.removeLast();
    return path;
}

QString DocumentPath::encoded() const
{
    QStringList parts;
    parts.reserve(segments_.size());
    // Each segment is encoded on its own, so a "/" inside a segment becomes %2F instead of acting
    // as a separator.
    for (const QString& segment : segments_)
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return parts.join(QLatin1Char('/'));
}

} // namespace velantis

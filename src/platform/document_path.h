#pragma once

#include <QString>
#include <QStringList>

namespace velantis {

// A path below the database's documents root, as a list of segments: "users/u1" (a document, even
// number of segments) or "users/u1/transactions" (a collection, odd number).
//
// Built from a slash-separated text ("users/" + uid, the callers' usual form) or, when a segment
// comes from outside, from segments (fromSegments / child), so that an id holding "/" cannot turn
// into more segments. A segment that is empty, "." or "..", or holds "/", makes the path invalid:
// the clients refuse it without sending anything. Each segment is percent-encoded in a URL, so "?",
// "#" or "%" in an id never change the request.
class DocumentPath final {
public:
    DocumentPath() = default;
    DocumentPath(const QString& slashSeparated); // NOLINT: implicit, the callers' usual form
    DocumentPath(const char* slashSeparated);    // NOLINT

    static DocumentPath fromSegments(QStringList segments);
    DocumentPath child(const QString& segment) const;

    const QStringList& segments() const { return segments_; }
    bool isValid() const;
    bool isDocument() const { return isValid() && segments_.size() % 2 == 0; }
    bool isCollection() const { return isValid() && segments_.size() % 2 == 1; }

    // The path without its last segment (empty for a top-level collection).
    DocumentPath parent() const;
    QString lastSegment() const { return segments_.isEmpty() ? QString() : segments_.last(); }

    // Segments percent-encoded and joined with "/", for a URL.
    QString encoded() const;
    // Segments joined with "/" unchanged: the form a resource name in a request body takes, and
    // the form diagnostics show.
    QString toString() const { return segments_.join(QLatin1Char('/')); }

    bool operator==(const DocumentPath& other) const = default;

private:
    QStringList segments_;
};

} // namespace velantis

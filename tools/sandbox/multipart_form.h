#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "platform/http_client.h"

namespace velantis::sandbox {

// A multipart/form-data body split into its parts, as an upload endpoint reads it.
class MultipartForm final {
public:
    struct Part {
        QString name;
        std::optional<QString> fileName; // set for a file part
        QByteArray contentType;
        HttpHeaders headers; // every header of the part, in order
        QByteArray data;

        // Case-insensitive lookup; empty when absent.
        QByteArray header(const QByteArray& headerName) const;
    };

    // nullopt when the content type names no boundary or the body is not well formed (a part header
    // line without a colon, a part without a name).
    static std::optional<MultipartForm> parse(const QByteArray& contentType, const QByteArray& body);

    const QList<Part>& parts() const { return parts_; }
    // The first part of that name, or none.
    const Part* part(const QString& name) const;

private:
    QList<Part> parts_;
};

} // namespace velantis::sandbox

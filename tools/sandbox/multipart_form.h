#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace velantis::sandbox {

// A multipart/form-data body split into its parts, as the sandbox's upload endpoints read it.
// Quoted parameters end at the next double quote; parts without a name are dropped.
class MultipartForm final {
public:
    struct Part {
        QByteArray name;
        QByteArray fileName; // empty when the part carries no file name
        QByteArray contentType;
        QByteArray data;
    };

    // None when the content type names no boundary or the body does not follow it.
    static std::optional<MultipartForm> parse(const QByteArray& contentType, const QByteArray& body);

    const QList<Part>& parts() const { return parts_; }
    // The first part called `name`, or none.
    std::optional<Part> part(const QByteArray& name) const;

private:
    QList<Part> parts_;
};

} // namespace velantis::sandbox

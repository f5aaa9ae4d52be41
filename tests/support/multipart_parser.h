#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

#include "platform/http_client.h"

namespace velantis::test {

struct MultipartPart {
    HttpHeaders headers;
    QByteArray name;      // the name parameter of Content-Disposition, as sent
    QByteArray fileName;  // the filename parameter, as sent (still escaped); empty when absent
    bool hasFileName = false;
    QByteArray data;

    QByteArray header(const QByteArray& headerName) const;
};

// Splits a multipart/form-data body by the boundary named in its Content-Type. Enough for checking
// what a client sent: quoted parameters end at the next double quote. nullopt when malformed.
std::optional<QList<MultipartPart>> parseMultipart(const QByteArray& contentType, const QByteArray& body);

}  // namespace velantis::test

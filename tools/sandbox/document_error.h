#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "platform/local_http_server.h"

namespace velantis::sandbox {

// An error of the document interface: {"error": {"code", "message", "status"}} with the HTTP status
// the hosted service pairs with that status string.
struct DocumentError {
    int httpStatus = 400;
    QString status; // "NOT_FOUND", "PERMISSION_DENIED", …
    QString message;

    static DocumentError invalidArgument(const QString& message)
    {
        return {400, "INVALID_ARGUMENT", message};
    }
    static DocumentError permissionDenied()
    {
        return {403, "PERMISSION_DENIED", QStringLiteral("Missing or insufficient permissions.")};
    }

    LocalHttpResponse response() const
    {
        return LocalHttpResponse::json(
            httpStatus,
            QJsonDocument(QJsonObject{
                {"error", QJsonObject{{"code", httpStatus}, {"message", message}, {"status", status}}}}));
    }
};

} // namespace velantis::sandbox

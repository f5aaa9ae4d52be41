/*
 * Defines the fixed user texts and maps failures onto them. fromResponse sorts a client response
 * into a kind, and userText picks the text for a kind and status, which the two-argument
 * constructor passes on as the message.
 */
#include "platform/transport_exception.h"

namespace velantis {

const QString TransportException::kNoConnectionText = QStringLiteral("Mất kết nối mạng - kiểm tra internet");
const QString TransportException::kTimeoutText = QStringLiteral("Hết thời gian chờ - vui lòng thử lại");
const QString TransportException::kServerBusyText = QStringLiteral("Máy chủ đang bận - vui lòng thử lại sau");
const QString TransportException::kFailedText = QStringLiteral("Đã xảy ra lỗi. Vui lòng thử lại.");
const QString TransportException::kNetworkModuleMissingText =
    QStringLiteral("Thiếu thành phần mạng của Velantis (net.so). Vui lòng cài đặt lại.");

TransportException::TransportException(Kind kind, int status)
    : TransportException(kind, status, userText(kind, status))
{
}

TransportException::TransportException(Kind kind, int status, QString message)
    : AppException(std::move(message)), kind_(kind), status_(status)
{
}

TransportException TransportException::fromResponse(const HttpResponse& response)
{
    switch (response.error) {
    case HttpError::None:
        return TransportException(Kind::Status, response.status);
    case HttpError::Network:
        // Reinstalling helps there, checking the connection does not.
        if (response.networkModuleMissing)
            return TransportException(Kind::NoConnection, 0, kNetworkModuleMissingText);
        return TransportException(Kind::NoConnection);
    case HttpError::Timeout:
        return TransportException(Kind::Timeout);
    // A refused scheme or redirect, an over-large answer and a file error all fall through to
    // BadAnswer, which keeps the response's status.
    case HttpError::SchemeRefused:
    case HttpError::TooLarge:
    case HttpError::RedirectRefused:
    case HttpError::FileError:
        break;
    }
    return TransportException(Kind::BadAnswer, response.status);
}

QString TransportException::userText(Kind kind, int status)
{
    switch (kind) {
    case Kind::NoConnection:
        return kNoConnectionText;
    case Kind::Timeout:
        return kTimeoutText;
    case Kind::Status:
        // Only statuses 500 through 599 count as busy: a 503 gives the busy text, while a 404 or a
        // 429 gives the general failure text.
        return status >= 500 && status <= 599 ? kServerBusyText : kFailedText;
    case Kind::BadAnswer:
        break;
    }
    // Reached for BadAnswer, and for any kind value outside the enumeration, so every path returns
    // a text.
    return kFailedText;
}

} // namespace velantis

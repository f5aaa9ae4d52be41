#pragma once

#include <QString>

#include "platform/app_exception.h"
#include "platform/http_client.h"

namespace velantis {

// A call to a remote service that gave no usable answer, and the one place that words such a
// failure for the user.
//
// kind() says what happened and status() the HTTP status where one came, for callers that decide
// by them (never by digits in a text). The message is what the user reads: our own Vietnamese text
// for the kind (userText), or, where the caller passes one, a service's documented message that must
// stay as it is. Technical detail (the service, the address, the status, the transport's English
// wording) never goes into the message: the caller prints it on its diagnostic line.
class TransportException final : public AppException {
public:
    enum class Kind {
        NoConnection, // refused, host not found, reset, TLS failure
        Timeout,
        Status,    // an answer with an error status
        BadAnswer, // an answer that cannot be used, or a malformed stored value
    };

    static const QString kNoConnectionText;
    static const QString kTimeoutText;
    static const QString kServerBusyText;
    static const QString kFailedText;
    // A NoConnection failure when the network module (data/net.so) could not be loaded.
    static const QString kNetworkModuleMissingText;

    explicit TransportException(Kind kind, int status = 0);
    TransportException(Kind kind, int status, QString message);

    // The failure a response that did not count stands for, in our own words.
    static TransportException fromResponse(const HttpResponse& response);
    // What the user reads for a kind: a server error (5xx) is "busy"; another error status, an
    // unusable answer or a refused address is the general failure text.
    static QString userText(Kind kind, int status = 0);

    Kind kind() const { return kind_; }
    int status() const { return status_; }

private:
    Kind kind_;
    int status_;
};

} // namespace velantis

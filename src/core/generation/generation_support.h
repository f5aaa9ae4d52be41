#pragma once

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

#include "platform/http_client.h"
#include "platform/transport_exception.h"

namespace velantis {

// Helpers shared by the clients of the remote generation services: request paths, which addresses
// may be fetched, response text, transport failures and diagnostics. Stateless.
class GenerationSupport final {
public:
    GenerationSupport() = delete;

    // base + "/" + prefix + "/" + id, the id percent-encoded as one path segment; none for an id
    // that cannot be one segment ("", "." or "..").
    static std::optional<QUrl> idUrl(const QString& base, const QString& prefix, const QString& id);

    // Whether a service-provided address may be fetched at all: only http(s) with a host.
    static bool isFetchable(const QUrl& url);

    // The body as text, in the character set its Content-Type names: UTF-8, Latin-1, else ASCII
    // (other bytes replaced).
    static QString decodeBody(const HttpResponse& response);

    // A response that never arrived (time-out, network) as the exception the caller sees: a
    // TransportException in the user's words. The transport's own text goes to the diagnostic line,
    // after `service` when one is named.
    [[noreturn]] static void throwTransportFailure(const HttpResponse& response, const QString& service = {});
    // An answer that cannot be used: `detail` goes to the diagnostic line, the user reads the general
    // failure text.
    static TransportException unreadableAnswer(const QString& detail);
    // A service's documented message for an error status, kept as it is, with the status for callers
    // that decide by it.
    static TransportException statusFailure(int status, QString message);

    // One diagnostic line on the debug console.
    static void debug(const QString& line);
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace velantis {

// Supplies the signed-in user's ID token for a request: nullopt when nobody is signed in; throws
// (an AuthException of the authentication client) when a token should exist but cannot be had.
//
// Called with nullopt: the current token as it is kept and refreshed before expiry. Called with
// the token a data service has just refused (HTTP 401: revoked, or the back end restarted): a
// newer token, refreshed from the service unless the provider already holds another one; a refresh
// that fails throws, which callers take as the end of the request.
using TokenProvider = std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> rejected)>;

// The authentication client's token, as it keeps and refreshes it.
TokenProvider defaultTokenProvider();

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace velantis {

// Supplies the signed-in user's ID token for a request: nullopt when nobody is signed in; throws
// (an AuthException of the authentication client) when a token should exist but cannot be had.
using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;

// The authentication client's current token, as it keeps and refreshes it.
TokenProvider defaultTokenProvider();

} // namespace velantis

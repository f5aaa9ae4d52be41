// Kept apart so that the data clients depend on the authentication client in this one place.
#include "platform/auth_client.h"
#include "platform/token_provider.h"

namespace velantis {

TokenProvider defaultTokenProvider()
{
    return [](std::optional<QString> rejected) {
        if (rejected)
            return AuthClient::instance().idTokenReplacing(*rejected);
        return AuthClient::instance().idToken();
    };
}

} // namespace velantis

// Kept apart so that the data clients depend on the authentication client in this one place.
// Until the authentication client is in the tree, nobody counts as signed in.
#include "platform/token_provider.h"

namespace velantis {

TokenProvider defaultTokenProvider()
{
    return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
}

} // namespace velantis

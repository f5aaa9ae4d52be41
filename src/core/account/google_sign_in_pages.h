#pragma once

#include <QByteArray>

namespace velantis {

// The two pages the loopback server of the desktop Google sign-in serves, as complete UTF-8 HTML
// documents in Vietnamese.
//
// The relay page takes the tokens that the authorisation server put into the address fragment,
// removes the fragment from the address (and so from the browser's history) and hands the tokens
// to the loopback server with a same-origin form POST to "/callback"; without both tokens it only
// clears the fragment and stays. The success page confirms the sign-in and tries to close its tab
// after two seconds.
class GoogleSignInPages final {
public:
    static QByteArray relayPage();
    static QByteArray successPage();
};

} // namespace velantis

#pragma once

#include <QString>

#include <span>

namespace velantis {

// One error code of the authentication client and the sentence a screen shows for it.
struct AuthErrorEntry {
    const char* code;
    const char* text; // UTF-8
};

// The sentence for an authentication client's error code: the screen's own sentence when `known`
// names the code, the network module's sentence when that module could not be loaded, otherwise a
// generic sentence that names the code.
QString authErrorText(const QString& code, std::span<const AuthErrorEntry> known);

} // namespace velantis

#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace velantis::sandbox {

// JWT-shaped tokens signed with HMAC-SHA256 under a secret drawn at construction, so that only this
// sandbox instance accepts what it issued. verify() checks the shape and the signature only; the
// caller checks the claims (exp, the user).
class TokenSigner final {
public:
    TokenSigner();

    QByteArray sign(const QJsonObject& claims) const;
    std::optional<QJsonObject> verify(const QByteArray& token) const;

    // The payload of any JWT-shaped token, signature not checked: for credentials of other issuers.
    static std::optional<QJsonObject> decodePayload(const QByteArray& token);

private:
    QByteArray mac(const QByteArray& signingInput) const;
    QByteArray secret_;
};

} // namespace velantis::sandbox

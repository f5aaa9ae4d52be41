/*
 * Issues and checks compact JWT-shaped tokens under HMAC-SHA256. sign() base64url-encodes the
 * compact JSON header and claims without padding, joins them with a dot and appends the MAC of
 * that text. verify() needs exactly three dot-separated parts and an HS256 header, recomputes the
 * MAC over the first two parts as received, and only then decodes the claims. decodePayload()
 * reads the claims without checking the signature.
 */
#include "tools/sandbox/token_signer.h"

#include <QJsonDocument>
#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "tools/sandbox/random_text.h"

namespace velantis::sandbox {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// AbortOnBase64DecodingErrors makes a character outside the url-safe alphabet give nullopt instead
// of being skipped.
std::optional<QByteArray> fromBase64Url(const QByteArray& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Valid JSON that is not an object, such as an array, is refused too.
std::optional<QJsonObject> jsonObject(const QByteArray& base64)
{
    const std::optional<QByteArray> raw = fromBase64Url(base64);
    if (!raw)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*raw, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

// The 32-byte secret lives only in this object, so tokens signed by one instance fail verify() on
// another.
TokenSigner::TokenSigner() : secret_(RandomText::bytes(32))
{
}

QByteArray TokenSigner::mac(const QByteArray& signingInput) const
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret_.constData(), int(secret_.size()),
         reinterpret_cast<const unsigned char*>(signingInput.constData()), size_t(signingInput.size()),
         digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

QByteArray TokenSigner::sign(const QJsonObject& claims) const
{
    const QJsonObject header{{"alg", "HS256"}, {"typ", "JWT"}};
    const QByteArray input = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(kBase64Url) + '.' +
                             QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    return input + '.' + mac(input).toBase64(kBase64Url);
}

std::optional<QJsonObject> TokenSigner::verify(const QByteArray& token) const
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<QJsonObject> header = jsonObject(parts[0]);
    if (!header || header->value("alg").toString() != QLatin1String("HS256"))
        return std::nullopt;
    const std::optional<QByteArray> signature = fromBase64Url(parts[2]);
    // The MAC covers the received text, not a re-encoding, so any change to the header or payload
    // bytes breaks the match.
    const QByteArray expected = mac(parts[0] + '.' + parts[1]);
    // Lengths are checked first because CRYPTO_memcmp compares a fixed count of bytes. It does not
    // stop at the first difference.
    if (!signature || signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->constData(), expected.constData(), size_t(expected.size())) != 0)
        return std::nullopt;
    return jsonObject(parts[1]);
}

std::optional<QJsonObject> TokenSigner::decodePayload(const QByteArray& token)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    return jsonObject(parts[1]);
}

} // namespace velantis::sandbox

/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA256 from OpenSSL. hash draws a 16-byte salt,
 * derives 32 bytes at kIterations, and joins the scheme, count, salt and hash with '$'. verify
 * splits such a text, derives again with the stored salt and count, and compares the results in
 * constant time.
 */
#include "tools/sandbox/password_hasher.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

#include "tools/sandbox/random_text.h"

namespace velantis::sandbox {

namespace {

constexpr auto kScheme = QLatin1StringView("pbkdf2-sha256");
constexpr int kIterations = 10000;
constexpr int kHashBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    // OpenSSL returns 1 on success; any other result throws rather than returning the
    // uninitialized buffer.
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("password hashing failed");
    return out;
}

} // namespace

QString PasswordHasher::hash(const QString& password)
{
    const QByteArray salt = RandomText::bytes(16);
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, kIterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool PasswordHasher::verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Anything but exactly four '$'-separated fields starting with the known scheme name is
    // refused.
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The stored count is bounded to 1..10,000,000, so a stored text cannot demand an unbounded
    // amount of work.
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = derive(password, salt, iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ; the size check first keeps it
    // from reading past a shorter decoded hash.
    return expected.size() == actual.size() &&
           CRYPTO_memcmp(expected.constData(), actual.constData(), size_t(actual.size())) == 0;
}

} // namespace velantis::sandbox

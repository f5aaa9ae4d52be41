#include "core/app/env_loader.h"

#include "platform/library_functions.h"
#include "platform/paths.h"
#include "velantis/build_settings.h"

#include <QDebug>
#include <QFile>
#include <QLibrary>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <memory>

namespace velantis {
namespace {

constexpr int kKeyLength = 32;
constexpr int kIvLength = 16;

std::optional<QByteArray> readAsset(const QString& name)
{
    QFile file(Paths::assetsDir() + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Malformed UTF-8 counts as an unreadable asset rather than being patched with replacement characters.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> decodeBase64(const QString& text)
{
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

// The few libcrypto functions the decryption needs. The library is opened only when an encrypted
// asset is read: a run with a plain ".env" or none never needs it, and loading it at start-up would
// cost about 1.5 MB of memory and 2 ms.
struct Evp {
    decltype(&EVP_CIPHER_CTX_new) newContext = nullptr;
    decltype(&EVP_CIPHER_CTX_free) freeContext = nullptr;
    decltype(&EVP_aes_256_cbc) aes256Cbc = nullptr;
    decltype(&EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&EVP_DecryptFinal_ex) decryptFinal = nullptr;
};

const Evp* evp()
{
    static const std::optional<Evp> loaded = []() -> std::optional<Evp> {
        // Stays loaded after the QLibrary object is gone.
        QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        Evp functions;
        LibraryFunctions resolve(library);
        resolve(functions.newContext, "EVP_CIPHER_CTX_new");
        resolve(functions.freeContext, "EVP_CIPHER_CTX_free");
        resolve(functions.aes256Cbc, "EVP_aes_256_cbc");
        resolve(functions.decryptInit, "EVP_DecryptInit_ex");
        resolve(functions.decryptUpdate, "EVP_DecryptUpdate");
        resolve(functions.decryptFinal, "EVP_DecryptFinal_ex");
        if (!resolve.complete()) {
            qWarning().noquote() << "libcrypto could not be loaded:" << resolve.failure();
            return std::nullopt;
        }
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

std::optional<QByteArray> aes256CbcDecrypt(const QByteArray& key, const QByteArray& iv,
                                           const QByteArray& ciphertext)
{
    const Evp* crypto = evp();
    if (!crypto)
        return std::nullopt;
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(crypto->newContext(),
                                                                              crypto->freeContext);
    if (!ctx)
        return std::nullopt;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    if (crypto->decryptInit(ctx.get(), crypto->aes256Cbc(), nullptr, keyBytes, ivBytes) != 1)
        return std::nullopt;

    QByteArray plaintext(ciphertext.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
    int written = 0;
    if (crypto->decryptUpdate(ctx.get(), out, &written,
                              reinterpret_cast<const unsigned char*>(ciphertext.constData()),
                              int(ciphertext.size())) != 1)
        return std::nullopt;
    int finalWritten = 0;
    // PKCS7 padding is on by default; a wrong key almost always shows up here as a padding error.
    if (crypto->decryptFinal(ctx.get(), out + written, &finalWritten) != 1)
        return std::nullopt;
    plaintext.truncate(written + finalWritten);
    return plaintext;
}

} // namespace

EnvLoader& EnvLoader::instance()
{
    static EnvLoader loader;
    return loader;
}

EnvLoader::EnvLoader() : passphrase_(build::kEnvPassphrase)
{
}

QCoro::Task<void> EnvLoader::load()
{
    if (const auto plain = readAsset(QStringLiteral(".env"))) {
        if (const auto text = decodeUtf8(*plain)) {
            parseEnv(*text);
            qDebug().noquote() << "Loaded .env (plaintext)";
            co_return;
        }
    }

    std::optional<QString> decrypted;
    if (const auto encrypted = readAsset(QStringLiteral(".env.enc")))
        decrypted = decryptAsset(*encrypted);
    if (!decrypted) {
        qDebug().noquote() << "No env file found, using defaults";
        co_return;
    }
    parseEnv(*decrypted);
    qDebug().noquote() << "Loaded .env.enc (encrypted)";
}

std::optional<QString> EnvLoader::decryptAsset(const QByteArray& asset) const
{
    const auto text = decodeUtf8(asset);
    if (!text)
        return std::nullopt;
    QStringList lines = text->split(u'\n');
    if (lines.size() < 2)
        return std::nullopt;

    const auto iv = decodeBase64(lines.takeFirst().trimmed());
    const auto ciphertext = decodeBase64(lines.join(u'\n').trimmed());
    if (!iv || iv->size() != kIvLength || !ciphertext)
        return std::nullopt;

    // Without a configured pass phrase the padding rule would yield a well-known key: refuse it.
    const QString passphrase = QString::fromUtf8(passphrase_);
    if (passphrase.isEmpty())
        return std::nullopt;
    const QByteArray key = passphrase.leftJustified(kKeyLength, u'0', true).toUtf8();
    if (key.size() != kKeyLength)
        return std::nullopt;

    const auto plaintext = aes256CbcDecrypt(key, *iv, *ciphertext);
    if (!plaintext)
        return std::nullopt;
    return decodeUtf8(*plaintext);
}

std::optional<QString> EnvLoader::operator[](const QString& key) const
{
    if (const auto it = values_.constFind(key); it != values_.cend())
        return *it;
    return std::nullopt;
}

void EnvLoader::parseEnv(const QString& text)
{
    // Trimming each line also drops the carriage return of CRLF line endings.
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        // Values are literal: quotes, escapes and a trailing "#..." all belong to the value.
        values_.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

void EnvLoader::resetForTest()
{
    values_.clear();
    passphrase_ = QByteArray(build::kEnvPassphrase);
}

void EnvLoader::setPassphraseForTest(QByteArray passphrase)
{
    passphrase_ = std::move(passphrase);
}

} // namespace velantis

/*
 * Draws random bytes from OpenSSL's RAND_bytes, throwing when the generator fails, and turns them
 * into [A-Za-z0-9] text by rejection sampling.
 */
#include "tools/sandbox/random_text.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace velantis::sandbox {

QByteArray RandomText::bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw std::runtime_error("random generator failed");
    return out;
}

QString RandomText::alphanumeric(int length)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kSize = sizeof(kAlphabet) - 1; // 62
    QString out;
    out.reserve(length);
    // Each round draws length bytes, and rejected bytes can leave the text short, so the loop
    // draws again. Since 256 % 62 is 8, bytes 248..255 are dropped, and each character gets
    // exactly 4 of the 248 values kept.
    while (out.size() < length) {
        for (char byte : bytes(length)) {
            const auto value = static_cast<unsigned char>(byte);
            // Rejecting the top of the byte range keeps every character equally likely.
            if (value < 256 - 256 % kSize && out.size() < length)
                out.append(QLatin1Char(kAlphabet[value % kSize]));
        }
    }
    return out;
}

} // namespace velantis::sandbox

#pragma once

#include <QByteArray>
#include <QString>

namespace velantis::sandbox {

// Unpredictable ids and secrets from OpenSSL's generator.
class RandomText final {
public:
    static QByteArray bytes(int count);
    // `length` characters of [A-Za-z0-9], the alphabet of generated document ids and uids.
    static QString alphanumeric(int length);
};

} // namespace velantis::sandbox

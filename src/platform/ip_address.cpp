#include "platform/ip_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace velantis {

IpAddress::IpAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The C parsers stop at a blank or a NUL and take what came before: anything but printable ASCII
    // is refused here.
    if (trimmed.isEmpty() || std::any_of(trimmed.begin(), trimmed.end(),
                                         [](QChar c) { return c.unicode() <= 0x20 || c.unicode() >= 0x7f; }))
        return;
    if (trimmed.contains(QLatin1Char(':'))) {
        // The scope of a link-local address names an interface: the address is what comes before.
        const qsizetype scope = trimmed.lastIndexOf(QLatin1Char('%'));
        const QByteArray address = trimmed.left(scope < 0 ? trimmed.size() : scope).toLatin1();
        if (inet_pton(AF_INET6, address.constData(), bytes_.data()) == 1)
            kind_ = Kind::IPv6;
        return;
    }
    // inet_aton reads the shortened, octal and hexadecimal forms as QHostAddress does.
    in_addr address{};
    if (inet_aton(trimmed.toLatin1().constData(), &address) != 0) {
        std::memcpy(bytes_.data(), &address.s_addr, 4);
        kind_ = Kind::IPv4;
    }
}

bool IpAddress::isLoopback() const
{
    static constexpr std::array<std::uint8_t, 16> kLoopback6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr std::array<std::uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    switch (kind_) {
    case Kind::None:
        return false;
    case Kind::IPv4:
        return bytes_[0] == 127;
    case Kind::IPv6:
        return bytes_ == kLoopback6 ||
               (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), bytes_.begin()) && bytes_[12] == 127);
    }
    return false;
}

} // namespace velantis

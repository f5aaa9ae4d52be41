#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace velantis {

// A host's text read as an IP address, for the places that only ask what kind of host a URL names
// (loopback, IPv6). It reads what Qt's QHostAddress reads (IPv4 in the dotted forms of inet_aton,
// IPv6 with an optional "%scope", blanks around either; no brackets, no host names), so that those
// places need no network library at start. Null when the text is no address.
class IpAddress {
public:
    IpAddress() = default;
    explicit IpAddress(const QString& text);

    bool isNull() const { return kind_ == Kind::None; }
    bool isIPv6() const { return kind_ == Kind::IPv6; }
    // 127.0.0.0/8, ::1, and 127.0.0.0/8 mapped into IPv6 (::ffff:127.0.0.1).
    bool isLoopback() const;

private:
    enum class Kind { None, IPv4, IPv6 };
    Kind kind_ = Kind::None;
    // IPv4 in its first four bytes.
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace velantis

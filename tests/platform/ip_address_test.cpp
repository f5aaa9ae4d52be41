/*
 * Feeds host texts to IpAddress and checks, for each one, whether it is read as an address,
 * whether it is IPv6 and whether it is loopback. The table covers the IPv4 short, hex, octal and
 * single-integer forms, surrounding whitespace, IPv6 with zone suffixes and with IPv4-mapped
 * tails, and texts that must be refused. Two extra checks use an embedded NUL and a non-ASCII
 * digit, and a last pair covers a default-constructed address.
 */
#include <gtest/gtest.h>

#include "platform/ip_address.h"

namespace velantis {
namespace {

// One table row: the input text and the three answers it must give. A text that is not an address
// must answer false to all three.
struct AddressCase {
    const char* text;
    bool address;
    bool ipv6;
    bool loopback;
};

// What QHostAddress made of each text, which the places that classify hosts relied on.
TEST(IpAddressTest, ReadsAndClassifiesHostTexts)
{
    const AddressCase cases[] = {
        {"127.0.0.1", true, false, true},
        {"127.255.255.255", true, false, true},
        {"127.1", true, false, true},
        {"0x7f.0.0.1", true, false, true},
        {"0177.0.0.1", true, false, true},
        {"2130706433", true, false, true},
        {" 127.0.0.1\t", true, false, true},
        {"128.0.0.1", true, false, false},
        {"10.0.0.1", true, false, false},
        {"192.168.1.20", true, false, false},
        {"0.0.0.0", true, false, false},
        {"::1", true, true, true},
        {"0:0:0:0:0:0:0:1", true, true, true},
        {"::1%lo", true, true, true},
        {"::ffff:127.0.0.1", true, true, true},
        {"::FFFF:7f00:1", true, true, true},
        {"::ffff:10.0.0.1", true, true, false},
        {"::127.0.0.1", true, true, false},
        {"::", true, true, false},
        {"fe80::1%eth0", true, true, false},
        {"2001:db8::5", true, true, false},
        // Brackets belong to a URL, not to the address.
        {"[::1]", false, false, false},
        {"[::ffff:127.0.0.1]", false, false, false},
        {"localhost", false, false, false},
        {"LOCALHOST", false, false, false},
        {"", false, false, false},
        {"abc", false, false, false},
        {"127.0.0.256", false, false, false},
        {"127.0.0.1.", false, false, false},
        {"127.0.0.1 x", false, false, false},
        {"127.0.0.1:80", false, false, false},
        {"08.0.0.1", false, false, false},
        {"4294967296", false, false, false},
        {"1::2::3", false, false, false},
        {"::1/128", false, false, false},
    };
    for (const AddressCase& c : cases) {
        const IpAddress address{QString::fromLatin1(c.text)};
        EXPECT_EQ(!address.isNull(), c.address) << c.text;
        EXPECT_EQ(address.isIPv6(), c.ipv6) << c.text;
        EXPECT_EQ(address.isLoopback(), c.loopback) << c.text;
    }
    // A C parser would stop at the NUL and read the address before it.
    EXPECT_TRUE(IpAddress(QStringLiteral("127.0.0.1") + QChar(0) + QStringLiteral("x")).isNull());
    // The last character is a non-ASCII digit, which must not be taken for 1.
    EXPECT_TRUE(IpAddress(QStringLiteral("127.0.0.١")).isNull());
    EXPECT_TRUE(IpAddress().isNull());
    // A null address is never loopback.
    EXPECT_FALSE(IpAddress().isLoopback());
}

} // namespace
} // namespace velantis

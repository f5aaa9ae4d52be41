#pragma once

namespace velantis {

// How users reach support: fixed settings of the application, shown by the locked-account screen,
// the settings screen and the dashboard's top bar. The phone number has 10 digits; the chat link
// opens a Zalo chat with that number.
class SupportContacts final {
public:
    SupportContacts() = delete;

    static constexpr const char* supportEmail = "support@velantis.vn";
    static constexpr const char* supportPhone = "0901234567";
    static constexpr const char* supportChatLink = "https://zalo.me/0901234567";
    // The name of the chat service the link opens, shown before the phone number.
    static constexpr const char* supportChatName = "Zalo";
};

} // namespace velantis

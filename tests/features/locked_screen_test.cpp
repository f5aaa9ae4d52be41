/*
 * Builds a LockedScreen and checks its title and message, the QR view's text and size, the two
 * contact rows, and that a single enabled button remains. A second test checks the form of the
 * support settings themselves: a ten-digit phone number and a chat link that ends with it.
 */
#include <QLabel>

#include <gtest/gtest.h>

#include "core/account/support_contacts.h"
#include "features/auth/locked_screen.h"
#include "ui/app_button.h"
#include "ui/qr_code_view.h"

namespace velantis {
namespace {

// Finds a contact row by object name and returns its label and value texts. A missing row gives an
// empty list, so the comparison fails with a readable difference.
QStringList contact(const QWidget& screen, const char* row)
{
    const auto* widget = screen.findChild<QWidget*>(QString::fromLatin1(row));
    if (!widget)
        return {};
    return {widget->findChild<QLabel*>("contactLabel")->text(),
            widget->findChild<QLabel*>("contactValue")->text()};
}

TEST(LockedScreenTest, ShowsTheSupportContactsAndOnlyTheSignOutAction)
{
    LockedScreen screen;
    EXPECT_EQ(screen.findChild<QLabel*>("lockedTitle")->text(), QStringLiteral("Tài khoản bị khóa"));
    EXPECT_EQ(screen.findChild<QLabel*>("lockedMessage")->text(),
              QStringLiteral(
                  "Tài khoản của bạn đã vi phạm chính sách sử dụng.\nAdmin quyết định tạm khóa tài khoản."));
    const auto* qr = screen.findChild<QrCodeView*>();
    ASSERT_NE(qr, nullptr);
    // The QR code encodes the support chat link at a fixed 160 x 160 size.
    EXPECT_EQ(qr->text(), QString::fromLatin1(SupportContacts::supportChatLink));
    EXPECT_EQ(qr->size(), QSize(160, 160));
    EXPECT_EQ(contact(screen, "zaloRow"), (QStringList{"Zalo", "0901234567"}));
    EXPECT_EQ(contact(screen, "emailRow"), (QStringList{"Email", "support@velantis.vn"}));
    // The contact value accepts no text interaction.
    EXPECT_EQ(
        screen.findChild<QWidget*>("zaloRow")->findChild<QLabel*>("contactValue")->textInteractionFlags(),
        Qt::NoTextInteraction)
        << "plain text, neither a link nor selectable";

    // findChildren searches the whole tree, so this counts every AppButton on the screen.
    const QList<AppButton*> buttons = screen.findChildren<AppButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Đăng xuất"));
    EXPECT_TRUE(buttons[0]->isEnabled());
}

TEST(LockedScreenTest, SupportSettingsHaveTheirForms)
{
    const QString phone = QString::fromLatin1(SupportContacts::supportPhone);
    EXPECT_EQ(phone.size(), 10);
    // Every character of the phone setting must be a digit.
    EXPECT_TRUE(std::all_of(phone.begin(), phone.end(), [](QChar c) { return c.isDigit(); }));
    EXPECT_TRUE(QString::fromLatin1(SupportContacts::supportChatLink).startsWith("https://zalo.me/"));
    // The chat link must end with the same phone number that the contact row shows.
    EXPECT_TRUE(QString::fromLatin1(SupportContacts::supportChatLink).endsWith(phone));
}

} // namespace
} // namespace velantis

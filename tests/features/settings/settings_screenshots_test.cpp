// The settings screen and its dialogs drawn offscreen into PNG files a person can look at:
// <build>/screenshots/settings_*.png.
#include <QDir>
#include <QScrollBar>

#include "features/settings/settings_fixture.h"
#include "support/screen_settled.h"
#include "support/screenshot.h"
#include "support/wait_bound.h"
#include "ui/modal_dialog.h"

namespace velantis::test {
namespace {

// Adds save() to SettingsFixture. save() waits until the window has stopped changing before
// grabbing it, so each picture shows a finished frame and not one caught mid-fade.
class SettingsScreenshots : public SettingsFixture {
protected:
    // The name goes after the "settings_" prefix, so save("top") writes the settings_top picture
    // into the screenshot directory.
    void save(const QString& name)
    {
        settle();
        // Hover and press fades run to their end; the spinners turn for ever and are drawn as they stand.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // Settling inside the poll as well as before it lets the work queued between
                // checks run before the window is checked again.
                settle();
                return picturesSettled(*window) && animationsSettled(*window);
            },
            test::kWaitMs));
        // EXPECT rather than ASSERT here, so a file that fails to write does not stop the pictures
        // that come after it.
        EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                                   QStringLiteral("settings_") + name));
    }
};

TEST_F(SettingsScreenshots, ScreenAndDialogs)
{
    // The user's only provider is password. Because of that, confirming the delete warning below
    // leads to the password dialog.
    fake.user = AuthUser{"u1",
                         "ada.lovelace@example.org",
                         "",
                         {},
                         false,
                         {"password"},
                         QDateTime(QDate(2025, 3, 5), QTime(9, 0), QTimeZone::utc())};
    fake.profile = QVariantMap{
        {"displayName", "Ada Lovelace"}, {"provider", "password"}, {"membershipPlan", "plan_5000"}};
    fake.videos = {{{"size_mb", "1.20"}}, {{"size_mb", "2.50"}}};
    // At 800 pixels high the column scrolls, so its top and its bottom are saved as separate
    // pictures.
    open(QSize(1040, 800));
    save("top");
    auto* scroll = find<QScrollArea>("settingsScroll");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    save("bottom");

    // The whole column at once, in a window tall enough for it.
    window->resize(1040, 1900);
    save("full");
    // The window goes back to the scrolling size so that every dialog is drawn over the same
    // 1040x800 screen.
    window->resize(1040, 800);
    settle();

    // Each entry pairs a picture name with the action that opens it. The picker opens by a click
    // on its row, the way a user opens it.
    const QList<std::pair<QString, std::function<void()>>> dialogs{
        {"display_name", [&] { state().showEditDisplayNameDialog("Ada Lovelace"); }},
        {"voucher", [&] { state().showRedeemVoucherDialog(); }},
        {"change_password", [&] { state().showChangePasswordDialog(); }},
        {"delete_warning", [&] { state().showDeleteAccountDialog(); }},
        {"picker", [&] { clickRow("backgroundRow"); }},
        {"help", [&] { state().openHelp(); }},
        {"support", [&] { state().contactSupport(); }},
        {"terms", [&] { state().openTerms(); }},
        {"privacy", [&] { state().openPrivacy(); }},
    };
    for (const auto& [name, show] : dialogs) {
        show();
        save(name);
        // Every open ModalDialog is rejected, not just the newest. Without this, a dialog stacked
        // over another would show up in the next picture.
        for (ModalDialog* shown : window->findChildren<ModalDialog*>())
            shown->reject();
        settle();
    }

    state().showDeleteAccountDialog();
    settle();
    press(dialog("deleteAccountDialog"), "confirmButton");
    type(dialog("deletePasswordDialog"), "deletePassword", "secret");
    save("delete_password");
    dialog<ModalDialog>("deletePasswordDialog")->reject();
    settle();

    // With only a google.com provider, the same confirm step leads to deleteConfirmDialog and no
    // password is asked.
    fake.user->providerIds = {"google.com"};
    state().showDeleteAccountDialog();
    settle();
    press(dialog("deleteAccountDialog"), "confirmButton");
    save("delete_confirm");
    dialog<ModalDialog>("deleteConfirmDialog")->reject();
    settle();

    // updateDisplayName is held, so after confirm the dialog is still waiting when it is saved as
    // the busy picture.
    fake.hold("updateDisplayName");
    state().showEditDisplayNameDialog("Ada");
    settle();
    press(dialog("displayNameDialog"), "confirmButton");
    save("display_name_busy");
}

} // namespace
} // namespace velantis::test

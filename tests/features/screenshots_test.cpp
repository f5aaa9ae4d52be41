// Renders the account screens offscreen, with the theme, into PNG files a person can look at:
// <build>/screenshots/*.png.
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/auth/account_page.h"
#include "features/auth/locked_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/login_screen_state.h"
#include "features/auth/register_screen.h"
#include "features/auth/register_screen_state.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/fake_account.h"
#include "platform/auth_exception.h"
#include "platform/paths.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/apply_theme.h"
#include "ui/confirm_dialog.h"

namespace velantis {
namespace {

// Themes the whole application and points asset lookup at the source tree before each test, then
// undoes both, so fonts and images resolve and later tests see no leftover style sheet.
class Screenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTheme(*qApp, AppTheme::lightTheme());
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
        // mkpath also succeeds when the folder already exists, so repeated runs pass here.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELANTIS_SCREENSHOT_DIR)));
    }
    void TearDown() override
    {
        Paths::reset();
        qApp->setStyleSheet(QString());
    }

    // Shows `widget` at `size`, lets it settle and saves it as <name>.png.
    static void shoot(QWidget* widget, QSize size, const QString& name)
    {
        widget->resize(size);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget, test::kWaitMs));
        // Jumps each single-run animation that is still running to its end, so the picture shows
        // the settled layout; looping animations are left alone.
        for (auto* animation : widget->findChildren<QVariantAnimation*>()) {
            if (animation->loopCount() == 1 && animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
        }
        // A short wait lets the queued layout and paint events run after the jumps.
        QTest::qWait(30);
        const QString path =
            QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
        const QImage image = widget->grab().toImage();
        // grab works in device pixels, so the image is the logical size times the ratio; for
        // example, 1280 by 800 at ratio 2 gives 2560 by 1600.
        EXPECT_EQ(image.size(), size * widget->devicePixelRatioF());
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }

    test::FakeAccount account;
};

TEST_F(Screenshots, SignInWideAndNarrowInInterWithVietnameseMarks)
{
    LoginScreen screen(account.actions());
    const QLabel* title = screen.findChild<QLabel*>("formTitle");
    ASSERT_NE(title, nullptr);
    // QFontInfo reports the family actually matched, so this fails when the bundled font did not
    // load and a fallback was used.
    EXPECT_EQ(QFontInfo(title->font()).family(), QStringLiteral("Inter"));
    const QRawFont raw = QRawFont::fromFont(title->font());
    // Each mark must have a glyph in the raw font itself rather than through fallback; the hex
    // code point names any that is missing.
    for (const char32_t mark : {U'à', U'ở', U'ạ', U'ệ', U'ữ', U'ố', U'ả', U'Đ', U'ư', U'ơ'})
        EXPECT_TRUE(raw.supportsCharacter(mark)) << "U+" << std::hex << unsigned(mark);

    shoot(&screen, QSize(1280, 800), QStringLiteral("login_wide"));
    // 1280 gives the wide layout and 480 the narrow one, checked after each shot so the picture
    // matches the mode.
    EXPECT_TRUE(screen.state()->page()->isWide());
    shoot(&screen, QSize(480, 900), QStringLiteral("login_narrow"));
    EXPECT_FALSE(screen.state()->page()->isWide());

    // The narrow form after an empty submit and a refused sign-in.
    QTest::mouseClick(screen.findChild<AppButton*>("signInButton"), Qt::LeftButton);
    // Sets the error through setState so the page rebuilds; the empty submit just before it has
    // already filled the field messages.
    screen.state()->setState(
        [&] { screen.state()->errorMessage = LoginScreenState::getFirebaseErrorMessage("wrong-password"); });
    shoot(&screen, QSize(480, 1000), QStringLiteral("login_narrow_errors"));
}

TEST_F(Screenshots, RegistrationAndLockedAccount)
{
    RegisterScreen registration(account.actions());
    shoot(&registration, QSize(1280, 900), QStringLiteral("register_wide"));
    // The same widget is resized, and shoot shows it again at the new size.
    shoot(&registration, QSize(480, 1100), QStringLiteral("register_narrow"));

    LockedScreen locked;
    shoot(&locked, QSize(1280, 960), QStringLiteral("locked"));
}

TEST_F(Screenshots, AccountPagesAtTheDefaultWindowAndAShortOne)
{
    LoginScreen login(account.actions());
    shoot(&login, QSize(1280, 720), QStringLiteral("login_default"));
    RegisterScreen registration(account.actions());
    shoot(&registration, QSize(1280, 720), QStringLiteral("register_default"));
    // A window only 520 tall captures the page when height is scarce.
    shoot(&registration, QSize(1280, 520), QStringLiteral("register_short"));
    LockedScreen locked;
    shoot(&locked, QSize(1280, 720), QStringLiteral("locked_default"));
}

TEST_F(Screenshots, DashboardPlaceholder)
{
    DashboardScreen dashboard;
    shoot(&dashboard, QSize(1280, 800), QStringLiteral("dashboard_placeholder"));
}

TEST_F(Screenshots, ExitDialog)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LoginScreen(account.actions()));
    window.resize(1280, 720);
    window.show();
    // Unlike shoot, every animation is jumped to its end here, looping or not, before the dialog
    // goes up.
    for (auto* animation : window.findChildren<QVariantAnimation*>())
        animation->setCurrentTime(animation->duration());
    auto* dialog = new ConfirmDialog(&window, {QStringLiteral("Thoát ứng dụng?"),
                                               QStringLiteral("Bạn có muốn thoát Velantis không?"),
                                               QStringLiteral("Ở lại"), QStringLiteral("Thoát")});
    // The test carries on past answer, so the window can be grabbed with the dialog on top; reject
    // closes it afterwards.
    ModalDialog::answer(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    const QString path =
        QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(QStringLiteral("exit_dialog.png"));
    EXPECT_TRUE(window.grab().save(path));
    dialog->reject();
}

} // namespace
} // namespace velantis

// The settings screen with recording fakes: what it derives from the user and the profile, the
// statistics, the defaults and their pickers, the version and the update row, and results that
// arrive after the screen went.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimeZone>

#include "features/settings/fake_settings_services.h"
#include "features/settings/pill_badge.h"
#include "features/settings/profile_avatar.h"
#include "features/settings/profile_summary.h"
#include "features/settings/settings_fixture.h"
#include "features/settings/stat_card.h"
#include "platform/app_exception.h"
#include "support/run_task.h"
#include "support/scoped_env.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"

namespace velantis::test {
namespace {

// Builds a user with uid u1; the empty braces and the trailing {} leave the photo and the creation
// time unset.
AuthUser user(QString email, QString name, QStringList providers, bool verified = false)
{
    return AuthUser{QStringLiteral("u1"), email, name, {}, verified, providers, {}};
}

// One table row: an optional user and profile in, the expected summary fields out.
struct DerivationCase {
    const char* name;
    std::optional<AuthUser> user;
    std::optional<QVariantMap> profile;
    QString displayName;
    QString letter;
    QString emailLine;
    QString provider;
};

TEST(ProfileSummary, DerivesNameLetterEmailAndProviderWithFallbacks)
{
    const QString none = QStringLiteral("Chưa đăng nhập");
    // Rules these rows fix: a non-null profile displayName wins even when empty, a null one falls
    // back to the user's name, then to the e-mail before the @, then to a default. A name that is
    // present but empty gives the letter U, and an e-mail starting with @ gives an empty name, not
    // the default. The letter is upper-cased, accented ones included. With no user or no e-mail
    // the e-mail line reads the signed-out text. The provider is email unless the profile names
    // one.
    const DerivationCase cases[] = {
        {"user's name", user("ada@x.org", "Ada", {"password"}), std::nullopt, "Ada", "A", "ada@x.org",
         "email"},
        {"e-mail before @", user("grace@x.org", "", {}), std::nullopt, "grace", "G", "grace@x.org", "email"},
        {"nothing at all", std::nullopt, std::nullopt, "Người dùng", "N", none, "email"},
        {"user without e-mail", user("", "", {}), std::nullopt, "Người dùng", "N", none, "email"},
        {"profile wins", user("ada@x.org", "Ada", {}),
         QVariantMap{{"displayName", "đức"}, {"provider", "google.com"}}, "đức", "Đ", "ada@x.org",
         "google.com"},
        {"empty profile name", user("ada@x.org", "Ada", {}), QVariantMap{{"displayName", ""}}, "", "U",
         "ada@x.org", "email"},
        {"null profile name", user("ada@x.org", "Ada", {}), QVariantMap{{"displayName", QVariant()}}, "Ada",
         "A", "ada@x.org", "email"},
        {"empty e-mail prefix", user("@x.org", "", {}), std::nullopt, "", "U", "@x.org", "email"},
    };
    for (const DerivationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileSummary summary = ProfileSummary::derive(c.user, c.profile);
        EXPECT_EQ(summary.displayName, c.displayName);
        EXPECT_EQ(ProfileSummary::avatarLetter(summary.displayName), c.letter);
        EXPECT_EQ(summary.emailLine, c.emailLine);
        EXPECT_EQ(summary.provider, c.provider);
    }
}

TEST(ProfileSummary, PhotoVerificationProvidersAndUtcCreationDay)
{
    AuthUser account = user("ada@x.org", "Ada", {"password", "google.com"}, true);
    account.photoUrl = "https://img.example/u.png";
    // 23:30 UTC on 31 December 2024, as a +7 clock reads it.
    account.creationTime = QDateTime(QDate(2025, 1, 1), QTime(6, 30), QTimeZone(7 * 3600));
    // A null profile photoUrl doesn't override the user's photo, while a non-null one in the next
    // case does.
    ProfileSummary summary = ProfileSummary::derive(account, QVariantMap{{"photoUrl", QVariant()}});
    EXPECT_EQ(summary.photoUrl, "https://img.example/u.png");
    EXPECT_EQ(summary.joinedDay, QDate(2024, 12, 31));
    EXPECT_TRUE(summary.emailVerified);
    EXPECT_TRUE(summary.googleLinked);
    EXPECT_TRUE(summary.passwordAccount);

    // With no creationTime joinedDay is invalid, and passwordAccount is false without the password
    // provider.
    summary = ProfileSummary::derive(user("g@x.org", "G", {"google.com"}), QVariantMap{{"photoUrl", "p"}});
    EXPECT_EQ(summary.photoUrl, "p");
    EXPECT_FALSE(summary.joinedDay.isValid());
    EXPECT_FALSE(summary.passwordAccount);
    EXPECT_FALSE(ProfileSummary::derive(std::nullopt, std::nullopt).emailVerified);
}

TEST(ProfileSummary, MembershipLabels)
{
    // Known plan ids map to short labels, an unknown id is shown as it is, and a missing or empty
    // plan gets the basic label.
    const QList<std::pair<std::optional<QVariantMap>, QString>> cases{
        {std::nullopt, "Cơ bản"},
        {QVariantMap{}, "Cơ bản"},
        {QVariantMap{{"membershipPlan", ""}}, "Cơ bản"},
        {QVariantMap{{"membershipPlan", "plan_3000"}}, "Gói 3K"},
        {QVariantMap{{"membershipPlan", "plan_5000"}}, "Gói 5K"},
        {QVariantMap{{"membershipPlan", "plan_7000"}}, "Gói 7K"},
        {QVariantMap{{"membershipPlan", "plan_vip_remote"}}, "plan_vip_remote"},
    };
    for (const auto& [profile, label] : cases)
        EXPECT_EQ(ProfileSummary::membershipLabel(profile), label);
    // formatDate puts the day first and pads day and month to two digits.
    EXPECT_EQ(SettingsScreenState::formatDate(QDate(2025, 3, 5)), "05/03/2025");
}

class SettingsScreenTest : public SettingsFixture {
protected:
    QString text(const QString& label) const { return find<QLabel>(label)->text(); }
    QString stat(const QString& card) const { return find<StatCard>(card)->value(); }
    QString rowValue(const QString& row) const { return find<SettingsRow>(row)->value(); }
    // Reads the file straight from disk, so checks see what was saved rather than what the service
    // holds; an unreadable file gives an empty object.
    QJsonObject settingsFile() const
    {
        QFile file(SettingsService::instance().getLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

TEST_F(SettingsScreenTest, ProfileCardShowsTheUserUntilTheProfileArrives)
{
    // The creation day is the UTC one, whatever the local zone.
    ScopedEnv zone("TZ", "Asia/Ho_Chi_Minh");
    fake.user = user("tran@example.org", "", {"google.com"}, true);
    fake.user->creationTime = QDateTime(QDate(2024, 12, 31), QTime(23, 30), QTimeZone::utc());
    fake.profile = QVariantMap{
        {"displayName", "trần Minh"}, {"provider", "google.com"}, {"membershipPlan", "plan_5000"}};
    // With the profile held, the card is built from the user alone; after release the profile
    // overrides name, provider and plan.
    fake.hold("getUserProfile");
    open();
    // The user has no name, so the part of the e-mail before @ is shown, and the provider badge
    // says Email until the profile names Google.
    EXPECT_EQ(text("profileName"), "tran");
    EXPECT_EQ(find<ProfileAvatar>("profileAvatar")->letter(), "T");
    EXPECT_EQ(text("profileEmail"), "tran@example.org");
    EXPECT_EQ(find<PillBadge>("providerBadge")->text(), "Email");
    EXPECT_EQ(stat("membershipStat"), "Cơ bản");
    EXPECT_EQ(rowValue("joinedRow"), "31/12/2024");
    EXPECT_EQ(find<PillBadge>("emailStatusBadge")->text(), "✓ Đã xác minh");

    fake.release("getUserProfile");
    settle();
    EXPECT_EQ(text("profileName"), "trần Minh");
    // The profile name begins with the same letter, so the upper-cased letter doesn't change.
    EXPECT_EQ(find<ProfileAvatar>("profileAvatar")->letter(), "T");
    EXPECT_EQ(find<PillBadge>("providerBadge")->text(), "Google");
    EXPECT_EQ(stat("membershipStat"), "Gói 5K");
}

TEST_F(SettingsScreenTest, NoUserNoCreationTimeAndAFailedProfile)
{
    fake.user.reset();
    // A failing profile request is handled like a missing profile, and the card keeps its
    // fallbacks.
    fake.failures["getUserProfile"] = std::make_exception_ptr(AppException("offline"));
    open();
    EXPECT_EQ(text("profileName"), "Người dùng");
    EXPECT_EQ(text("profileEmail"), "Chưa đăng nhập");
    EXPECT_EQ(rowValue("joinedRow"), "—");
    EXPECT_EQ(find<PillBadge>("emailStatusBadge")->text(), "⚠ Chưa xác minh");
    EXPECT_EQ(find<PillBadge>("providerBadge")->text(), "Email");
}

TEST_F(SettingsScreenTest, AvatarShowsTheLetterWhenThePhotoCannotLoad)
{
    // A URL that can't load as a photo leaves the avatar drawing its letter.
    fake.user->photoUrl = "file:///etc/passwd";
    open();
    auto* avatar = find<ProfileAvatar>("profileAvatar");
    EXPECT_FALSE(avatar->showsPhoto());
    EXPECT_EQ(avatar->letter(), "A");
    const QImage drawn = avatar->grab().toImage();
    // The letter's white strokes lie inside the gold circle.
    bool white = false;
    // Scans the middle row of the grabbed image for any pure white pixel; finding one shows the
    // letter was painted.
    for (int x = 0; x < drawn.width() && !white; ++x)
        white = drawn.pixelColor(x, drawn.height() / 2) == QColor(Qt::white);
    EXPECT_TRUE(white);
}

struct SecurityCase {
    const char* name;
    QStringList providers;
    bool verified;
    bool changePassword;
    bool verifyEmail;
    QString googleTitle;
    bool googleTappable;
};

TEST_F(SettingsScreenTest, SecurityRowsFollowTheProviderList)
{
    // Change password shows only with the password provider, and verify e-mail only when
    // unverified. Once google.com is linked, the Google row takes the linked title, loses its tap
    // and chevron and shows the check badge.
    const SecurityCase cases[] = {
        {"password, unverified", {"password"}, false, true, true, "Liên kết Google", true},
        {"password and Google", {"password", "google.com"}, true, true, false, "Đã liên kết Google", false},
        {"Google only", {"google.com"}, true, false, false, "Đã liên kết Google", false},
        {"Google only, unverified", {"google.com"}, false, false, true, "Đã liên kết Google", false},
    };
    for (const SecurityCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.user = user("ada@example.org", "Ada", c.providers, c.verified);
        open();
        EXPECT_EQ(find<SettingsRow>("changePasswordRow")->isVisibleTo(window), c.changePassword);
        auto* verify = find<SettingsRow>("verifyEmailRow");
        EXPECT_EQ(verify->isVisibleTo(window), c.verifyEmail);
        EXPECT_EQ(verify->subtitle(), "Gửi email xác minh đến ada@example.org");
        auto* google = find<SettingsRow>("googleRow");
        EXPECT_EQ(google->title(), c.googleTitle);
        EXPECT_EQ(google->isTappable(), c.googleTappable);
        EXPECT_EQ(google->showsChevron(), c.googleTappable);
        auto* check = window->findChild<GlyphBadge*>("googleLinkedCheck");
        EXPECT_EQ(check != nullptr && check->isVisibleTo(window), !c.googleTappable);
        EXPECT_TRUE(find<SettingsRow>("deleteAccountRow")->isVisibleTo(window));
        // Each case opens its own window, so it is deleted and nulled here so that the next open()
        // and TearDown work.
        delete window;
        window = nullptr;
    }
}

struct StatisticsCase {
    const char* name;
    QVariantList sizes; // an invalid QVariant: no size_mb at all
    QString count;
    QString storage;
};

TEST_F(SettingsScreenTest, StatisticsAddTheVideoSizes)
{
    // Sizes may be strings or numbers; unparsable or missing ones add nothing but still count as
    // videos. The sum is shown with one decimal, e.g. 2.5 + 0.25 = 2.75 shows as 2.8.
    const StatisticsCase cases[] = {
        {"two texts", {"1.20", "2.50"}, "2", "3.7 MB"},
        {"unparsable and missing count 0", {"1.20", "abc", QVariant()}, "3", "1.2 MB"},
        {"a number", {2.5, "0.25"}, "2", "2.8 MB"},
        {"none", {}, "0", "0.0 MB"},
    };
    for (const StatisticsCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.videos.clear();
        for (const QVariant& size : c.sizes)
            fake.videos.append(size.isValid() ? QVariantMap{{"size_mb", size}}
                                              : QVariantMap{{"video_id", "x"}});
        fake.hold("listVideos");
        open();
        // While the listing is held both cards show the placeholder.
        EXPECT_EQ(stat("videoCountStat"), "...");
        EXPECT_EQ(stat("storageStat"), "...");
        fake.release("listVideos");
        settle();
        EXPECT_EQ(stat("videoCountStat"), c.count);
        EXPECT_EQ(stat("storageStat"), c.storage);
        delete window;
        window = nullptr;
    }
}

TEST_F(SettingsScreenTest, AFailedListingShowsZero)
{
    // The fake holds a video, but the failure wins: the cards show zero, not the placeholder or
    // the video's size.
    fake.videos = {{{"size_mb", "9.00"}}};
    fake.failures["listVideos"] = std::make_exception_ptr(AppException("disk"));
    open();
    EXPECT_EQ(stat("videoCountStat"), "0");
    EXPECT_EQ(stat("storageStat"), "0.0 MB");
}

TEST_F(SettingsScreenTest, UnknownDefaultIdsAreRepairedAndWrittenBack)
{
    // Loading user-1 first gives the service a local file, which is then overwritten with unknown
    // ids.
    runTask(SettingsService::instance().load(QStringLiteral("user-1")));
    {
        QFile file(SettingsService::instance().getLocalFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Unknown background and model ids are repaired to the first option of each and written
        // back; the known generate_audio value is kept, and the unknown extra key survives the
        // write.
        file.write(R"({"background_id":"gym","model_id":"model_9","generate_audio":false,"extra":1})");
    }
    open();
    EXPECT_EQ(rowValue("backgroundRow"), "Máy Chạy Bộ");
    EXPECT_EQ(rowValue("modelRow"), "Mẫu 1");
    EXPECT_EQ(rowValue("audioRow"), "Tắt");
    const QJsonObject stored = settingsFile();
    EXPECT_EQ(stored.value("background_id").toString(), "maychaybo");
    EXPECT_EQ(stored.value("model_id").toString(), "model_1");
    EXPECT_EQ(stored.value("extra").toInt(), 1);
}

TEST_F(SettingsScreenTest, PickerMarksTheCurrentEntryAndChoosingItStillSaves)
{
    open();
    clickRow("backgroundRow");
    QWidget* picker = dialog("pickerDialog");
    ASSERT_NE(picker, nullptr);
    QStringList names;
    // Entries follow backgroundOptions order, and only the stored id is marked current.
    for (const auto& [id, name] : SettingsScreenState::backgroundOptions()) {
        auto* entry = picker->findChild<QAbstractButton*>("pickerEntry_" + id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->property("current").toBool(), id == "maychaybo");
        names.append(entry->text());
    }
    EXPECT_EQ(names, (QStringList{"Máy Chạy Bộ", "Studio Zoom", "Walk & Turn", "Gương Soi"}));

    // Removing the file proves that picking the entry already chosen still writes, rather than
    // skipping an unchanged value.
    QFile::remove(SettingsService::instance().getLocalFile());
    QTest::mouseClick(picker->findChild<QAbstractButton*>("pickerEntry_maychaybo"), Qt::LeftButton);
    settle();
    EXPECT_EQ(dialog("pickerDialog"), nullptr);
    EXPECT_EQ(snackText(), "Đã lưu cài đặt ✓");
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Green);
    EXPECT_EQ(settingsFile().value("background_id").toString(), "maychaybo");

    clickRow("backgroundRow");
    QTest::mouseClick(dialog("pickerDialog")->findChild<QAbstractButton*>("pickerEntry_mirror"),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(rowValue("backgroundRow"), "Gương Soi");
    EXPECT_EQ(settingsFile().value("background_id").toString(), "mirror");

    // "Huỷ" and a tap outside change nothing.
    clickRow("modelRow");
    press(dialog("pickerDialog"), "cancelButton");
    clickRow("modelRow");
    tapOutside(dialog("pickerDialog"));
    EXPECT_EQ(dialog("pickerDialog"), nullptr);
    // After both dismissals the model is still the default.
    EXPECT_EQ(rowValue("modelRow"), "Mẫu 1");
    clickRow("modelRow");
    QTest::mouseClick(dialog("pickerDialog")->findChild<QAbstractButton*>("pickerEntry_model_3"),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(rowValue("modelRow"), "Mẫu 3");
    EXPECT_EQ(settingsFile().value("model_id").toString(), "model_3");
}

TEST_F(SettingsScreenTest, AudioRowSwitchesAndSaves)
{
    open();
    EXPECT_EQ(rowValue("audioRow"), "Bật");
    clickRow("audioRow");
    EXPECT_EQ(rowValue("audioRow"), "Tắt");
    EXPECT_EQ(find<SettingsRow>("audioRow")->icon()->glyph(), Glyph::kVolumeOff);
    // toBool(true) makes a missing key fail this check; toBool(false) below does the same the
    // other way.
    EXPECT_FALSE(settingsFile().value("generate_audio").toBool(true));
    EXPECT_EQ(snackText(), "Đã lưu cài đặt ✓");
    clickRow("audioRow");
    EXPECT_EQ(rowValue("audioRow"), "Bật");
    EXPECT_TRUE(settingsFile().value("generate_audio").toBool(false));
}

TEST_F(SettingsScreenTest, VersionBadgeReadsDotsUntilTheVersionIsKnown)
{
    fake.hold("getCurrentVersion");
    open();
    // Until the held version call returns, the badge shows the v prefix with dots.
    EXPECT_EQ(find<PillBadge>("versionBadge")->text(), "v...");
    fake.release("getCurrentVersion");
    settle();
    EXPECT_EQ(find<PillBadge>("versionBadge")->text(), "v2.0.7");
}

TEST_F(SettingsScreenTest, UpdateRowShowsEitherOutcome)
{
    open();
    clickRow("updateRow");
    // The fake's update check finds nothing by default, so only the up-to-date hook runs; once
    // fake.update is set, only the update dialog hook runs, and it receives that map.
    EXPECT_TRUE(fake.calls.contains("showUpToDateSnack"));
    EXPECT_FALSE(fake.calls.contains("showUpdateDialog"));

    fake.calls.clear();
    fake.update = QVariantMap{{"currentVersion", "2.0.7"},
                              {"latestVersion", "2.1.0"},
                              {"downloadUrl", "https://x"},
                              {"releaseNotes", ""},
                              {"forceUpdate", false}};
    clickRow("updateRow");
    // filter keeps only the hook names that contain show, so exactly one of them ran.
    EXPECT_EQ(fake.calls.filter("show"), QStringList{"showUpdateDialog"});
    EXPECT_EQ(fake.shownUpdate, *fake.update);
}

TEST_F(SettingsScreenTest, ProductHooksFindNoUpdateAndSayItIsTheNewest)
{
    open();
    const SettingsServices product = SettingsServices::product();
    // The product check returns nullopt here, and its up-to-date snack names the current version
    // on a green bar.
    EXPECT_EQ(runTask(product.checkForUpdate()), std::nullopt);
    product.showUpToDateSnack(screen);
    settle();
    EXPECT_EQ(snackText(), "Bạn đang dùng phiên bản mới nhất (v2.0.7) ✓");
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Green);
}

TEST_F(SettingsScreenTest, ResultsAfterTheScreenWentAreDropped)
{
    fake.hold("getUserProfile");
    fake.hold("listVideos");
    fake.hold("getCurrentVersion");
    fake.hold("checkForUpdate");
    open();
    clickRow("updateRow");
    // All four calls are still held when the screen is deleted and then released, so late results
    // must reach no hook and show no snack bar; window stays for TearDown.
    delete screen.data();
    fake.release("getUserProfile");
    fake.release("listVideos");
    fake.release("getCurrentVersion");
    fake.release("checkForUpdate");
    settle();
    EXPECT_FALSE(fake.calls.contains("showUpToDateSnack"));
    EXPECT_EQ(SnackBar::current(window), nullptr);
}

} // namespace
} // namespace velantis::test

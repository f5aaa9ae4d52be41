/*
 * Builds the whole settings tab on the screen widget and fills it from the signed-in user, the
 * loaded profile, the stored video defaults, the video list and the app version. The constructor
 * builds every widget once and keeps pointers to the parts that change. It then runs sync(), which
 * rewrites those parts from the state fields. Loads and user actions are QCoro tasks that are
 * mostly awaited through whileShown(); an empty result from that wait ends a task without touching
 * state, and otherwise the fields are changed inside setState(). Account actions are forwarded to
 * SettingsAccountActions, and the information dialogs take their texts from SettingsContents.
 */
#include "features/settings/settings_screen_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/account/settings_service.h"
#include "core/account/support_contacts.h"
#include "core/generation/api_service.h"
#include "core/theme/app_theme.h"
#include "features/auth/google_logo_painter.h"
#include "features/settings/content_dialog.h"
#include "features/settings/option_picker_dialog.h"
#include "features/settings/pill_badge.h"
#include "features/settings/profile_avatar.h"
#include "features/settings/settings_account_actions.h"
#include "features/settings/settings_card.h"
#include "features/settings/settings_contents.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_screen.h"
#include "features/settings/stat_card.h"
#include "ui/chip.h"
#include "ui/colors.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/page_scroll_area.h"
#include "ui/snack_bar.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr QRgb kDangerRed = 0xFFE53935;
constexpr QRgb kVerifiedGreen = 0xFF4CAF50;
constexpr QRgb kWarningOrange = 0xFFFF9800;
constexpr QRgb kGoogleBlue = 0xFF4285F4;
// The widest the settings column grows; on wider windows the spacers around it in build() take the
// leftover width.
constexpr int kMaxContentWidth = 860;

QColor accent()
{
    return QColor::fromRgba(AppTheme::kPrimary);
}

// A one-line label that cuts its text with an ellipsis where the room ends; text() stays whole.
class ElidingLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // A zero minimum width lets the layout shrink the label below its text width, and paintEvent
    // then elides the text instead of overflowing.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Draws the text itself instead of using QLabel's painting, so the elided form is shown while
    // text() keeps the full string.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    // Headings are upper-cased and get one pixel of absolute letter spacing in the bold grey
    // style.
    auto* label = new QLabel(text.toUpper(), parent);
    TextStyles::apply(label, 12, QFont::Bold, TextStyles::kGrey);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    label->setFont(font);
    label->setContentsMargins(4, 0, 0, 0);
    return label;
}

SettingsRow* row(const QString& name, char16_t icon, const QString& title, const QString& subtitle,
                 QWidget* parent)
{
    auto* settingsRow = new SettingsRow(icon, title, parent);
    settingsRow->setObjectName(name);
    settingsRow->setSubtitle(subtitle);
    return settingsRow;
}

// Returns the name of the option whose id matches. An unknown id falls back to the first option's
// name, and an empty list gives an empty string. E.g. with options (a, Alpha) and (b, Beta), the
// id "x" gives "Alpha".
QString nameOf(const QList<SettingsScreenState::Option>& options, const QString& id)
{
    for (const SettingsScreenState::Option& option : options)
        if (option.first == id)
            return option.second;
    return options.isEmpty() ? QString() : options.first().second;
}

// Each preset map becomes an (id, name) pair taken from its "id" and "name" keys; a missing key
// gives an empty string.
QList<SettingsScreenState::Option> optionsOf(const QList<QVariantMap>& presets)
{
    QList<SettingsScreenState::Option> options;
    for (const QVariantMap& preset : presets)
        options.append(
            {preset.value(QStringLiteral("id")).toString(), preset.value(QStringLiteral("name")).toString()});
    return options;
}

bool knownId(const QList<SettingsScreenState::Option>& options, const QString& id)
{
    for (const SettingsScreenState::Option& option : options)
        if (option.first == id)
            return true;
    return false;
}

// A size_mb value: a text is read as a real number (0 when it is none), a number as it is.
double megabytes(const QVariant& value)
{
    // A missing or null size adds nothing to the total.
    if (!value.isValid() || value.isNull())
        return 0;
    // Texts are parsed on their own, so "12.5" counts as 12.5 and an unparseable text such as
    // "n/a" counts as 0.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double parsed = value.toString().toDouble(&ok);
        return ok ? parsed : 0;
    }
    // Any other type goes through QVariant's conversion, and anything it cannot convert counts as
    // 0.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0;
}

} // namespace

// account_ is given this state and services_, so services_ must already be moved in; this relies
// on services_ being declared before account_.
SettingsScreenState::SettingsScreenState(SettingsScreen* screen, SettingsServices services)
    : ScreenState(screen), screen_(screen), services_(std::move(services)),
      account_(new SettingsAccountActions(*this, screen, services_))
{
    // build() must come first, because sync() writes into the widget pointers that build() sets.
    build();
    sync();
}

// The four loads start one after another and are not awaited here. Each runs to its first
// suspension and then finishes on its own, in any order.
void SettingsScreenState::initState()
{
    loadUserProfile();
    loadVideoStats();
    loadDefaultSettings();
    loadAppVersion();
}

QCoro::Task<void> SettingsScreenState::loadUserProfile()
{
    try {
        // An empty outer optional leaves state alone. The inner optional is stored as it is, so an
        // empty profile answer clears userProfile.
        const std::optional<std::optional<QVariantMap>> profile =
            co_await whileShown(services_.getUserProfile());
        if (profile)
            setState([&] { userProfile = *profile; });
    } catch (...) {
        // The card keeps what the authentication client's user gives.
    }
}

QCoro::Task<void> SettingsScreenState::loadVideoStats()
{
    try {
        // An empty result returns early and leaves isLoadingStats set, so the statistics keep
        // showing the loading text.
        const std::optional<QList<QVariantMap>> videos = co_await whileShown(services_.listVideos());
        if (!videos)
            co_return;
        // Sums size_mb over every video; e.g. "12.5", 3 and a missing value give 15.5 MB.
        double total = 0;
        for (const QVariantMap& video : *videos)
            total += megabytes(video.value(QStringLiteral("size_mb")));
        // isLoadingStats is cleared both here and in the exception path, so a failed list still
        // ends the loading text, with the counts left as they were.
        setState([&] {
            videoCount = int(videos->size());
            storageMb = total;
            isLoadingStats = false;
        });
    } catch (...) {
        setState([&] { isLoadingStats = false; });
    }
}

QCoro::Task<void> SettingsScreenState::loadDefaultSettings()
{
    SettingsService& settings = SettingsService::instance();
    // Stops early when the awaited load result tests false, which leaves the current background,
    // model and audio choices as they are.
    if (!co_await whileShown(settings.load()))
        co_return;
    QString background = settings.backgroundId();
    QString model = settings.modelId();
    // The two saves below are awaited directly rather than through whileShown, so this state may
    // be destroyed while they run; the QPointer is checked before any member is touched.
    const QPointer<SettingsScreenState> self(this);
    // A stored id that matches no current preset is replaced by the default and written back, so
    // the picker and the row always start from a listed option.
    if (!knownId(backgroundOptions(), background)) {
        background = QString::fromLatin1(SettingsService::kDefaultBackgroundId);
        co_await settings.setBackgroundId(background);
    }
    if (!knownId(modelOptions(), model)) {
        model = QString::fromLatin1(SettingsService::kDefaultModelId);
        co_await settings.setModelId(model);
    }
    if (!self)
        co_return;
    setState([&] {
        backgroundId = background;
        modelId = model;
        generateAudio = settings.generateAudio();
    });
}

QCoro::Task<void> SettingsScreenState::loadAppVersion()
{
    // No error handling here: an exception from the version lookup is not caught by this task.
    const std::optional<QString> version = co_await whileShown(services_.getCurrentVersion());
    if (version)
        setState([&] { appVersion = *version; });
}

QCoro::Task<void> SettingsScreenState::checkForUpdate()
{
    // info stays a nested optional so a thrown check can be treated like an answer with no update:
    // the outer value is set and the inner left empty.
    std::optional<std::optional<QVariantMap>> info;
    try {
        info = co_await whileShown(services_.checkForUpdate());
        if (!info)
            co_return;
    } catch (...) {
        // A failed check reads as "nothing newer".
        info.emplace();
    }
    // A present inner map means a newer version was found and is passed to the update dialog;
    // otherwise the up-to-date snack shows.
    if (*info)
        services_.showUpdateDialog(screen_, **info);
    else
        services_.showUpToDateSnack(screen_);
}

void SettingsScreenState::showSavedSnack()
{
    // Shown for two seconds after each save whose result tests true.
    SnackBar::open(screen_, QStringLiteral("Đã lưu cài đặt ✓"), SnackBar::Kind::Green, {},
                   std::chrono::seconds(2));
}

QCoro::Task<void> SettingsScreenState::showPickerDialog(QString currentId,
                                                        std::function<QCoro::Task<void>(QString)> onChoice,
                                                        QList<Option> options, QString title)
{
    auto* dialog = new OptionPickerDialog(screen_, title, options, currentId);
    const std::optional<QVariant> answer = co_await whileShown(ModalDialog::answer(dialog));
    // Dismissing the dialog, or any answer that is not a string id, leaves the setting unchanged.
    if (!answer || answer->typeId() != QMetaType::QString)
        co_return;
    // onChoice is chooseBackground or chooseModel, bound by the row's click handler in
    // buildDefaultsCard().
    co_await onChoice(answer->toString());
}

QCoro::Task<void> SettingsScreenState::chooseBackground(QString id)
{
    // The row changes at once, before the save finishes. A save whose result tests false shows no
    // snack, and the shown value is not rolled back.
    setState([&] { backgroundId = id; });
    if (co_await whileShown(SettingsService::instance().setBackgroundId(id)))
        showSavedSnack();
}

QCoro::Task<void> SettingsScreenState::chooseModel(QString id)
{
    setState([&] { modelId = id; });
    if (co_await whileShown(SettingsService::instance().setModelId(id)))
        showSavedSnack();
}

QCoro::Task<void> SettingsScreenState::toggleAudio()
{
    // The new value is taken once, so the shown value and the saved value are the same even if
    // generateAudio changes meanwhile.
    const bool value = !generateAudio;
    setState([&] { generateAudio = value; });
    if (co_await whileShown(SettingsService::instance().setGenerateAudio(value)))
        showSavedSnack();
}

void SettingsScreenState::showEditDisplayNameDialog(const QString& currentName)
{
    // Account dialogs live in account_, which was given this state and the same services in the
    // constructor.
    account_->showEditDisplayNameDialog(currentName);
}

void SettingsScreenState::showRedeemVoucherDialog()
{
    account_->showRedeemVoucherDialog();
}

void SettingsScreenState::showChangePasswordDialog()
{
    account_->showChangePasswordDialog();
}

QCoro::Task<void> SettingsScreenState::sendEmailVerification()
{
    // These return account_'s task directly rather than awaiting it, so the caller's await covers
    // the whole action.
    return account_->sendEmailVerification();
}

QCoro::Task<void> SettingsScreenState::linkGoogleAccount()
{
    return account_->linkGoogleAccount();
}

QCoro::Task<void> SettingsScreenState::showDeleteAccountDialog()
{
    return account_->showDeleteAccountDialog();
}

QCoro::Task<void> SettingsScreenState::confirmDeleteAccount()
{
    return account_->confirmDeleteAccount();
}

void SettingsScreenState::showContentDialog(char16_t icon, const QList<ContentSection>& sections,
                                            const QString& title)
{
    (new ContentDialog(screen_, icon, title, sections))->open();
}

void SettingsScreenState::openHelp()
{
    showContentDialog(Glyph::kHelp, SettingsContents::help(), QStringLiteral("Hướng Dẫn Sử Dụng"));
}

void SettingsScreenState::contactSupport()
{
    showContentDialog(Glyph::kEmail, SettingsContents::support(), QStringLiteral("Liên Hệ Hỗ Trợ"));
}

void SettingsScreenState::openTerms()
{
    showContentDialog(Glyph::kDescription, SettingsContents::terms(), QStringLiteral("Điều Khoản Sử Dụng"));
}

void SettingsScreenState::openPrivacy()
{
    showContentDialog(Glyph::kSecurity, SettingsContents::privacy(), QStringLiteral("Chính Sách Bảo Mật"));
}

void SettingsScreenState::setDisplayName(const QString& name)
{
    // Only a loaded profile is changed. Before the profile arrives the new name is dropped, and
    // the card keeps what summary() derives from the authentication user.
    setState([&] {
        if (userProfile)
            userProfile->insert(QStringLiteral("displayName"), name);
    });
}

QString SettingsScreenState::getMembershipLabel() const
{
    return ProfileSummary::membershipLabel(userProfile);
}

// Combines the signed-in user from services_ with the loaded profile; which field wins is decided
// by ProfileSummary::derive.
ProfileSummary SettingsScreenState::summary() const
{
    return ProfileSummary::derive(services_.currentUser(), userProfile);
}

// Presets are read from ApiService on every call, so the options reflect its presets at that
// moment.
QList<SettingsScreenState::Option> SettingsScreenState::backgroundOptions()
{
    return optionsOf(ApiService::backgrounds());
}

QList<SettingsScreenState::Option> SettingsScreenState::modelOptions()
{
    return optionsOf(ApiService::models());
}

QString SettingsScreenState::formatDate(const QDate& date)
{
    // Day and month are zero-padded and come first, followed by the four-digit year.
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

void SettingsScreenState::build()
{
    // The column is built without a parent; the centring layout below adopts it into the page.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("settingsColumn"));
    column->setMaximumWidth(kMaxContentWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(32, 28, 32, 40);
    layout->setSpacing(0);

    auto* title = new QLabel(QStringLiteral("Cài Đặt"), column);
    title->setObjectName(QStringLiteral("settingsTitle"));
    TextStyles::apply(title, 26, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* subtitle = new QLabel(QStringLiteral("Quản lý tài khoản và ứng dụng"), column);
    subtitle->setObjectName(QStringLiteral("settingsSubtitle"));
    TextStyles::apply(subtitle, 14, QFont::Normal, TextStyles::kGrey);
    layout->addWidget(title);
    layout->addSpacing(4);
    layout->addWidget(subtitle);

    // Each section adds spacing, an upper-cased heading and the content. setParent moves the
    // parentless card into the column before it is added to the layout.
    const auto section = [&](const QString& heading, QWidget* content) {
        layout->addSpacing(28);
        layout->addWidget(sectionTitle(heading, column));
        layout->addSpacing(10);
        content->setParent(column);
        layout->addWidget(content);
    };
    // The cards appear in this order on screen. Each builder also stores the widget pointers that
    // sync() later fills.
    section(QStringLiteral("Hồ sơ cá nhân"), buildProfileCard());
    section(QStringLiteral("Bảo mật"), buildSecurityCard());
    section(QStringLiteral("Cài đặt video mặc định"), buildDefaultsCard());
    section(QStringLiteral("Thống kê sử dụng"), buildStatistics());
    section(QStringLiteral("Thông tin & hỗ trợ"), buildInformationCard());
    layout->addStretch(1);

    // The page holds the column between two spacers. Once the column reaches kMaxContentWidth, the
    // spare width goes to the spacers on both sides.
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    // The scroll area wraps the page, and the screen's own layout holds nothing but the scroll
    // area, with no margins.
    auto* scroll = new PageScrollArea(page, screen_);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    auto* screenLayout = new QVBoxLayout(screen_);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->addWidget(scroll);
}

QWidget* SettingsScreenState::buildProfileCard()
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("profileCard"));

    auto* header = new QWidget(card);
    avatar_ = new ProfileAvatar(64, header);
    avatar_->setObjectName(QStringLiteral("profileAvatar"));
    // ElidingLabel lets a long display name shrink beside the edit chip instead of widening the
    // card.
    name_ = new ElidingLabel(header);
    name_->setObjectName(QStringLiteral("profileName"));
    TextStyles::apply(name_, 18, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    editName_ = new Chip(QStringLiteral("Sửa"), header);
    editName_->setObjectName(QStringLiteral("editNameButton"));
    editName_->setGlyph(Glyph::kEdit);
    editName_->setTextSize(12);
    editName_->setCursor(Qt::PointingHandCursor);
    email_ = new QLabel(header);
    email_->setObjectName(QStringLiteral("profileEmail"));
    TextStyles::apply(email_, 13, QFont::Normal, TextStyles::kGrey);

    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(10);
    nameLine->addWidget(name_, 0);
    nameLine->addWidget(editName_, 0);
    nameLine->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addLayout(nameLine);
    texts->addWidget(email_);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 18, 20, 16);
    headerLayout->setSpacing(16);
    headerLayout->addWidget(avatar_);
    headerLayout->addLayout(texts, 1);
    card->addRow(header);
    // The dialog is seeded with the name from a fresh summary(), so it matches what the card shows
    // at the moment of the click.
    connect(editName_, &Chip::clicked, this, [this] { showEditDisplayNameDialog(summary().displayName); });

    auto* provider =
        row(QStringLiteral("providerRow"), Glyph::kAccountCircle, QStringLiteral("Đăng nhập bằng"), {}, card);
    // The badge is created without a parent; setTrailing inserts it into the row's layout, which
    // reparents it to the row.
    providerBadge_ = new PillBadge;
    providerBadge_->setObjectName(QStringLiteral("providerBadge"));
    provider->setTrailing(providerBadge_);
    card->addRow(provider);

    joinedRow_ = row(QStringLiteral("joinedRow"), Glyph::kEvent, QStringLiteral("Ngày tham gia"), {}, card);
    card->addRow(joinedRow_);

    auto* status =
        row(QStringLiteral("emailStatusRow"), Glyph::kEmail, QStringLiteral("Trạng thái email"), {}, card);
    emailStatus_ = new PillBadge;
    emailStatus_->setObjectName(QStringLiteral("emailStatusBadge"));
    status->setTrailing(emailStatus_);
    card->addRow(status);

    auto* voucher =
        row(QStringLiteral("voucherRow"), Glyph::kCardGiftcard, QStringLiteral("Nhập mã khuyến mãi"),
            QStringLiteral("Nhận xu miễn phí từ đối tác"), card);
    voucher->setTappable(true);
    connect(voucher, &SettingsRow::clicked, this, &SettingsScreenState::showRedeemVoucherDialog);
    card->addRow(voucher);
    return card;
}

QWidget* SettingsScreenState::buildSecurityCard()
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("securityCard"));
    changePasswordRow_ =
        row(QStringLiteral("changePasswordRow"), Glyph::kLock, QStringLiteral("Đổi mật khẩu"),
            QStringLiteral("Cập nhật mật khẩu đăng nhập"), card);
    changePasswordRow_->setTappable(true);
    connect(changePasswordRow_, &SettingsRow::clicked, this, &SettingsScreenState::showChangePasswordDialog);
    card->addRow(changePasswordRow_);

    verifyEmailRow_ = row(QStringLiteral("verifyEmailRow"), Glyph::kMailOutline,
                          QStringLiteral("Xác minh email"), {}, card);
    verifyEmailRow_->setTappable(true);
    connect(verifyEmailRow_, &SettingsRow::clicked, this, [this] { sendEmailVerification(); });
    card->addRow(verifyEmailRow_);

    // googleRow_ gets its title, subtitle, trailing check and tappability only in sync(), because
    // they depend on whether Google is linked.
    googleRow_ = row(QStringLiteral("googleRow"), Glyph::kLink, {}, {}, card);
    connect(googleRow_, &SettingsRow::clicked, this, [this] { linkGoogleAccount(); });
    card->addRow(googleRow_);

    auto* remove =
        row(QStringLiteral("deleteAccountRow"), Glyph::kDeleteForever, QStringLiteral("Xoá tài khoản"),
            QStringLiteral("Xoá vĩnh viễn tài khoản và tất cả dữ liệu"), card);
    // The delete row's icon and title are drawn in red instead of the accent colour.
    remove->setColor(QColor::fromRgba(kDangerRed));
    remove->setTappable(true);
    connect(remove, &SettingsRow::clicked, this, [this] { showDeleteAccountDialog(); });
    card->addRow(remove);
    return card;
}

QWidget* SettingsScreenState::buildDefaultsCard()
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("defaultsCard"));
    backgroundRow_ = row(QStringLiteral("backgroundRow"), Glyph::kWallpaper,
                         QStringLiteral("Background mặc định"), {}, card);
    backgroundRow_->setTappable(true);
    // The current id and the options are read at click time, so the picker reflects the latest
    // loaded settings.
    connect(backgroundRow_, &SettingsRow::clicked, this, [this] {
        showPickerDialog(
            backgroundId, [this](QString id) { return chooseBackground(std::move(id)); }, backgroundOptions(),
            QStringLiteral("Background mặc định"));
    });
    card->addRow(backgroundRow_);

    modelRow_ =
        row(QStringLiteral("modelRow"), Glyph::kPerson, QStringLiteral("Người mẫu mặc định"), {}, card);
    modelRow_->setTappable(true);
    connect(modelRow_, &SettingsRow::clicked, this, [this] {
        showPickerDialog(
            modelId, [this](QString id) { return chooseModel(std::move(id)); }, modelOptions(),
            QStringLiteral("Người mẫu mặc định"));
    });
    card->addRow(modelRow_);

    audioRow_ =
        row(QStringLiteral("audioRow"), Glyph::kVolumeUp, QStringLiteral("Âm thanh mặc định"), {}, card);
    audioRow_->setTappable(true);
    connect(audioRow_, &SettingsRow::clicked, this, [this] { toggleAudio(); });
    card->addRow(audioRow_);
    return card;
}

QWidget* SettingsScreenState::buildStatistics()
{
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("statistics"));
    videoStat_ = new StatCard(Glyph::kVideoLibrary, QColor::fromRgb(0x42, 0x85, 0xF4),
                              QStringLiteral("Video đã tạo"), strip);
    videoStat_->setObjectName(QStringLiteral("videoCountStat"));
    storageStat_ =
        new StatCard(Glyph::kStorage, QColor::fromRgba(kVerifiedGreen), QStringLiteral("Dung lượng"), strip);
    storageStat_->setObjectName(QStringLiteral("storageStat"));
    membershipStat_ = new StatCard(Glyph::kStars, accent(), QStringLiteral("Hạng thành viên"), strip);
    membershipStat_->setObjectName(QStringLiteral("membershipStat"));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(videoStat_, 1);
    layout->addWidget(storageStat_, 1);
    layout->addWidget(membershipStat_, 1);
    return strip;
}

QWidget* SettingsScreenState::buildInformationCard()
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("informationCard"));
    auto* version =
        row(QStringLiteral("versionRow"), Glyph::kInfo, QStringLiteral("Phiên bản ứng dụng"), {}, card);
    versionBadge_ = new PillBadge;
    versionBadge_->setObjectName(QStringLiteral("versionBadge"));
    versionBadge_->setColors(QColor::fromRgba(AppTheme::kSecondary),
                             Colors::tint(QColor::fromRgba(AppTheme::kPrimary), 0.14));
    version->setTrailing(versionBadge_);
    card->addRow(version);

    // Builds a tappable row whose click calls a member that takes no arguments and returns
    // nothing, then adds it to the card.
    const auto action = [&](const QString& name, char16_t icon, const QString& title, const QString& subtitle,
                            void (SettingsScreenState::*open)()) {
        SettingsRow* actionRow = row(name, icon, title, subtitle, card);
        actionRow->setTappable(true);
        connect(actionRow, &SettingsRow::clicked, this, open);
        card->addRow(actionRow);
        return actionRow;
    };
    // Wired by hand because checkForUpdate() returns a task and so does not fit the helper's
    // member pointer type.
    SettingsRow* update =
        row(QStringLiteral("updateRow"), Glyph::kSystemUpdate, QStringLiteral("Kiểm tra cập nhật"),
            QStringLiteral("Kiểm tra phiên bản mới trên máy chủ"), card);
    update->setTappable(true);
    connect(update, &SettingsRow::clicked, this, [this] { checkForUpdate(); });
    card->addRow(update);
    action(QStringLiteral("helpRow"), Glyph::kHelpOutline, QStringLiteral("Hướng dẫn sử dụng"),
           QStringLiteral("Video AI, ZED AD, Workflow, Banner, Food..."), &SettingsScreenState::openHelp);
    // The subtitle joins the support email and the grouped phone number with " · ".
    action(QStringLiteral("supportRow"), Glyph::kHeadsetMic, QStringLiteral("Liên hệ hỗ trợ"),
           QString::fromLatin1(SupportContacts::supportEmail) + QStringLiteral(" · ") +
               SettingsContents::groupedPhone(),
           &SettingsScreenState::contactSupport);
    action(QStringLiteral("termsRow"), Glyph::kDescription, QStringLiteral("Điều khoản sử dụng"), {},
           &SettingsScreenState::openTerms);
    action(QStringLiteral("privacyRow"), Glyph::kSecurity, QStringLiteral("Chính sách bảo mật"), {},
           &SettingsScreenState::openPrivacy);
    return card;
}

void SettingsScreenState::sync()
{
    // Every widget is rewritten from one summary and the state fields. Apart from the Google row
    // below, repeated calls give the same result.
    const ProfileSummary profile = summary();
    avatar_->setProfile(profile.displayName, profile.photoUrl);
    name_->setText(profile.displayName);
    email_->setText(profile.emailLine);

    // The badge colours and icon are set on every pass, so switching provider replaces both.
    const bool google = profile.provider == ProfileSummary::kGoogleProviderId;
    providerBadge_->setText(google ? QStringLiteral("Google") : QStringLiteral("Email"));
    if (google) {
        providerBadge_->setColors(QColor::fromRgba(kGoogleBlue),
                                  Colors::tint(QColor::fromRgba(kGoogleBlue), 0.10));
        providerBadge_->setIconPainter([](QPainter& painter, const QRectF& area) {
            painter.save();
            painter.translate(area.topLeft());
            GoogleLogoPainter::paint(painter, area.size());
            painter.restore();
        });
    } else {
        providerBadge_->setColors(QColor::fromRgba(AppTheme::kSecondary),
                                  Colors::tint(QColor::fromRgba(AppTheme::kPrimary), 0.14));
        providerBadge_->setGlyph(Glyph::kEmail);
    }
    // An invalid join date shows a dash instead of a formatted date.
    joinedRow_->setValue(profile.joinedDay.isValid() ? formatDate(profile.joinedDay) : QStringLiteral("—"),
                         QColor::fromRgba(AppTheme::kText));
    if (profile.emailVerified) {
        emailStatus_->setText(QStringLiteral("✓ Đã xác minh"));
        emailStatus_->setColors(QColor::fromRgba(kVerifiedGreen),
                                Colors::tint(QColor::fromRgba(kVerifiedGreen), 0.12));
    } else {
        emailStatus_->setText(QStringLiteral("⚠ Chưa xác minh"));
        emailStatus_->setColors(QColor::fromRgba(kWarningOrange),
                                Colors::tint(QColor::fromRgba(kWarningOrange), 0.12));
    }

    // The password row shows only for password accounts, and the verification row only while the
    // email is unverified.
    changePasswordRow_->setVisible(profile.passwordAccount);
    verifyEmailRow_->setVisible(!profile.emailVerified);
    verifyEmailRow_->setSubtitle(QStringLiteral("Gửi email xác minh đến ") + profile.emailLine);
    // googleLinkedShown_ remembers the linkage that was last applied. The trailing check is
    // therefore created, and the old trailing widget deleted, only when linkage changes, not on
    // every sync.
    if (googleLinkedShown_ != profile.googleLinked) {
        googleLinkedShown_ = profile.googleLinked;
        if (profile.googleLinked) {
            googleRow_->setTitle(QStringLiteral("Đã liên kết Google"));
            googleRow_->setSubtitle(QStringLiteral("Tài khoản đã liên kết với Google"));
            auto* check = new GlyphBadge(Glyph::kCheckCircle, QColor::fromRgba(kVerifiedGreen),
                                         Qt::transparent, 22, 22, 0);
            check->setObjectName(QStringLiteral("googleLinkedCheck"));
            googleRow_->setTrailing(check);
            // A linked row shows the check instead of a chevron and no longer reacts to clicks or
            // keys.
            googleRow_->setTappable(false);
        } else {
            googleRow_->setTitle(QStringLiteral("Liên kết Google"));
            googleRow_->setSubtitle(QStringLiteral("Liên kết tài khoản Google để đăng nhập nhanh"));
            googleRow_->setTrailing(nullptr);
            googleRow_->setTappable(true);
        }
    }

    // The rows show preset names, not ids; an id that matches no preset shows the first preset's
    // name.
    backgroundRow_->setValue(nameOf(backgroundOptions(), backgroundId), accent());
    modelRow_->setValue(nameOf(modelOptions(), modelId), accent());
    audioRow_->setValue(generateAudio ? QStringLiteral("Bật") : QStringLiteral("Tắt"), accent());
    audioRow_->setIcon(generateAudio ? Glyph::kVolumeUp : Glyph::kVolumeOff);

    // Both statistics show "..." while isLoadingStats is set. Storage uses one decimal place, e.g.
    // 15.5 becomes "15.5 MB".
    videoStat_->setValue(isLoadingStats ? QStringLiteral("...") : QString::number(videoCount));
    storageStat_->setValue(isLoadingStats ? QStringLiteral("...")
                                          : QString::number(storageMb, 'f', 1) + QStringLiteral(" MB"));
    membershipStat_->setValue(getMembershipLabel());
    versionBadge_->setText(QStringLiteral("v") + appVersion);

    // Each settings card under the screen is asked to repaint after the rows inside it changed.
    for (auto* card : screen_->findChildren<SettingsCard*>())
        card->update();
}

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "features/settings/content_section.h"
#include "features/settings/profile_summary.h"
#include "features/settings/settings_services.h"
#include "ui/screen_state.h"

class QLabel;

namespace velantis {

class Chip;
class PillBadge;
class ProfileAvatar;
class SettingsAccountActions;
class SettingsRow;
class SettingsScreen;
class StatCard;

// The settings tab's state: the profile, usage statistics, the default scene, model and audio of
// video generation, the version, and the account and information actions. It lives while the tab
// shows (a new one on every visit) and reads everything once per visit: the profile, the statistics,
// the defaults and the version load at once and land in any order. Every redraw derives the profile
// card from the authentication client's current user and the loaded profile (ProfileSummary).
//
// The defaults are written through SettingsService; a stored scene or model id that no preset bears
// is replaced by the first preset's and written back. Results that arrive after the tab was left are
// dropped. UI thread only.
class SettingsScreenState final : public ScreenState {
    Q_OBJECT
public:
    using Option = QPair<QString, QString>; // id, name

    SettingsScreenState(SettingsScreen* screen, SettingsServices services);

    // Starts the four loads, none awaited.
    void initState();
    QCoro::Task<void> loadUserProfile();
    QCoro::Task<void> loadVideoStats();
    QCoro::Task<void> loadDefaultSettings();
    QCoro::Task<void> loadAppVersion();

    QCoro::Task<void> checkForUpdate();
    void showSavedSnack();
    // Opens the picker; a chosen id (the current one too) goes to `onChoice`.
    QCoro::Task<void> showPickerDialog(QString currentId, std::function<QCoro::Task<void>(QString)> onChoice,
                                       QList<Option> options, QString title);
    QCoro::Task<void> chooseBackground(QString id);
    QCoro::Task<void> chooseModel(QString id);
    QCoro::Task<void> toggleAudio();

    void showEditDisplayNameDialog(const QString& currentName);
    void showRedeemVoucherDialog();
    void showChangePasswordDialog();
    QCoro::Task<void> sendEmailVerification();
    QCoro::Task<void> linkGoogleAccount();
    QCoro::Task<void> showDeleteAccountDialog();
    QCoro::Task<void> confirmDeleteAccount();

    // Opens a read-only information dialog and returns at once.
    void showContentDialog(char16_t icon, const QList<ContentSection>& sections, const QString& title);
    void openHelp();
    void contactSupport();
    void openTerms();
    void openPrivacy();

    // The display-name dialog's success: the profile, when loaded, takes the new name.
    void setDisplayName(const QString& name);

    QString getMembershipLabel() const;
    ProfileSummary summary() const;
    static QList<Option> backgroundOptions();
    static QList<Option> modelOptions();
    // dd/MM/yyyy.
    static QString formatDate(const QDate& date);

    std::optional<QVariantMap> userProfile;
    int videoCount = 0;
    double storageMb = 0;
    bool isLoadingStats = true;
    QString appVersion = QStringLiteral("...");
    QString backgroundId = QStringLiteral("maychaybo");
    QString modelId = QStringLiteral("model_1");
    bool generateAudio = true;

    const SettingsServices& services() const { return services_; }

protected:
    void sync() override;

private:
    void build();
    QWidget* buildProfileCard();
    QWidget* buildSecurityCard();
    QWidget* buildDefaultsCard();
    QWidget* buildStatistics();
    QWidget* buildInformationCard();

    SettingsScreen* screen_;
    SettingsServices services_;
    SettingsAccountActions* account_;

    ProfileAvatar* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    Chip* editName_ = nullptr;
    QLabel* email_ = nullptr;
    PillBadge* providerBadge_ = nullptr;
    SettingsRow* joinedRow_ = nullptr;
    PillBadge* emailStatus_ = nullptr;
    SettingsRow* changePasswordRow_ = nullptr;
    SettingsRow* verifyEmailRow_ = nullptr;
    SettingsRow* googleRow_ = nullptr;
    std::optional<bool> googleLinkedShown_;
    SettingsRow* backgroundRow_ = nullptr;
    SettingsRow* modelRow_ = nullptr;
    SettingsRow* audioRow_ = nullptr;
    StatCard* videoStat_ = nullptr;
    StatCard* storageStat_ = nullptr;
    StatCard* membershipStat_ = nullptr;
    PillBadge* versionBadge_ = nullptr;
};

} // namespace velantis

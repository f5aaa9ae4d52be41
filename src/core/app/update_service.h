#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velantis {

// Whether the operator offers a version newer than the installed one. The offer is the document
// config/app_version; checkForUpdate() answers its UpdateInfo map (currentVersion, latestVersion,
// downloadUrl, releaseNotes, forceUpdate) only when `latestVersion` is newer than the installed version.
// A failed check (nobody signed in, a failed read, a field of the wrong kind) answers nothing, as "no
// update" does, and prints one diagnostic line. The dialog and the snack bar that show the answer live
// with the screens (UpdatePrompts). One shared instance; UI thread only.
class UpdateService final {
public:
    static UpdateService& instance();

    QCoro::Task<std::optional<QVariantMap>> checkForUpdate();
    // The plain entry of the settings screen's update row: the shared instance's check.
    static QCoro::Task<std::optional<QVariantMap>> check();

    // The installed version ("2.0.7"), as the build was made; read once, then kept in cachedVersion.
    static QString getCurrentVersion();
    // Numeric comparison of the first three dot-separated parts (missing or unreadable parts are 0).
    static bool isNewerVersion(const QString& latest, const QString& current);

    static inline std::optional<QString> cachedVersion;

private:
    UpdateService() = default;
};

} // namespace velantis

#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velantis {

// The user's default choices for video generation, kept in one small JSON file per user in the
// documents folder: "app_settings_" + user id + ".json", or "app_settings.json" while no user is
// known. The user id is percent-encoded in the file name, so an id holding "/", "\" or ".." still
// names a file directly in the documents folder. One shared instance for the process.
//
// File errors never reach the callers: a file that cannot be read or is no JSON object leaves the
// defaults (and the load's save then replaces it); a failed write is printed to the debug console.
// Keys of the file that are not known here are kept and written back unchanged. A value of the
// wrong kind (a number where a text is expected) reads as the default while the file keeps it.
// Every save replaces the whole file at once. UI thread only; calls are not queued.
class SettingsService final {
public:
    static constexpr const char* kDefaultResolution = "1080p";
    static constexpr const char* kDefaultBackgroundId = "maychaybo";
    static constexpr const char* kDefaultModelId = "model_1";
    static constexpr bool kDefaultGenerateAudio = true;

    static SettingsService& instance();

    // A given id replaces the remembered one, none keeps it. Then: defaults, the file's entries on
    // top, the resolution migrated ("FHD", "4K", "" → "1080p", "HD" → "720p") and saved back.
    QCoro::Task<void> load(std::optional<QString> userId = std::nullopt);

    QString resolution() const;
    QString backgroundId() const;
    QString modelId() const;
    bool generateAudio() const;

    // Each sets its key, then saves. The resolution has no setter.
    QCoro::Task<void> setModelId(QString id);
    QCoro::Task<void> setBackgroundId(QString id);
    QCoro::Task<void> setGenerateAudio(bool flag);

    QCoro::Task<void> save();

    // Forgets the user and restores the defaults; no file is touched.
    void reset();
    // After the account of `userId` was deleted: reset(), and that user's settings file removed.
    void forgetDeletedUser(const QString& userId);

    const std::optional<QString>& userId() const { return userId_; }
    const QVariantMap& settings() const { return settings_; }

    QString fileName() const;
    // Documents folder + "/" + fileName().
    QString getLocalFile() const;

    static QVariantMap defaults();

private:
    SettingsService();

    void loadLocal();
    void saveLocal();
    QString text(const char* key, const char* fallback) const;

    std::optional<QString> userId_;
    QVariantMap settings_;
};

} // namespace velantis

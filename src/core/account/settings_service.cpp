/*
 * Keeps one settings map per process: it starts from the defaults and the entries of the current
 * user's JSON file are laid on top. The getters read that map and fall back to the defaults when a
 * value has the wrong type. load() settles the user id, rebuilds the map from the defaults plus
 * the file, migrates old resolution and background values and writes the result back at once. Each
 * setter changes one key, then goes through save(), which rewrites the whole file. The user id
 * chosen by load() or forgetDeletedUser() decides the file name, so it must be set before the file
 * is read or written.
 */
#include "core/account/settings_service.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QUrl>

#include "platform/paths.h"

namespace velantis {
namespace {

constexpr char kResolution[] = "resolution";
constexpr char kBackgroundId[] = "background_id";
constexpr char kModelId[] = "model_id";
constexpr char kGenerateAudio[] = "generate_audio";

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

bool isNone(const QVariant& value)
{
    // A value counts as none when the key is missing (invalid), when it is null, or when it holds
    // the nullptr type, which is how a JSON null arrives after toVariantMap().
    return !value.isValid() || value.isNull() || value.metaType().id() == QMetaType::Nullptr;
}

} // namespace

// Reads made before load() see the defaults; no file is read here.
SettingsService::SettingsService() : settings_(defaults())
{
}

SettingsService& SettingsService::instance()
{
    // A function-local static: built on the first call, and C++ makes that first initialisation
    // thread-safe.
    static SettingsService service;
    return service;
}

QVariantMap SettingsService::defaults()
{
    return {{kResolution, QString::fromLatin1(kDefaultResolution)},
            {kBackgroundId, QString::fromLatin1(kDefaultBackgroundId)},
            {kModelId, QString::fromLatin1(kDefaultModelId)},
            {kGenerateAudio, kDefaultGenerateAudio}};
}

QCoro::Task<void> SettingsService::load(std::optional<QString> userId)
{
    // A nullopt keeps the previous id, so calling load() with no argument reloads the same user's
    // file.
    if (userId)
        userId_ = std::move(userId);
    // The map is reset before loadLocal(), so keys from a previous user's file do not survive into
    // this user's map.
    settings_ = defaults();
    loadLocal();

    const QVariant resolution = settings_.value(kResolution);
    // Only a missing, null or text resolution is migrated; a number is left alone and resolution()
    // returns the default. E.g. "FHD" becomes "1080p", "HD" becomes "720p", and "720p" stays as it
    // is.
    if (isNone(resolution) || resolution.metaType().id() == QMetaType::QString) {
        const QString text = isNone(resolution) ? QString() : resolution.toString();
        if (text == QLatin1String("FHD") || text == QLatin1String("4K") || text.isEmpty())
            settings_.insert(kResolution, QStringLiteral("1080p"));
        else if (text == QLatin1String("HD"))
            settings_.insert(kResolution, QStringLiteral("720p"));
    }
    // Files of older versions name the gym scene by its former id.
    if (settings_.value(kBackgroundId).toString() == QLatin1String("gym"))
        settings_.insert(kBackgroundId, QStringLiteral("phong_gym"));

    // Saved even when nothing changed: a file that could not be parsed is replaced by the merged
    // map, and a user without a file gets one.
    saveLocal();
    co_return;
}

QString SettingsService::text(const char* key, const char* fallback) const
{
    const QVariant value = settings_.value(QLatin1String(key));
    // Only a text value is taken. A number stored under a text key reads as the fallback, while
    // the map keeps it, so the next save writes it back.
    if (value.metaType().id() != QMetaType::QString)
        return QString::fromLatin1(fallback);
    return value.toString();
}

QString SettingsService::resolution() const
{
    return text(kResolution, kDefaultResolution);
}

QString SettingsService::backgroundId() const
{
    return text(kBackgroundId, kDefaultBackgroundId);
}

QString SettingsService::modelId() const
{
    return text(kModelId, kDefaultModelId);
}

bool SettingsService::generateAudio() const
{
    const QVariant value = settings_.value(kGenerateAudio);
    if (value.metaType().id() != QMetaType::Bool)
        return kDefaultGenerateAudio;
    return value.toBool();
}

QCoro::Task<void> SettingsService::setModelId(QString id)
{
    // The map changes before the write, so if the write fails the new value still holds in memory
    // until the next load().
    settings_.insert(kModelId, std::move(id));
    co_await save();
}

QCoro::Task<void> SettingsService::setBackgroundId(QString id)
{
    settings_.insert(kBackgroundId, std::move(id));
    co_await save();
}

QCoro::Task<void> SettingsService::setGenerateAudio(bool flag)
{
    settings_.insert(kGenerateAudio, flag);
    co_await save();
}

QCoro::Task<void> SettingsService::save()
{
    saveLocal();
    co_return;
}

void SettingsService::reset()
{
    userId_.reset();
    settings_ = defaults();
}

void SettingsService::forgetDeletedUser(const QString& userId)
{
    // The id is set only so the deleted user's file path can be computed; reset() then clears it,
    // so later saves go to the shared default file.
    userId_ = userId;
    const QString file = getLocalFile();
    reset();
    // An empty id names the shared default file, which is kept; a file that does not exist is not
    // an error.
    if (!userId.isEmpty() && QFile::exists(file) && !QFile::remove(file))
        printLine(QStringLiteral("SettingsService: could not remove ") + file);
}

QString SettingsService::fileName() const
{
    // An empty id counts as no user and shares the default file.
    if (!userId_ || userId_->isEmpty())
        return QStringLiteral("app_settings.json");
    // Every character that could separate or climb folders is encoded, and "%" too, so that two
    // different ids never share a file.
    return QStringLiteral("app_settings_") + QString::fromLatin1(QUrl::toPercentEncoding(*userId_)) +
           QStringLiteral(".json");
}

QString SettingsService::getLocalFile() const
{
    return Paths::documentsDir() + QLatin1Char('/') + fileName();
}

void SettingsService::loadLocal()
{
    QFile file(getLocalFile());
    if (!file.exists())
        return;
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            error = QStringLiteral("FormatException: ") + parseError.errorString();
        } else if (!document.isObject()) {
            error = QStringLiteral("FormatException: the file holds no JSON object");
        } else {
            const QVariantMap stored = document.object().toVariantMap();
            // Inserting key by key lets keys absent from the file keep their defaults and adds
            // keys this code does not know; a read or parse error leaves the map untouched.
            for (auto it = stored.begin(); it != stored.end(); ++it)
                settings_.insert(it.key(), it.value());
            return;
        }
    }
    printLine(QStringLiteral("SettingsService._loadLocal error: ") + error);
}

void SettingsService::saveLocal()
{
    const QByteArray content =
        QJsonDocument(QJsonObject::fromVariantMap(settings_)).toJson(QJsonDocument::Compact);
    QSaveFile file(getLocalFile());
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // or short write leaves the previous file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        printLine(QStringLiteral("SettingsService._saveLocal error: ") + file.errorString());
}

} // namespace velantis

/*
 * Decides whether the configuration document offers a newer version and, if so, builds the update
 * map the screens show. checkForUpdate reads config/app_version through FirestoreService, requires
 * a non-empty latestVersion, and compares it with the built-in version part by part. Only then
 * does it read the remaining fields. Every failure, including a field of the wrong kind, is
 * caught, printed, and answered as no update.
 */
#include "core/app/update_service.h"

#include <QDebug>
#include <QMetaType>
#include <QStringList>

#include <array>
#include <stdexcept>

#include "core/account/firestore_service.h"
#include "velantis/build_settings.h"

namespace velantis {
namespace {

// Absent and null give the fallback; a value of another kind fails the check.
template <class T> T fieldOr(const QVariantMap& fields, const QString& name, T fallback, QMetaType::Type type)
{
    // A missing name gives an invalid QVariant, which takes the fallback like null does.
    const QVariant value = fields.value(name);
    if (!value.isValid() || value.isNull())
        return fallback;
    // Kinds must match exactly with no conversion, so a number stored in latestVersion throws
    // instead of becoming text.
    if (value.typeId() != type)
        throw std::runtime_error(
            QStringLiteral("field %1 is a %2").arg(name, value.typeName()).toStdString());
    return value.value<T>();
}

std::array<int, 3> versionParts(const QString& version)
{
    std::array<int, 3> parts{0, 0, 0};
    const QStringList texts = version.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < texts.size(); ++i) {
        bool ok = false;
        const int part = texts[i].toInt(&ok);
        parts[size_t(i)] = ok ? part : 0;
    }
    return parts;
}

} // namespace

UpdateService& UpdateService::instance()
{
    static UpdateService service;
    return service;
}

QCoro::Task<std::optional<QVariantMap>> UpdateService::check()
{
    co_return co_await instance().checkForUpdate();
}

QString UpdateService::getCurrentVersion()
{
    // The build constant is converted only once; later calls return the cached text.
    if (!cachedVersion)
        cachedVersion = QString::fromLatin1(build::kAppVersion);
    return *cachedVersion;
}

bool UpdateService::isNewerVersion(const QString& latest, const QString& current)
{
    const std::array<int, 3> offered = versionParts(latest);
    const std::array<int, 3> installed = versionParts(current);
    // The first differing part decides: "2.1.0" against "2.0.9" is newer because 1 > 0. Equal
    // versions are not newer.
    for (size_t i = 0; i < 3; ++i) {
        if (offered[i] != installed[i])
            return offered[i] > installed[i];
    }
    return false;
}

QCoro::Task<std::optional<QVariantMap>> UpdateService::checkForUpdate()
{
    try {
        const std::optional<QVariantMap> fields =
            co_await FirestoreService::instance().getDocument(DocumentPath("config/app_version"));
        if (!fields)
            co_return std::nullopt;
        const QString latest =
            fieldOr<QString>(*fields, QStringLiteral("latestVersion"), {}, QMetaType::QString);
        if (latest.isEmpty())
            co_return std::nullopt;
        const QString current = getCurrentVersion();
        if (!isNewerVersion(latest, current))
            co_return std::nullopt;
        // The optional fields are read only after the version is known to be newer. A wrong kind
        // there still throws, so the whole check answers nothing.
        co_return QVariantMap{
            {QStringLiteral("currentVersion"), current},
            {QStringLiteral("latestVersion"), latest},
            {QStringLiteral("downloadUrl"),
             fieldOr<QString>(*fields, QStringLiteral("downloadUrl"), {}, QMetaType::QString)},
            {QStringLiteral("releaseNotes"),
             fieldOr<QString>(*fields, QStringLiteral("releaseNotes"), {}, QMetaType::QString)},
            {QStringLiteral("forceUpdate"),
             fieldOr<bool>(*fields, QStringLiteral("forceUpdate"), false, QMetaType::Bool)},
        };
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("UpdateService: Check failed: ") +
                                  QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

} // namespace velantis

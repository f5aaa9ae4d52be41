/*
 * Provides the process-wide installer launcher: a launcher installed by a test when one is set,
 * otherwise the product launcher. On Windows the product launcher starts a detached installer
 * process. On other systems it throws an AppException that names the folder of the downloaded
 * file.
 */
#include "platform/system_installer_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "platform/app_exception.h"

namespace velantis {
namespace {

InstallerLauncher* installed = nullptr;

} // namespace

InstallerLauncher& InstallerLauncher::instance()
{
    static SystemInstallerLauncher product;
    return installed ? *installed : product;
}

void InstallerLauncher::setInstance(InstallerLauncher* launcher)
{
    installed = launcher;
}

QCoro::Task<void> SystemInstallerLauncher::start(QString file, QStringList arguments)
{
#ifdef Q_OS_WIN
    if (!QProcess::startDetached(file, arguments))
        throw AppException(QStringLiteral("Không khởi chạy được trình cài đặt."));
#else
    // Off Windows, start() always throws, so its caller never sees it complete normally; the
    // arguments are not used.
    Q_UNUSED(arguments)
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    throw AppException(QStringLiteral("Bộ cài đã tải và kiểm tra chữ ký xong, nằm trong thư mục ") + folder +
                       QStringLiteral(". Trình cài đặt chỉ chạy được trên Windows."));
#endif
    co_return;
}

void SystemInstallerLauncher::exitApplication()
{
    QCoreApplication::exit(0);
}

} // namespace velantis

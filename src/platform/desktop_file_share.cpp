#include "platform/desktop_file_share.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/app_exception.h"

namespace velantis {

QCoro::Task<void> DesktopFileShare::shareFile(QString path, QString text)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw AppException(QStringLiteral("Không tìm thấy tệp ") + file.fileName());
    // Arguments go to the program as they are: no shell reads them.
    const QString mail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!mail.isEmpty() &&
        QProcess::startDetached(
            mail, {QStringLiteral("--body"), text, QStringLiteral("--attach"), file.absoluteFilePath()}))
        co_return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath())))
        throw AppException(QStringLiteral("Máy này không có ứng dụng nào để chia sẻ tệp"));
}

} // namespace velantis

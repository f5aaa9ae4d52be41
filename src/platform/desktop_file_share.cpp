#include "platform/desktop_file_share.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "platform/app_exception.h"
#include "platform/desktop_helper.h"

namespace velantis {

QCoro::Task<FileShare::Outcome> DesktopFileShare::shareFile(QString path, QString text)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw AppException(QStringLiteral("Không tìm thấy tệp ") + file.fileName());
    const QString mail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!mail.isEmpty()) {
        const QStringList arguments{QStringLiteral("--body"), text, QStringLiteral("--attach"),
                                    file.absoluteFilePath()};
        if (co_await DesktopHelper::run(mail, arguments, std::nullopt))
            co_return Outcome::Handed;
    }
    if (!co_await DesktopHelper::openUrl(QUrl::fromLocalFile(file.absolutePath()), std::nullopt))
        throw AppException(QStringLiteral("Máy này không có ứng dụng nào để chia sẻ tệp"));
    co_return Outcome::FolderOpened;
}

} // namespace velantis

/*
 * Shares a file by trying xdg-email first and the file's folder second, each through DesktopHelper
 * with its standard wait. Failures that arrive after a wait had counted a helper as successful are
 * reported through `later`, not through the returned outcome: a late mail failure opens the folder
 * and reports what came of that, and a late folder failure reports the no-share error.
 */
#include "platform/desktop_file_share.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

#include "platform/app_exception.h"
#include "platform/desktop_helper.h"

namespace velantis {
namespace {

std::exception_ptr nothingTakesIt()
{
    return std::make_exception_ptr(
        AppException(QStringLiteral("Máy này không có ứng dụng nào để chia sẻ tệp")));
}

// The folder's opener failing after its wait, when it had been counted as having opened the folder.
std::function<void()> folderFailedLater(FileShare::Later later)
{
    return [later = std::move(later)] {
        if (later)
            later(nothingTakesIt());
    };
}

// The folder instead of a mail helper that failed after its wait; told through `later` either way.
QCoro::Task<void> openFolderLater(QUrl folder, FileShare::Later later)
{
    const bool opened =
        co_await DesktopHelper::openUrl(folder, DesktopHelper::kWait, folderFailedLater(later));
    if (later)
        later(opened ? FileShare::LaterOutcome(FileShare::Outcome::FolderOpened)
                     : FileShare::LaterOutcome(nothingTakesIt()));
}

} // namespace

QCoro::Task<FileShare::Outcome> DesktopFileShare::shareFile(QString path, QString text, Later later)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw AppException(QStringLiteral("Không tìm thấy tệp ") + file.fileName());
    // The folder URL is built before the mail attempt because the late-failure path for mail opens
    // it too.
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    const QString mail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!mail.isEmpty()) {
        const QStringList arguments{QStringLiteral("--body"), text, QStringLiteral("--attach"),
                                    file.absoluteFilePath()};
        std::function<void()> mailFailedLater = [folder, later] { openFolderLater(folder, later); };
        if (co_await DesktopHelper::run(mail, arguments, DesktopHelper::kWait, std::move(mailFailedLater)))
            co_return Outcome::Handed;
    }
    // Reached with no mail program, or with a mail helper that failed within its wait; a folder
    // opener that fails within its wait throws the no-share error.
    if (!co_await DesktopHelper::openUrl(folder, DesktopHelper::kWait, folderFailedLater(std::move(later))))
        std::rethrow_exception(nothingTakesIt());
    co_return Outcome::FolderOpened;
}

} // namespace velantis

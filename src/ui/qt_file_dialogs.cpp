/*
 * Implements FileDialogs with one heap-allocated, window-modal QFileDialog per request. Its
 * finished signal resolves an AsyncResult that choose awaits. pickImage, openFile and saveFile
 * each build a Request and go through choose. The answer is always delivered on a later event-loop
 * turn. A choice records its folder in lastFolder_, which startFolder offers to the next dialog.
 * pickImage then reads the chosen file on a WorkerThread, and a read failure throws AppException.
 */
#include "ui/qt_file_dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "platform/app_exception.h"
#include "platform/paths.h"
#include "ui/async_result.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

using Answer = AsyncResult<std::optional<QString>>;

// Resumes the waiting coroutine in a later turn of the event loop, never in the middle of a window's
// destruction, where a guard on that window would still read as alive.
void answerLater(const Answer& answer, std::optional<QString> path)
{
    // The application object is the timer's context, so the answer still arrives after the dialog
    // and its window are gone.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [answer, path = std::move(path)] { answer.resolve(path); });
}

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    // Both a failed open and an error during readAll count as failure. The thrown message names
    // only the file, not its folder.
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        bytes = file.readAll();
        read = file.error() == QFileDevice::NoError;
    }
    if (!read) {
        throw AppException(QStringLiteral("Không thể đọc tệp \"") + QFileInfo(path).fileName() +
                           QStringLiteral("\"."));
    }
    return bytes;
}

} // namespace

QCoro::Task<std::optional<FileDialogs::PickedFile>> QtFileDialogs::pickImage(QWidget* context, ImageOptions)
{
    // An open dialog with no proposed name. ImageOptions is ignored.
    Request request{QStringLiteral("Chọn ảnh"), imageFilter(), false, {}};
    const std::optional<QString> path = co_await choose(context, std::move(request));
    if (!path)
        co_return std::nullopt;
    PickedFile picked{QFileInfo(*path).fileName(), *path, {}};
    // Named, not a temporary in the co_await: g++ 12 would destroy that twice.
    std::function<void()> read = [&picked] { picked.bytes = readWhole(picked.path); };
    co_await WorkerThread::run(std::move(read));
    co_return picked;
}

QCoro::Task<std::optional<QString>> QtFileDialogs::openFile(QWidget* context, QString title, Filter filter)
{
    Request request{std::move(title), std::move(filter), false, {}};
    co_return co_await choose(context, std::move(request));
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveFile(QWidget* context, QString title,
                                                            QString proposedName, Filter filter)
{
    Request request{std::move(title), std::move(filter), true, std::move(proposedName)};
    co_return co_await choose(context, std::move(request));
}

FileDialogs::Filter QtFileDialogs::imageFilter()
{
    // Only lowercase extensions are listed. Whether other cases match is up to QFileDialog.
    return {QStringLiteral("Ảnh"),
            {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
             QStringLiteral("bmp"), QStringLiteral("gif")}};
}

QString QtFileDialogs::nameFilter(const Filter& filter)
{
    QStringList patterns;
    for (const QString& extension : filter.extensions)
        patterns.append(QStringLiteral("*.") + extension);
    const QString list = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    // An empty label leaves only the pattern list. For example, {"pdf"} gives "(*.pdf)".
    return filter.label.isEmpty() ? list : filter.label + QLatin1Char(' ') + list;
}

QCoro::Task<std::optional<QString>> QtFileDialogs::choose(QWidget* context, Request request)
{
    // Parenting to the top-level window makes the dialog modal over that window. A null context
    // gives a parentless dialog.
    QWidget* window = context ? context->window() : nullptr;
    auto* dialog = new QFileDialog(window, request.title);
    dialog->setObjectName(QStringLiteral("fileDialog"));
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save accepts a name that does not exist yet. Open requires an existing file.
    dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // No extensions means no name filter, so every file is offered.
    if (!request.filter.extensions.isEmpty())
        dialog->setNameFilter(nameFilter(request.filter));
    dialog->setDirectory(startFolder());
    if (!request.proposedName.isEmpty())
        dialog->selectFile(request.proposedName);

    const Answer answer;
    // Only the first selected file is taken. deleteLater is used because the dialog is still
    // emitting this signal.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        std::optional<QString> path;
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().constFirst();
        dialog->deleteLater();
        answerLater(answer, std::move(path));
    });
    // Deleted with its window before it finished: no choice. (After finished, this answer is ignored.)
    QObject::connect(dialog, &QObject::destroyed, [answer] { answerLater(answer, std::nullopt); });
    // Closing a child context rejects the dialog, which resolves the answer with no path.
    if (context && context != window)
        QObject::connect(context, &QObject::destroyed, dialog, &QDialog::reject);
    // open() returns at once, and the coroutine suspends at the co_await below.
    dialog->open();

    const std::optional<QString> path = co_await answer;
    // A cancelled dialog keeps the previous folder.
    if (path)
        lastFolder_ = QFileInfo(*path).absolutePath();
    co_return path;
}

QString QtFileDialogs::startFolder() const
{
    // A remembered folder that no longer exists falls back to the documents folder.
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir())
        return lastFolder_;
    return Paths::documentsDir();
}

} // namespace velantis

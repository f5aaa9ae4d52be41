/*
 * Implements SaveCopy. fromBytes and fromFile wrap a writer (the whole buffer, or a chunked copy)
 * and both go through save. save awaits the save dialog, fixes the extension and asks before
 * replacing a file under a changed name. It then calls writing and runs the writer on a
 * WorkerThread. Writes go through QSaveFile, so the target changes only at commit. Failures are
 * logged under velantis.files and thrown as AppException.
 */
#include "ui/save_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

#include <functional>

#include "platform/app_exception.h"
#include "ui/confirm_dialog.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

Q_LOGGING_CATEGORY(lcFiles, "velantis.files")

constexpr qint64 kChunk = 1 << 20;

// The log gets Qt's error text, while the user's message gets only the target name.
[[noreturn]] void failWriting(const QSaveFile& file)
{
    qCWarning(lcFiles).noquote() << "Save copy failed:" << file.fileName() << file.errorString();
    throw AppException(QStringLiteral("Không thể lưu tệp \"") + file.fileName() + QStringLiteral("\"."));
}

void writeBytes(const QString& target, const QByteArray& bytes)
{
    QSaveFile file(target);
    // A short write counts as failure. An uncommitted QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        failWriting(file);
}

void copyFile(const QString& target, const QString& sourcePath)
{
    QFile source(sourcePath);
    const auto failReading = [&source] {
        qCWarning(lcFiles).noquote() << "Save copy cannot read" << source.fileName() << source.errorString();
        // The user's message names only the source file, while the log has the full path.
        throw AppException(QStringLiteral("Không thể đọc tệp \"") + QFileInfo(source.fileName()).fileName() +
                           QStringLiteral("\"."));
    };
    if (!source.open(QIODevice::ReadOnly))
        failReading();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        failWriting(file);
    QByteArray chunk;
    while (!source.atEnd()) {
        chunk = source.read(kChunk);
        if (source.error() != QFileDevice::NoError) {
            // Cancelling before the throw ensures nothing is committed, so an existing target
            // stays as it was.
            file.cancelWriting();
            failReading();
        }
        if (file.write(chunk) != chunk.size())
            failWriting(file);
    }
    // Commit renames the temporary over the target. If it fails, the target is unchanged.
    if (!file.commit())
        failWriting(file);
}

QCoro::Task<std::optional<QString>> save(QWidget* context, QString title, QString proposedName,
                                         FileDialogs::Filter filter,
                                         std::function<void(const QString&)> write,
                                         std::function<void()> writing)
{
    // Shows whether the asking widget outlived the save dialog.
    const QPointer<QWidget> guard(context);
    const std::optional<QString> chosen =
        co_await FileDialogs::instance().saveFile(context, std::move(title), std::move(proposedName), filter);
    if (!chosen)
        co_return std::nullopt;
    // Example: "photo" with {png, jpg} becomes "photo.png". "photo.PNG" becomes "photo.PNG.png",
    // since the comparison is case-sensitive.
    const QString target = SaveCopy::withExtension(*chosen, filter);
    if (target != *chosen && QFileInfo::exists(target)) {
        // With the widget gone there is nothing to ask over, so the save is cancelled.
        if (!guard)
            co_return std::nullopt;
        const ConfirmDialog::Texts texts{
            QStringLiteral("Thay thế tệp?"),
            QStringLiteral("Tệp \"") + QFileInfo(target).fileName() +
                QStringLiteral("\" đã tồn tại. Bạn có muốn thay thế tệp này không?"),
            QStringLiteral("Hủy"), QStringLiteral("Thay thế")};
        if (!co_await ConfirmDialog::ask(guard, texts, QStringLiteral("replaceFileDialog")))
            co_return std::nullopt;
    }
    // Runs only after every cancellation point has been passed.
    if (writing)
        writing();
    // The references stay valid because the coroutine frame outlives the awaited run.
    std::function<void()> work = [&write, &target] { write(target); };
    co_await WorkerThread::run(std::move(work));
    co_return target;
}

} // namespace

// g++ 12 destroys a temporary inside a co_await expression twice: the writers are named locals.
QCoro::Task<std::optional<QString>> SaveCopy::fromBytes(QWidget* context, QString title, QString proposedName,
                                                        FileDialogs::Filter filter, QByteArray bytes,
                                                        std::function<void()> writing)
{
    // The buffer is moved into the writer and lives as long as it does.
    std::function<void(const QString&)> write = [bytes = std::move(bytes)](const QString& target) {
        writeBytes(target, bytes);
    };
    co_return co_await save(context, std::move(title), std::move(proposedName), std::move(filter),
                            std::move(write), std::move(writing));
}

QCoro::Task<std::optional<QString>> SaveCopy::fromFile(QWidget* context, QString title, QString proposedName,
                                                       FileDialogs::Filter filter, QString sourcePath,
                                                       std::function<void()> writing)
{
    std::function<void(const QString&)> write = [sourcePath = std::move(sourcePath)](const QString& target) {
        copyFile(target, sourcePath);
    };
    co_return co_await save(context, std::move(title), std::move(proposedName), std::move(filter),
                            std::move(write), std::move(writing));
}

QString SaveCopy::withExtension(const QString& path, const FileDialogs::Filter& filter)
{
    // With no extensions, the chosen name is kept as typed.
    if (filter.extensions.isEmpty())
        return path;
    for (const QString& extension : filter.extensions) {
        if (path.endsWith(QLatin1Char('.') + extension))
            return path;
    }
    // The filter's first extension is the default one added.
    return path + QLatin1Char('.') + filter.extensions.constFirst();
}

} // namespace velantis

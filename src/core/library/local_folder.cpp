#include "core/library/local_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#include "platform/app_exception.h"

namespace velantis {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path)
{
    return fs::path(path.toStdU16String());
}

QString systemText(const std::error_code& error)
{
    return QString::fromLocal8Bit(error.message().c_str());
}

[[noreturn]] void fail(const char* what, const QString& path, const QString& reason)
{
    throw AppException(QString::fromUtf8(what).arg(path, reason));
}

} // namespace

void LocalFolder::ensure(const QString& path)
{
    std::error_code error;
    fs::create_directories(toPath(path), error);
    if (error)
        fail("Không thể tạo thư mục %1: %2", path, systemText(error));
}

void LocalFolder::write(const QString& path, const QByteArray& bytes)
{
    // Written beside the target and renamed over it once complete: a listing never shows a
    // truncated file, and a failed rewrite keeps the earlier one. An uncommitted QSaveFile removes
    // its temporary file. The explicit flush matters: commit() (Qt 6.4) ignores a failure of the
    // flush it makes itself, and would rename a truncated file into place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        fail("Không thể ghi tệp %1: %2", path, file.errorString());
}

bool LocalFolder::writeNew(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QFileInfo existing(path);
        if (existing.exists() || existing.isSymLink())
            return false;
        fail("Không thể ghi tệp %1: %2", path, file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        // A half-written file would be listed as an image; it is ours, so it goes.
        file.close();
        QFile::remove(path);
        fail("Không thể ghi tệp %1: %2", path, reason);
    }
    return true;
}

void LocalFolder::removeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() && !info.isSymLink())
        return;
    QFile file(path);
    if (!file.remove())
        fail("Không thể xóa tệp %1: %2", path, file.errorString());
}

void LocalFolder::removeTree(const QString& path)
{
    std::error_code error;
    fs::remove_all(toPath(path), error);
    if (error)
        fail("Không thể xóa thư mục %1: %2", path, systemText(error));
}

QStringList LocalFolder::fileNames(const QString& folder)
{
    QStringList names;
    if (!QFileInfo(folder).isDir())
        return names;
    std::error_code error;
    fs::directory_iterator it(toPath(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            names.append(QString::fromStdU16String(it->path().filename().u16string()));
    }
    if (error)
        fail("Không thể đọc thư mục %1: %2", folder, systemText(error));
    return names;
}

bool LocalFolder::isPlainName(const QString& text)
{
    return !text.contains(u'/') && !text.contains(u'\\') && !text.contains(QLatin1String(".."));
}

} // namespace velantis

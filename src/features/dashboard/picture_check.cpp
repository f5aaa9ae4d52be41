/*
 * Decides whether picked bytes decode as a picture. decodes reads from an in-memory buffer, asks
 * for a downscaled decode when the format supports it, and succeeds only when a non-null image
 * comes out. decodesInBackground runs the same check through WorkerThread. checkedPick awaits the
 * pick, checks the picked bytes in the background, and either returns the file or reports a
 * refusal.
 */
#include "features/dashboard/picture_check.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <memory>

#include "ui/worker_thread.h"

namespace velantis {
namespace {

// Large enough that a decoder which scales while decoding (JPEG) still reads every block's header.
constexpr QSize kProbeSize(64, 64);

} // namespace

bool PictureCheck::decodes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    // Example: 4000x3000 fitted into 64x64 keeping its aspect gives 64x48. expandedTo lifts a zero
    // side to 1, so 10000x1 becomes 64x1 rather than 64x0.
    if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(size.scaled(kProbeSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    return reader.read(&image) && !image.isNull();
}

QCoro::Task<bool> PictureCheck::decodesInBackground(QByteArray bytes)
{
    // The worker's lambda and this coroutine share ownership of the bool, and it is read only
    // after the await finishes.
    auto result = std::make_shared<bool>(false);
    std::function<void()> work = [bytes = std::move(bytes), result] { *result = decodes(bytes); };
    co_await WorkerThread::run(std::move(work));
    co_return *result;
}

QString PictureCheck::refusal(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No dot gives an empty extension. "a.JPG" gives "jpg" and "a.tar.gz" gives "gz".
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    return QStringLiteral("Không thể đọc file ảnh .") + extension;
}

QCoro::Task<std::optional<FileDialogs::PickedFile>> PictureCheck::checkedPick(Pick pick, Refuse refuse)
{
    std::optional<FileDialogs::PickedFile> picked = co_await pick();
    // A cancelled pick returns nullopt without calling `refuse`.
    if (!picked)
        co_return std::nullopt;
    if (co_await decodesInBackground(picked->bytes))
        co_return picked;
    refuse(refusal(picked->name));
    co_return std::nullopt;
}

} // namespace velantis

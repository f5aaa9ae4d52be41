#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "ui/file_dialogs.h"

namespace velantis {

// Whether picked bytes are a picture the image codec decodes, told before a tool takes them, so that
// a file that is no picture is refused at pick time rather than failing a run later. The check reads
// the header and decodes a small version of the picture on a worker thread: a 12-megapixel pick never
// stalls the UI thread.
class PictureCheck final {
public:
    PictureCheck() = delete;

    using Pick = std::function<QCoro::Task<std::optional<FileDialogs::PickedFile>>()>;
    using Refuse = std::function<void(const QString& text)>;

    // Touches no shared state: any thread. Empty bytes are no picture.
    static bool decodes(const QByteArray& bytes);
    // The same on a worker thread; the caller resumes on its own thread.
    static QCoro::Task<bool> decodesInBackground(QByteArray bytes);
    // "Không thể đọc file ảnh ." followed by the extension of `fileName` (after its last dot) in lower case.
    static QString refusal(const QString& fileName);

    // Awaits `pick`; a picked file that does not decode is handed to `refuse` with its refusal and
    // yields nullopt, as a cancelled pick does, so the tool keeps what it held. Failures of `pick`
    // reach the caller.
    static QCoro::Task<std::optional<FileDialogs::PickedFile>> checkedPick(Pick pick, Refuse refuse);
};

} // namespace velantis

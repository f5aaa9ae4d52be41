#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "ui/file_dialogs.h"

class QWidget;

namespace velantis {

// Saves a copy of a result where the user chooses, through FileDialogs::saveFile. A chosen name
// that ends in none of the filter's extensions (compared with case) gets the first one added; when
// the name thus made is an existing file, the user is asked before it is replaced, since the save
// dialog only looked at the name as typed. The copy is written into a temporary file beside the
// target and renamed over it once complete, on a worker thread: a failure leaves an existing target
// as it was and no partial file behind. Completes with the path written, or nullopt when the user
// cancelled (or refused the replacement, or the asking widget went before it could ask). A failure
// throws AppException with a Vietnamese message that names the file. `writing`, when given, is
// called once the target is settled, right before the write starts (never for a cancelled save), so
// that a caller shows its saving state only while something is saved. UI thread only.
class SaveCopy final {
public:
    SaveCopy() = delete;

    static QCoro::Task<std::optional<QString>> fromBytes(QWidget* context, QString title,
                                                         QString proposedName, FileDialogs::Filter filter,
                                                         QByteArray bytes,
                                                         std::function<void()> writing = {});
    static QCoro::Task<std::optional<QString>> fromFile(QWidget* context, QString title, QString proposedName,
                                                        FileDialogs::Filter filter, QString sourcePath,
                                                        std::function<void()> writing = {});

    // `path` with the filter's first extension added unless it already ends in one of them.
    static QString withExtension(const QString& path, const FileDialogs::Filter& filter);
};

} // namespace velantis

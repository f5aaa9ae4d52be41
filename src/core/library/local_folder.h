#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velantis {

// File-system steps shared by the local libraries (image gallery, video library). Every failure
// throws AppException with a Vietnamese message naming the path and the system's own error text.
// Synchronous; callable from any thread, though the libraries use it on the UI thread only.
class LocalFolder final {
public:
    // Creates the folder with any missing parents; an existing folder is left as it is.
    static void ensure(const QString& path);

    // Writes the bytes to a new file or over an existing one, all or nothing: on a failure the
    // path holds what it held before (or nothing), never part of the bytes.
    static void write(const QString& path, const QByteArray& bytes);

    // Writes the bytes to a file that must not exist yet. Returns false, touching nothing, when a
    // file (or link) of that name is already there.
    static bool writeNew(const QString& path, const QByteArray& bytes);

    // Deletes the file when it exists; a missing file or a folder of that name is left alone.
    static void removeFile(const QString& path);

    // Deletes the folder with everything in it; a missing folder is no error.
    static void removeTree(const QString& path);

    // Names of the regular files directly in the folder (links followed), in no particular order.
    // A missing folder gives an empty list.
    static QStringList fileNames(const QString& folder);

    // True when the text can be put into a file name without naming anything outside its folder:
    // no "/", no "\" and no "..".
    static bool isPlainName(const QString& text);
};

} // namespace velantis

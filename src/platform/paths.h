#pragma once

#include <QString>

namespace velantis {

// The folders the program reads and writes. Each answer is an absolute path without a trailing
// separator. Tests redirect every folder with setRoot() (or one with setOverride) and undo it with
// reset(). UI thread only.
class Paths {
public:
    enum class Kind { Documents, Temporary, Downloads, Assets };

    static QString documentsDir();
    static QString temporaryDir();
    static QString downloadsDir();
    // data/assets beside the executable, never the working directory.
    static QString assetsDir();

    static QString dir(Kind kind);

    static void setOverride(Kind kind, const QString& path);
    // Points documents, temporary and downloads at root/<kind>, creating them; assets at root/assets.
    static void setRoot(const QString& root);
    static void reset();
};

} // namespace velantis

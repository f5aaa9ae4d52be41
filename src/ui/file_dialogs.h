#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace velantis {

// The platform's file dialogs and image picker, behind one interface so that screens are tested
// without a desktop (tests install a scripted fake with setInstance). Every call opens its dialog
// over the window of `context` and completes when the user has chosen or cancelled (nullopt); the
// dialog never blocks the event loop. A context that goes while a dialog shows completes with
// nullopt. UI thread only.
class FileDialogs {
public:
    struct PickedFile {
        QString name; // the file's own name, extension included
        QString path;
        QByteArray bytes;
    };

    struct ImageOptions {
        int maxWidth = 0; // 0: no limit
        int maxHeight = 0;
        int quality = 100; // 1..100
    };

    // A filter: what the user reads ("Ảnh") and the extensions it lets through, without dots ("png").
    struct Filter {
        QString label;
        QStringList extensions;
    };

    virtual ~FileDialogs() = default;

    // One image file, read whole. Whether the options are honoured is the platform's choice: the
    // caller takes whatever bytes come back. A file that cannot be read fails with AppException.
    virtual QCoro::Task<std::optional<PickedFile>> pickImage(QWidget* context, ImageOptions options) = 0;
    // The path of an existing file.
    virtual QCoro::Task<std::optional<QString>> openFile(QWidget* context, QString title, Filter filter) = 0;
    // The path the user chose to save to, `proposedName` offered in the folder last used (the
    // user's documents folder at first). The dialog asks itself before a chosen existing file is
    // replaced; the name comes back as typed, so an extension may be missing.
    virtual QCoro::Task<std::optional<QString>> saveFile(QWidget* context, QString title,
                                                         QString proposedName, Filter filter) = 0;

    // The platform's dialogs unless a test installed others.
    static FileDialogs& instance();
    // Tests: `dialogs` (not owned) answers from now on; nullptr restores the platform's.
    static void setInstance(FileDialogs* dialogs);
};

} // namespace velantis

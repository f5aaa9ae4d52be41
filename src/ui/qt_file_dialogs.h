#pragma once

#include <QString>

#include "ui/file_dialogs.h"

namespace velantis {

// The desktop's file dialogs through QFileDialog (the platform's native dialog where Qt has one),
// opened window-modal with open() and awaited, never run in a nested event loop. Every dialog starts
// in the folder of the last file chosen through this object, the documents folder at first. The
// image picker reads the chosen file whole on a worker thread and hands the bytes back unchanged:
// ImageOptions are not honoured here, so nothing is lost to a re-encoding.
class QtFileDialogs final : public FileDialogs {
public:
    QCoro::Task<std::optional<PickedFile>> pickImage(QWidget* context, ImageOptions options) override;
    QCoro::Task<std::optional<QString>> openFile(QWidget* context, QString title, Filter filter) override;
    QCoro::Task<std::optional<QString>> saveFile(QWidget* context, QString title, QString proposedName,
                                                 Filter filter) override;

    // The extensions the image picker lets through.
    static Filter imageFilter();
    // "Ảnh (*.jpg *.png)": the form QFileDialog reads a filter in.
    static QString nameFilter(const Filter& filter);

private:
    struct Request {
        QString title;
        Filter filter;
        bool save = false;
        QString proposedName;
    };

    QCoro::Task<std::optional<QString>> choose(QWidget* context, Request request);
    QString startFolder() const;

    QString lastFolder_;
};

} // namespace velantis

#include "ui/file_dialogs.h"

#include "ui/qt_file_dialogs.h"

namespace velantis {
namespace {

FileDialogs* installed = nullptr;

} // namespace

FileDialogs& FileDialogs::instance()
{
    if (installed)
        return *installed;
    static QtFileDialogs platform;
    return platform;
}

void FileDialogs::setInstance(FileDialogs* dialogs)
{
    installed = dialogs;
}

} // namespace velantis

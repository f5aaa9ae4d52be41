/*
 * Hands out the installed FileShare when one is set; otherwise it hands out a desktop
 * implementation that is created on first use.
 */
#include "platform/file_share.h"

#include "platform/desktop_file_share.h"

namespace velantis {
namespace {

FileShare* installedShare = nullptr;

} // namespace

FileShare& FileShare::instance()
{
    static DesktopFileShare desktop;
    return installedShare ? *installedShare : desktop;
}

void FileShare::setInstance(FileShare* share)
{
    installedShare = share;
}

} // namespace velantis

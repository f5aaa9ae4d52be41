#include <QApplication>

#include "host/host_logic.h"
#include "host/host_runner.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // Blocks from 128 KiB up (window-sized images and pixmaps, decoded photos) are mapped on their own
    // and go back to the system when freed. Left to itself, glibc raises that limit to the size of
    // the first such block freed and keeps the later ones in the heap, which then stays at its peak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // Before the application object, which puts the program's folder on Qt's plugin path: without
    // /proc that folder is unknown, and nothing is loaded from anywhere.
    const QString programFolder = velantis::host::HostRunner::programFolder();
    if (programFolder.isEmpty())
        return velantis::host::HostRunner::runFrom(programFolder, {});
    QApplication application(argc, argv);

    const QStringList all = QCoreApplication::arguments();
    std::vector<const char16_t*> wide;
    wide.reserve(static_cast<std::size_t>(all.size()));
    for (const QString& argument : all)
        wide.push_back(reinterpret_cast<const char16_t*>(argument.utf16()));
    std::vector<std::string> arguments =
        velantis::host::collectArguments(wide.data(), static_cast<int>(wide.size()));

    return velantis::host::HostRunner::runFrom(programFolder, std::move(arguments));
}

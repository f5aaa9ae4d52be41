#include <QApplication>

#include "host/host_logic.h"
#include "host/host_runner.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);

    const QStringList all = QCoreApplication::arguments();
    std::vector<const char16_t*> wide;
    wide.reserve(static_cast<std::size_t>(all.size()));
    for (const QString& argument : all)
        wide.push_back(reinterpret_cast<const char16_t*>(argument.utf16()));
    std::vector<std::string> arguments =
        velantis::host::collectArguments(wide.data(), static_cast<int>(wide.size()));

    velantis::host::HostRunner runner(velantis::host::HostRunner::defaultModulePath(), std::move(arguments));
    return runner.run();
}

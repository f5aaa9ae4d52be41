#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QWidget>

#include <cstdio>

#include "host/module_abi.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velantis"));
    window.setGeometry(10, 10, 1280, 720);
    window.setMinimumSize(900, 700);

    const QString modulePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
    QLibrary module(modulePath);
    auto entry = reinterpret_cast<VelantisModuleEntry>(module.resolve(VELANTIS_MODULE_ENTRY_NAME));
    if (!entry) {
        std::fprintf(stderr, "Failed to load the application module: %s\n", qPrintable(module.errorString()));
        return 1;
    }
    VelantisHostContext context{VELANTIS_MODULE_ABI_VERSION, &window, &window,
        [](void* data) { static_cast<QWidget*>(data)->show(); },
        [](void*, const char* message) { std::fprintf(stderr, "%s\n", message); QCoreApplication::exit(1); },
        0, nullptr};
    if (entry(&context) != 0)
        return 1;
    return application.exec();
}

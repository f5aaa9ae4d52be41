// velantis-sandbox --port PORT [--state FILE]: the local stand-in back end on 127.0.0.1.
#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

#include "net/network_implementation.h"
#include "platform/http_client.h"
#include "tools/sandbox/sandbox.h"
#include "tools/sandbox/signal_watcher.h"
#include "tools/sandbox/state_file.h"

using velantis::sandbox::Sandbox;
using velantis::sandbox::SignalWatcher;
using velantis::sandbox::StateFile;

// Parses the command line, builds the default sandbox, restores state if asked, and runs the event
// loop until a termination signal arrives; exit code 2 means a bad command line, and 1 means a
// start-up or save failure.
int main(int argc, char** argv)
{
    // No window is ever shown, but the generated pictures need fonts, and so a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velantis-sandbox"));
    velantis::useBuiltInNetwork();
    // Image tasks fetch their reference images from loopback addresses, the sandbox's own included.
    velantis::HttpClient::instance().setAllowLoopbackHttp(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in for the Velantis back end (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free)."), QStringLiteral("PORT"));
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("State file: loaded at start, saved at exit."),
                                         QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(stateOption);
    parser.process(application);

    bool portOk = false;
    // toUInt fails on a missing, negative or non-numeric text, and the range check catches numbers
    // above 65535, so the quint16 cast at start loses nothing.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!parser.isSet(portOption) || !portOk || port > 65535) {
        std::fprintf(stderr, "velantis-sandbox: --port PORT (0-65535) is required\n");
        return 2;
    }
    const QString stateFile = parser.value(stateOption);

    std::unique_ptr<Sandbox> sandbox = Sandbox::createDefault();
    // Without --state nothing is loaded at start and nothing is saved at exit.
    if (stateFile.isEmpty()) {
        StateFile::startNew(*sandbox);
    } else {
        const StateFile::Opening opening = StateFile::open(*sandbox, stateFile);
        if (opening.outcome == StateFile::Outcome::Refused) {
            // Starting empty would overwrite the file at exit.
            std::fprintf(stderr, "velantis-sandbox: cannot load state file %s, nor move it aside\n",
                         qPrintable(stateFile));
            return 1;
        }
        if (opening.outcome == StateFile::Outcome::MovedAside)
            std::fprintf(stderr,
                         "velantis-sandbox: cannot load state file %s; moved it to %s and started with a "
                         "new state\n",
                         qPrintable(stateFile), qPrintable(opening.movedTo));
    }

    SignalWatcher watcher;
    // This check comes before the server starts listening, so a failure here exits without ever
    // opening the port.
    if (!watcher.isActive()) {
        std::fprintf(stderr, "velantis-sandbox: cannot watch for termination signals\n");
        return 1;
    }
    if (!sandbox->start(quint16(port))) {
        std::fprintf(stderr, "velantis-sandbox: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // On a termination request the state is saved first when a file was given; the loop then ends
    // with 1 if saving failed and 0 otherwise.
    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &application, [&](int) {
        int code = 0;
        if (!stateFile.isEmpty() && !sandbox->saveState(stateFile)) {
            std::fprintf(stderr, "velantis-sandbox: cannot save state file %s\n", qPrintable(stateFile));
            code = 1;
        }
        application.exit(code);
    });

    // The printed address comes from the server rather than from the --port text. Flushing makes
    // the line appear at once even when stdout is a pipe and block-buffered.
    std::fprintf(stdout, "listening on %s\n", qPrintable(sandbox->hostPort()));
    std::fflush(stdout);
    return application.exec();
}

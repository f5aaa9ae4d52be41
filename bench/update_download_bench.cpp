// The update installer's download: 200 MB from a loopback server into the private folder, streamed.
// Prints the time taken and the growth of the peak resident memory over the run (goal: at most 32 MB,
// far below the file's size, which shows the body is never held whole).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "process_status.h"

#include "bench_support.h"
#include "core/app/installer_download.h"
#include "net/network_implementation.h"
#include "platform/http_client.h"
#include "platform/paths.h"
#include "support/streaming_http_server.h"

namespace {

constexpr qint64 kBytes = 200LL * 1024 * 1024;

using velantis::bench::statusKb;

// Starts the peak over again from the current resident size (Linux 4.0 and later).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QCoro::Task<void> run(QString url, int* exitCode)
{
    QElapsedTimer timer;
    const long before = statusKb("VmRSS");
    resetPeak();
    timer.start();
    const velantis::InstallerDownload::Result result =
        co_await velantis::InstallerDownload::fetch(url, QStringLiteral("9.9.9"), {});
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long peak = statusKb("VmHWM");
    const qint64 size = QFileInfo(result.file).size();
    std::printf(
        "update download: %lld bytes in %.2f s (%.0f MB/s); peak memory growth %.1f MB (goal <= 32 MB)\n",
        static_cast<long long>(size), seconds, size / 1048576.0 / seconds, (peak - before) / 1024.0);
    *exitCode = size == kBytes ? 0 : 1;
    QCoreApplication::exit(*exitCode);
}

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    QCoreApplication app(argc, argv);
    velantis::useBuiltInNetwork();
    QTemporaryDir root;
    velantis::Paths::setRoot(root.path());
    velantis::HttpClient::instance().setAllowLoopbackHttp(true);
    velantis::test::StreamingHttpServer server;
    server.route(QStringLiteral("/setup.exe"), velantis::test::StreamingHttpServer::generated(kBytes));
    int exitCode = 1;
    QTimer::singleShot(0, [&] { run(server.origin() + QStringLiteral("/setup.exe"), &exitCode); });
    app.exec();
    return exitCode;
}

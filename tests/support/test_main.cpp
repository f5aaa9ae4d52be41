// Every test binary runs inside a QApplication on the offscreen platform unless told otherwise.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

#include <gtest/gtest.h>

#include "net/network_implementation.h"
#include "platform/http_client.h"
#include "platform/media_engine.h"
#include "support/shared_state_reset.h"
#include "support/wait_bound.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC 12's sanitizer runtime takes a dynamic TLS block that starts 16 bytes into a page for an old glibc
// layout and reads its bounds from the 16 bytes before it. Here those blocks are heap chunks, so one that
// lands there by chance (the Qt GStreamer plugin's, whose place shifts with every allocation made before
// it) gets garbage bounds and the leak checker crashes scanning them at exit. Not tracking these blocks
// only removes roots from the leak scan: it can add a report, never hide one.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication application(argc, argv);
    // The players' media module lies in the build's data folder, not beside the test binaries.
    velantis::MediaEngine::setModulePath(QStringLiteral(VELANTIS_BIN_DIR "/data/media.so"));
    // The network implementation is linked into every test binary, not loaded from its module.
    velantis::useBuiltInNetwork();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new velantis::test::SharedStateReset);
    const int result = RUN_ALL_TESTS();
    // A request still on its way, or work still on a worker pool (a thumbnail being decoded), would end
    // as a leaked coroutine: let it finish and what it queued run, until running that starts nothing
    // more (a transaction sends its next request only once the last one's answer was delivered).
    QList<QThreadPool*> pools = application.findChildren<QThreadPool*>();
    pools.append(QThreadPool::globalInstance());
    const auto quiet = [&pools] {
        return velantis::HttpClient::instance().inFlightCount() == 0 &&
               std::ranges::all_of(pools, [](QThreadPool* pool) { return pool->activeThreadCount() == 0; });
    };
    const QDeadlineTimer deadline(velantis::test::kWaitMs);
    do {
        (void)QTest::qWaitFor(quiet, int(std::max<qint64>(deadline.remainingTime(), 0)));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (!quiet() && !deadline.hasExpired());
    return result;
}

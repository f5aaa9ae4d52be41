// Admission to the dashboard's first frame: from the moment the gate makes the dashboard for a
// signed-in user (against the sandbox, real services) to the end of its first paint. Offscreen,
// 7 runs after one warm-up; prints each run and the median.
#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/dashboard_screen.h"
#include "net/network_implementation.h"
#include "platform/paths.h"
#include "support/sandbox_session.h"
#include "ui/after_frame.h"
#include "ui/apply_theme.h"

namespace {

double admitOnce()
{
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    QCoreApplication::processEvents();

    bool drawn = false;
    QElapsedTimer timer;
    timer.start();
    auto* dashboard = new velantis::DashboardScreen(&window);
    velantis::AfterFrame::afterNextFrame(dashboard, [&drawn] { drawn = true; });
    layout->addWidget(dashboard);
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Let the start-up it began settle before the window goes.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    velantis::useBuiltInNetwork();
    velantis::applyTheme(app, velantis::AppTheme::lightTheme());
    velantis::Paths::setOverride(velantis::Paths::Kind::Assets,
                                 QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
    velantis::test::SandboxSession session;
    if (!session.started()) {
        std::fprintf(stderr, "dashboard_admission_bench: the sandbox could not start\n");
        return 1;
    }
    session.signIn(QStringLiteral("bench@example.org"));

    admitOnce(); // warm-up: fonts, glyph caches, first network connection
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        runs.push_back(admitOnce());
        std::printf("run %d: %.2f ms\n", i + 1, runs.back());
    }
    std::sort(runs.begin(), runs.end());
    std::printf("admission to the dashboard's first frame, median of 7: %.2f ms\n", runs[3]);
    return 0;
}

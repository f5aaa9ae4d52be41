// The photo workspace's page left idle with its drop zone shown (the circle breathing ten times a
// second), beside a minimal Qt widget that repaints an 80 px circle ten times a second: the anchor of
// what any 10 Hz repaint of a circle costs on this display. Both are windows of 1280 x 720, shown one at
// a time and taking turns round by round in one process, so that other work on the machine weighs on
// both alike. Each round prints the process's share of one core (all its threads: Qt's raster workers
// too) and the UI thread's own share for each; the goal line judges the median over the rounds and
// prints the worst beside it. Goal: the page at most 1.2x the circle.
//   build/<preset>/bin/bench/velantis_pts_idle_bench [--rounds N] [--seconds S]
// Run it on the display being judged (QT_QPA_PLATFORM=xcb under Xvfb as the program runs there, or the
// default offscreen).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "process_status.h"
#include "stall_meter.h"

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "ui/apply_theme.h"

namespace {

using velantis::bench::processCpuMs;

using velantis::bench::median;

const QSize kWindow(1280, 720);

// An 80 px circle in a two-colour gradient, repainted ten times a second: what a Qt developer would
// write first for a breathing dot.
class Circle final : public QWidget {
public:
    Circle()
    {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            grown_ = !grown_;
            update(QRect(width() / 2 - 44, height() / 2 - 44, 88, 88));
        });
    }
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(velantis::AppTheme::kPageBackground));
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = grown_ ? 80 : 78;
        const QRectF circle(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        gradient.setColorAt(0, QColor(0x8E, 0x5A, 0x9B));
        gradient.setColorAt(1, QColor(0xD4, 0xA8, 0x43));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(circle);
    }

private:
    QTimer timer_;
    bool grown_ = false;
};

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Share {
    double process = 0;
    double uiThread = 0;
};

// `shown` alone on screen for `seconds`, after a second to settle.
Share idleShare(QWidget& shown, QWidget& other, int seconds)
{
    other.hide();
    shown.show();
    runFor(1000);
    const double process = processCpuMs();
    const double ui = velantis::bench::StallMeter::threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e6;
    return {100.0 * (processCpuMs() - process) / elapsed,
            100.0 * (velantis::bench::StallMeter::threadCpuMs() - ui) / elapsed};
}

QCoro::Task<int> credits()
{
    co_return 1000;
}

int argument(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == name)
            return std::max(1, QByteArray(argv[i + 1]).toInt());
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velantis::applyTheme(app, velantis::AppTheme::lightTheme());
    const int rounds = argument(argc, argv, "--rounds", 5);
    const int seconds = argument(argc, argv, "--seconds", 6);

    velantis::OneClickServices services;
    services.getCredits = credits;
    services.ptsPrice = [](const QString&) { return qint64(10); };
    services.isLocked = [] { return false; };
    services.uid = [] { return QStringLiteral("bench"); };
    QWidget page;
    page.resize(kWindow);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* workspace =
        new velantis::PtsAiWorkspace(*velantis::findPtsTool(QStringLiteral("inpaint")), services, [] {});
    layout->addWidget(workspace);
    Circle circle;
    circle.resize(kWindow);

    std::printf("idle at %dx%d on %s, %d rounds of %d s each side (%% of one core: process, UI thread)\n",
                kWindow.width(), kWindow.height(), qPrintable(QGuiApplication::platformName()), rounds,
                seconds);
    std::vector<double> pageProcess;
    std::vector<double> circleProcess;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const Share onPage = idleShare(page, circle, seconds);
        if (!workspace->state()->pulseRunning()) {
            std::fprintf(stderr, "pts_idle_bench: the drop zone's circle is not breathing\n");
            return 1;
        }
        const Share ofCircle = idleShare(circle, page, seconds);
        pageProcess.push_back(onPage.process);
        circleProcess.push_back(ofCircle.process);
        ratios.push_back(onPage.process / std::max(0.01, ofCircle.process));
        std::printf("  round %d: page %.2f %% (UI %.2f %%), circle %.2f %% (UI %.2f %%), ratio %.2f\n", round,
                    onPage.process, onPage.uiThread, ofCircle.process, ofCircle.uiThread, ratios.back());
    }
    const double ratio = median(ratios);
    std::printf(
        "page %.2f %% of a core (worst %.2f), circle %.2f %% (worst %.2f); page / circle %.2fx median "
        "(worst %.2fx) (goal <= 1.2x: %s)\n",
        median(pageProcess), *std::max_element(pageProcess.begin(), pageProcess.end()), median(circleProcess),
        *std::max_element(circleProcess.begin(), circleProcess.end()), ratio,
        *std::max_element(ratios.begin(), ratios.end()), ratio <= 1.2 ? "meets" : "MISSES");
    return 0;
}

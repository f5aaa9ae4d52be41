// The video history over 1 000 stored videos (each with metadata and a full-size thumbnail): the
// longest stall of the UI thread while the library is listed, and while the grid is scrolled row by
// row to its end with the cards near the view playing. The goal is a stall of at most 16 ms. The
// first listing of the process is reported apart: it also loads the text faces and the media library.
//   build/<preset>/bin/bench/velantis_video_history_bench
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "features/dashboard/tools/video_history/video_history_panel.h"
#include "platform/media_backend.h"
#include "platform/media_engine.h"
#include "platform/paths.h"
#include "stall_meter.h"
#include "support/sandbox_clip.h"
#include "ui/virtual_grid.h"

namespace {

// The event loop runs meanwhile, as in the program (QTest's waits sleep between turns, which the
// meter would count as stalls).
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& done, int milliseconds)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The cards' players come from the media module in the build's data folder.
    velantis::MediaEngine::setModulePath(QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/../data/media.so"));
    velantis::MediaBackend::initialize();
    QTemporaryDir documents;
    velantis::Paths::setOverride(velantis::Paths::Kind::Documents, documents.path());
    const QString folder = documents.path() + QStringLiteral("/velantis_videos");
    QDir().mkpath(folder);
    velantis::test::SandboxClip clip;
    QImage thumbnail(768, 1376, QImage::Format_RGB32);
    thumbnail.fill(QColor(0x8E, 0x5A, 0x9B));
    thumbnail.save(folder + QStringLiteral("/thumb.jpg"));
    for (int i = 0; i < 1000; ++i) {
        const QString id = QStringLiteral("17000000%1_0").arg(i, 5, 10, QLatin1Char('0'));
        QFile::copy(clip.path(), folder + u'/' + id + QStringLiteral(".mp4"));
        QFile::copy(folder + QStringLiteral("/thumb.jpg"), folder + u'/' + id + QStringLiteral("_thumb.jpg"));
        QFile json(folder + u'/' + id + QStringLiteral(".json"));
        json.open(QIODevice::WriteOnly);
        json.write(R"({"clothing_vi":"Đầm hoa","model_name":"Mẫu 1","background_name":"Studio Zoom"})");
    }

    velantis::bench::StallMeter meter;
    // The history listed and shown, its players started. The first time in the process it also
    // loads every text face it draws and starts the media library; the second time, as when the tab
    // is entered again or after other screens drew the same faces, it does not.
    const auto open = [&](std::unique_ptr<velantis::VideoHistoryPanel>& panel) {
        meter.start();
        panel = std::make_unique<velantis::VideoHistoryPanel>(std::function<void()>());
        panel->resize(1280, 800);
        panel->show();
        const bool shown =
            runUntil([&] { return panel->phase() != velantis::VideoHistoryPanel::Phase::Loading; }, 30000);
        runFor(500);
        meter.stop();
        return shown;
    };
    std::unique_ptr<velantis::VideoHistoryPanel> first;
    if (!open(first))
        return 1;
    const auto firstListing = meter.longestWall();
    const double firstListingBusy = meter.longestCpu().cpuMs;
    first.reset();
    runFor(800);
    std::unique_ptr<velantis::VideoHistoryPanel> second;
    if (!open(second))
        return 1;
    velantis::VideoHistoryPanel& panel = *second;
    const auto listing = meter.longestWall();
    const double listingBusy = meter.longestCpu().cpuMs;

    meter.start();
    QScrollBar* bar = panel.grid()->verticalScrollBar();
    const int row = panel.grid()->cellSize().height() + 16;
    int step = 0;
    while (bar->value() < bar->maximum()) {
        meter.setMark(++step);
        bar->setValue(bar->value() + row / 2);
        runFor(16);
    }
    runFor(500);
    meter.stop();
    const auto scrolling = meter.longestWall();
    std::printf("video history, %d videos (goal: stalls <= 16 ms)\n", int(panel.entries().size()));
    std::printf("  first listing of the process: longest stall %.1f ms (UI thread busy %.1f ms of it); "
                "longest busy turn %.1f ms\n",
                firstListing.wallMs, firstListing.cpuMs, firstListingBusy);
    std::printf(
        "  listing:   longest stall %.1f ms (UI thread busy %.1f ms of it); longest busy turn %.1f ms\n",
        listing.wallMs, listing.cpuMs, listingBusy);
    std::printf(
        "  scrolling: longest stall %.1f ms (UI thread busy %.1f ms of it); longest busy turn %.1f ms; "
        "%zu stalls over 16 ms\n",
        scrolling.wallMs, scrolling.cpuMs, meter.longestCpu().cpuMs, meter.gapsOverTrace().size());
    velantis::Paths::reset();
    return 0;
}

// The video history over 1 000 stored videos (each with metadata and a full-size thumbnail): the
// longest stall of the UI thread while the library is listed, and while the grid is scrolled row by
// row to its end with the cards near the view playing. The goal is a stall of at most 16 ms.
//   build/<preset>/bin/bench/velantis_video_history_bench
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "features/dashboard/tools/video_history/video_history_panel.h"
#include "platform/media_backend.h"
#include "platform/media_engine.h"
#include "platform/paths.h"
#include "stall_meter.h"
#include "support/sandbox_clip.h"
#include "ui/virtual_grid.h"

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
    meter.start();
    velantis::VideoHistoryPanel panel({});
    panel.resize(1280, 800);
    panel.show();
    if (!QTest::qWaitFor([&] { return panel.phase() != velantis::VideoHistoryPanel::Phase::Loading; }, 30000))
        return 1;
    QTest::qWait(500);
    meter.stop();
    const auto listing = meter.longestWall();
    const double listingBusy = meter.longestCpu().cpuMs;

    meter.start();
    QScrollBar* bar = panel.grid()->verticalScrollBar();
    const int row = panel.grid()->cellSize().height() + 16;
    int step = 0;
    while (bar->value() < bar->maximum()) {
        meter.setMark(++step);
        bar->setValue(bar->value() + row / 2);
        QTest::qWait(16);
    }
    QTest::qWait(500);
    meter.stop();
    const auto scrolling = meter.longestWall();
    std::printf("video history, %d videos (goal: stalls <= 16 ms)\n", int(panel.entries().size()));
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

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
#include "support/sandbox_clip.h"
#include "ui/virtual_grid.h"

namespace {

// The longest gap between turns of the event loop while it runs.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 stop()
    {
        timer_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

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

    StallMeter meter;
    meter.start();
    velantis::VideoHistoryPanel panel({});
    panel.resize(1280, 800);
    panel.show();
    if (!QTest::qWaitFor([&] { return panel.phase() != velantis::VideoHistoryPanel::Phase::Loading; }, 30000))
        return 1;
    QTest::qWait(500);
    const qint64 listing = meter.stop();

    meter.start();
    QScrollBar* bar = panel.grid()->verticalScrollBar();
    const int row = panel.grid()->cellSize().height() + 16;
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + row / 2);
        QTest::qWait(16);
    }
    QTest::qWait(500);
    const qint64 scrolling = meter.stop();
    std::printf("video history, %d videos: longest UI-thread stall listing %lld ms, scrolling %lld ms "
                "(goal <= 16 ms)\n",
                int(panel.entries().size()), listing, scrolling);
    velantis::Paths::reset();
    return 0;
}

// The reference of the video history's idle cost: twelve stock Qt video widgets (QVideoWidget, each
// with its own QMediaPlayer, muted and looping) playing the sandbox's clip in the grid the history
// shows at a 1280 x 720 window (4 columns of 239 x 321 pictures). Prints the processor time of the
// process, as a share of one core, over 5 s once all play; velantis_video_history_bench prints the
// same for the history's cards.
//   build/<preset>/bin/bench/velantis_stock_video_bench
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoWidget>

#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "process_status.h"
#include "support/sandbox_clip.h"

namespace {

using velantis::bench::processCpuMs;

constexpr int kPlayers = 12;

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velantis::test::SandboxClip clip;
    QWidget window;
    window.resize(1060, 650);
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(16);
    std::vector<QMediaPlayer*> players;
    for (int i = 0; i < kPlayers; ++i) {
        auto* view = new QVideoWidget;
        view->setFixedSize(239, 321);
        grid->addWidget(view, i / 4, i % 4);
        auto* player = new QMediaPlayer(&window);
        player->setVideoOutput(view);
        player->setLoops(QMediaPlayer::Infinite);
        player->setSource(QUrl::fromLocalFile(clip.path()));
        players.push_back(player);
    }
    window.show();
    for (QMediaPlayer* player : players)
        player->play();
    runFor(2000);
    int playing = 0;
    for (QMediaPlayer* player : players)
        playing += player->playbackState() == QMediaPlayer::PlayingState ? 1 : 0;
    const double before = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    runFor(5000);
    const double share = 100.0 * (processCpuMs() - before) / (double(wall.nsecsElapsed()) / 1e6);
    std::printf("stock Qt video widgets, %d playing the sandbox clip: process %.1f %% of one core\n", playing,
                share);
    return 0;
}

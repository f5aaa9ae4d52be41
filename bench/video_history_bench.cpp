// The video history over stored videos (each with metadata and a full-size thumbnail), default 1 000:
//  - the longest stall of the UI thread while the library is listed (the tab's first opening in the
//    process, which also starts the media library and draws the tab's own faces for the first time,
//    and a second one) and while the grid is scrolled row by row to its end and back with the cards
//    near the view playing, six passes; the scrolling's goal judges the median over the passes of each
//    pass's longest busy turn of the UI thread: at most 8 ms on free cores, at most 16 ms with the
//    bench pinned to two cores while the others are busy (both verdicts are printed: which one applies
//    depends on how the bench was run), the worst printed beside it
//    (HISTORY_BENCH_TRACE=1 lists the busy turns over 16 ms). The tab opens inside the
//    dashboard's window as it finds it: the theme applied and the sidebar drawn beside the content;
//  - the process's resident memory after each of six passes over the cards (down to the end and back to
//    the top; goal: passes 2 to 6 add less than 10 MB), with the C heap's two parts after each pass
//    (what the program holds, what the allocator keeps free for later), and after each of twenty
//    visits of the tab (the panel made anew and left; goal: visits 2 to 20 add less than 20 MB), with
//    the threads alive after each visit (by name after the last, and 10 s later);
//  - the processor time of the process while the cards in view at a 1280 x 720 window play and
//    nothing else happens (goal: at most 25 % of one core; compare velantis_stock_video_bench), and
//    while the window is minimised.
//   build/<preset>/bin/bench/velantis_video_history_bench [--videos N] [--idle-only | --first-only]
// --idle-only measures the idle cost alone (for a profiler: it plays for a minute); --first-only ends
// after the process's first listing. Each line is printed as soon as it is measured.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QMap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "process_status.h"

#include "bench_support.h"
#include "core/account/credit_service.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/nav_items.h"
#include "features/dashboard/sidebar.h"
#include "features/dashboard/tools/video_history/inline_video_card.h"
#include "features/dashboard/tools/video_history/video_history_panel.h"
#include "platform/media_backend.h"
#include "platform/media_engine.h"
#include "platform/memory_arenas.h"
#include "platform/paths.h"
#include "stall_meter.h"
#include "support/sandbox_clip.h"
#include "ui/apply_theme.h"
#include "ui/media_player.h"
#include "ui/virtual_grid.h"

namespace {

using velantis::bench::processCpuMs;

// The dashboard in a 1280 x 720 window, less its top bar: the sidebar and the content area.
const QSize kDashboardAt720(1280, 650);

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

using velantis::bench::heapMb;
using velantis::bench::HeapMb;
using velantis::bench::median;
using velantis::bench::residentMb;

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The process's threads by name, with their numbers: "media, gmain, 2 x pool, ...".
QString threadNames()
{
    QMap<QString, int> counts;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            ++counts[QString::fromUtf8(comm.readAll()).trimmed()];
    }
    QStringList names;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        names << (it.value() > 1 ? QStringLiteral("%1 x %2").arg(it.value()).arg(it.key()) : it.key());
    return names.join(QStringLiteral(", "));
}

// The share of one core the process (and its UI thread) used while the event loop ran `milliseconds`.
struct CpuShare {
    double process = 0;
    double uiThread = 0;
};

CpuShare cpuOver(int milliseconds)
{
    const double process = processCpuMs();
    const double ui = velantis::bench::StallMeter::threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    runFor(milliseconds);
    const double elapsed = double(wall.nsecsElapsed()) / 1e6;
    return {100.0 * (processCpuMs() - process) / elapsed,
            100.0 * (velantis::bench::StallMeter::threadCpuMs() - ui) / elapsed};
}

int playing(const velantis::VideoHistoryPanel& panel)
{
    int count = 0;
    for (int index : panel.grid()->builtIndexes())
        if (auto* card = qobject_cast<velantis::InlineVideoCard*>(panel.grid()->cell(index)))
            count += card->player() && card->player()->isPlaying() ? 1 : 0;
    return count;
}

const char* verdict(bool met)
{
    return met ? "meets" : "MISSES";
}

bool flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == name)
            return true;
    return false;
}

int videosArgument(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--videos")
            return std::max(1, QByteArray(argv[i + 1]).toInt());
    return 1000;
}

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int videos = videosArgument(argc, argv);
    const bool idleOnly = flag(argc, argv, "--idle-only");
    // The allocator as the program's start-up sets it.
    velantis::MemoryArenas::limit();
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
    for (int i = 0; i < videos; ++i) {
        const QString id = QStringLiteral("17000000%1_0").arg(i, 5, 10, QLatin1Char('0'));
        QFile::copy(clip.path(), folder + u'/' + id + QStringLiteral(".mp4"));
        QFile::copy(folder + QStringLiteral("/thumb.jpg"), folder + u'/' + id + QStringLiteral("_thumb.jpg"));
        QFile json(folder + u'/' + id + QStringLiteral(".json"));
        json.open(QIODevice::WriteOnly);
        json.write(R"({"clothing_vi":"Đầm hoa","model_name":"Mẫu 1","background_name":"Studio Zoom"})");
    }
    const double residentAtStart = residentMb();
    std::printf("video history, %d videos\n", videos);

    // The dashboard's window as the tab finds it: the theme applied, the sidebar drawn beside the
    // content area the tab fills.
    velantis::applyTheme(app, velantis::AppTheme::lightTheme());
    QWidget window;
    auto* shell = new QHBoxLayout(&window);
    shell->setContentsMargins(0, 0, 0, 0);
    shell->setSpacing(0);
    auto* sidebar = new velantis::Sidebar(&window);
    sidebar->setItems(velantis::NavItems::build(std::nullopt, velantis::CreditService::instance()), 1);
    shell->addWidget(sidebar);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    shell->addLayout(layout, 1);
    window.resize(1280, 800);
    window.show();
    runFor(300);

    velantis::bench::StallMeter meter;
    if (idleOnly) {
        velantis::VideoHistoryPanel idle{std::function<void()>()};
        layout->addWidget(&idle);
        window.resize(kDashboardAt720);
        runFor(3000);
        const CpuShare share = cpuOver(60000);
        std::printf("idle at 1280 x 720, %d cards playing: process %.1f %% of one core (UI thread %.1f %%) "
                    "(goal <= 25 %%: %s)\n",
                    playing(idle), share.process, share.uiThread, verdict(share.process <= 25));
        return 0;
    }
    // The history listed and shown, its players started. The first time in the process it also
    // loads every text face it draws and starts the media library; the second time, as when the tab
    // is entered again or after other screens drew the same faces, it does not.
    const auto open = [&](std::unique_ptr<velantis::VideoHistoryPanel>& panel, const QSize& size) {
        meter.start();
        panel = std::make_unique<velantis::VideoHistoryPanel>(std::function<void()>());
        window.resize(size);
        layout->addWidget(panel.get());
        const bool shown =
            runUntil([&] { return panel->phase() != velantis::VideoHistoryPanel::Phase::Loading; }, 30000);
        runFor(500);
        meter.stop();
        return shown;
    };
    std::unique_ptr<velantis::VideoHistoryPanel> first;
    if (!open(first, QSize(1280, 800)))
        return 1;
    const auto firstListing = meter.longestWall();
    const double firstListingBusy = meter.longestCpu().cpuMs;
    std::printf("  first listing of the process: longest stall %.1f ms (UI thread busy %.1f ms of it); "
                "longest busy turn %.1f ms\n",
                firstListing.wallMs, firstListing.cpuMs, firstListingBusy);
    if (flag(argc, argv, "--first-only")) {
        for (const auto& gap : meter.gapsOverTrace())
            std::printf("  stall of %.1f ms (busy %.1f ms) ending %.0f ms after the panel was made\n",
                        gap.wallMs, gap.cpuMs, gap.endMs);
        return 0;
    }
    first.reset();
    runFor(800);
    std::unique_ptr<velantis::VideoHistoryPanel> second;
    if (!open(second, QSize(1280, 800)))
        return 1;
    velantis::VideoHistoryPanel& panel = *second;
    const auto listing = meter.longestWall();
    std::printf("  listing again:   longest stall %.1f ms (UI thread busy %.1f ms of it); longest busy turn "
                "%.1f ms\n",
                listing.wallMs, listing.cpuMs, meter.longestCpu().cpuMs);

    // Passes over the cards: row by row to the end, then back to the top; each pass is a round of the
    // scrolling's figure (its longest busy turn, judged by the median over the passes).
    QScrollBar* bar = panel.grid()->verticalScrollBar();
    const int row = panel.grid()->cellSize().height() + 16;
    int step = 0;
    std::vector<double> afterPass;
    std::vector<HeapMb> heapAfterPass;
    std::vector<double> passBusy;
    std::vector<double> passWall;
    std::vector<double> passOver;
    for (int pass = 0; pass < 6; ++pass) {
        meter.start();
        while (bar->value() < bar->maximum()) {
            meter.setMark(++step);
            bar->setValue(bar->value() + row / 2);
            runFor(16);
        }
        while (bar->value() > bar->minimum()) {
            meter.setMark(++step);
            bar->setValue(bar->value() - row / 2);
            runFor(16);
        }
        meter.stop();
        passBusy.push_back(meter.longestCpu().cpuMs);
        passWall.push_back(meter.longestWall().wallMs);
        passOver.push_back(double(std::count_if(meter.gapsOverTrace().begin(), meter.gapsOverTrace().end(),
                                                [](const auto& gap) { return gap.cpuMs > 16; })));
        if (qEnvironmentVariableIsSet("HISTORY_BENCH_TRACE"))
            for (const auto& gap : meter.gapsOverTrace())
                if (gap.cpuMs > 16)
                    std::printf("  pass %d, step %d: turn of %.1f ms busy (%.1f ms on the wall)\n", pass,
                                gap.mark, gap.cpuMs, gap.wallMs);
        runFor(1500); // the players let go settle and are torn down
        afterPass.push_back(residentMb());
        heapAfterPass.push_back(heapMb());
    }

    std::printf("  scrolling, longest busy turn of each pass:");
    for (double ms : passBusy)
        std::printf(" %.1f", ms);
    std::printf(" ms; busy turns over 16 ms a pass:");
    for (double count : passOver)
        std::printf(" %.0f", count);
    std::printf("; longest stall on the wall %.1f ms median\n", median(passWall));
    const double scrolling = median(passBusy);
    std::printf("  scrolling: longest busy turn %.1f ms median of %zu passes (worst %.1f ms) (goal on free "
                "cores <= 8 ms: %s; pinned to two busy cores <= 16 ms: %s)\n",
                scrolling, passBusy.size(), *std::max_element(passBusy.begin(), passBusy.end()),
                verdict(scrolling <= 8), verdict(scrolling <= 16));
    std::printf("  resident memory: %.0f MB with the library made; after each pass:", residentAtStart);
    for (double mb : afterPass)
        std::printf(" %.0f", mb);
    const double passesAdded = afterPass.back() - afterPass.front();
    std::printf(" MB; passes 2-6 added %.1f MB (goal < 10 MB: %s)\n", passesAdded, verdict(passesAdded < 10));
    // What the passes add is either held by the program (it would keep growing pass after pass) or
    // pages the allocator keeps for the next pass's frames and pictures (it levels off once every
    // thread's arena has reached the size a pass needs): the heap's two parts say which.
    std::printf("  C heap after each pass, held by the program:");
    for (const HeapMb& heap : heapAfterPass)
        std::printf(" %.0f", heap.inUse);
    std::printf(" MB; kept free by the allocator:");
    for (const HeapMb& heap : heapAfterPass)
        std::printf(" %.0f", heap.keptFree);
    std::printf(" MB; passes 2-6: held %+.1f MB, kept free %+.1f MB\n",
                heapAfterPass.back().inUse - heapAfterPass.front().inUse,
                heapAfterPass.back().keptFree - heapAfterPass.front().keptFree);

    // Idle: the cards in view at 1280 x 720 playing, nothing else happening.
    second.reset();
    runFor(1000);
    std::unique_ptr<velantis::VideoHistoryPanel> idle;
    if (!open(idle, kDashboardAt720))
        return 1;
    runUntil([&] { return playing(*idle) >= int(idle->grid()->builtIndexes().size()); }, 5000);
    runFor(1000);
    const int cardsPlaying = playing(*idle);
    const CpuShare playingCpu = cpuOver(5000);
    // Through the window itself, as where no window manager runs (an X display without one): only the
    // window's state says it is minimised, no widget is hidden.
    window.windowHandle()->setWindowState(Qt::WindowMinimized);
    runFor(1000);
    const int playingWhileMinimised = playing(*idle);
    const CpuShare minimisedCpu = cpuOver(3000);
    idle.reset();
    window.windowHandle()->setWindowState(Qt::WindowNoState);
    window.show();
    std::printf("  idle at 1280 x 720, %d cards playing: process %.1f %% of one core (UI thread %.1f %%) "
                "(goal <= 25 %%: %s)\n",
                cardsPlaying, playingCpu.process, playingCpu.uiThread, verdict(playingCpu.process <= 25));
    std::printf("  minimised: %d cards playing, process %.1f %% of one core (UI thread %.1f %%)\n",
                playingWhileMinimised, minimisedCpu.process, minimisedCpu.uiThread);

    // Visits: the tab made anew (its list, cards and players) and left, twenty times.
    std::vector<double> afterVisit;
    std::vector<int> threadsAfterVisit;
    int threadsMost = 0;
    for (int visit = 0; visit < 20; ++visit) {
        std::unique_ptr<velantis::VideoHistoryPanel> visited;
        if (!open(visited, QSize(1280, 800)))
            return 1;
        runFor(700);
        threadsMost = std::max(threadsMost, threadCount());
        visited.reset();
        runFor(1500);
        afterVisit.push_back(residentMb());
        threadsAfterVisit.push_back(threadCount());
    }
    const QString threadsLeft = threadNames();
    std::printf("  resident memory after each visit:");
    for (double mb : afterVisit)
        std::printf(" %.0f", mb);
    const double visitsAdded = afterVisit.back() - afterVisit.front();
    std::printf(" MB; visits 2-20 added %.1f MB (goal < 20 MB: %s)\n", visitsAdded,
                verdict(visitsAdded < 20));
    std::printf("  threads: at most %d during a visit, %d after the last one left (%s); after each visit:",
                threadsMost, threadsAfterVisit.back(), qPrintable(threadsLeft));
    for (int count : threadsAfterVisit)
        std::printf(" %d", count);
    std::printf("\n");
    // Under load the media thread tears the players let go down late: whether it leaves anything behind
    // shows once it has had time to catch up.
    runFor(10000);
    std::printf(
        "  10 s later: %d threads (%s), resident memory %.0f MB, C heap held by the program %.0f MB\n",
        threadCount(), qPrintable(threadNames()), residentMb(), heapMb().inUse);
    velantis::Paths::reset();
    return 0;
}

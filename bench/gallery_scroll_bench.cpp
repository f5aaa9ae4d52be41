// The AI image gallery over 10 000 images: the tab is opened and its grid scrolled to the end, a
// page per frame, while every gap between two turns of the UI thread's event loop is measured. Prints
// the longest gap (the longest stall of the window) with the UI thread's own processor time in it,
// and the time to the first shown listing; the tab's first opening in the process is reported apart
// and counted in the goal line; the tab opens in the dashboard's window, the sidebar drawn beside it.
// Then five more passes over the grid (back to the top, down to the
// end), with the process's resident memory after each pass (goal: passes 2 to 6 add less than 10 MB).
// Offscreen; the images are small JPEG files in a temporary documents folder. GALLERY_BENCH_TRACE=1 lists
// every gap over 16 ms.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "process_status.h"
#include "stall_meter.h"

#include "core/account/credit_service.h"
#include "core/library/image_gallery_service.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/nav_items.h"
#include "features/dashboard/sidebar.h"
#include "features/dashboard/tools/ai_images/ai_images_panel.h"
#include "features/dashboard/tools/ai_images/gallery_grid.h"
#include "platform/paths.h"
#include "ui/apply_theme.h"

namespace {

constexpr int kImages = 10000;

QByteArray jpeg(int index)
{
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 37 % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

using velantis::bench::pump;
using velantis::bench::residentMb;

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    velantis::applyTheme(app, velantis::AppTheme::lightTheme());
    QTemporaryDir root;
    velantis::Paths::setRoot(root.path());
    const QString folder = velantis::ImageGalleryService::instance().directory();
    const char* kinds[] = {"banner", "extracted", "composite", "wf-tryon", "original"};
    for (int i = 0; i < kImages; ++i) {
        QFile file(folder + QStringLiteral("/%1_%2.jpg").arg(1736000000000LL + i).arg(kinds[i % 5]));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg(i % 64)) < 0) {
            std::fprintf(stderr, "gallery_scroll_bench: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }

    // The dashboard's window as the tab finds it: the sidebar drawn beside the content area the tab
    // fills.
    QWidget window;
    window.resize(1280, 800);
    auto* shell = new QHBoxLayout(&window);
    shell->setContentsMargins(0, 0, 0, 0);
    shell->setSpacing(0);
    auto* sidebar = new velantis::Sidebar(&window);
    sidebar->setItems(velantis::NavItems::build(std::nullopt, velantis::CreditService::instance()), 2);
    shell->addWidget(sidebar);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    shell->addLayout(layout, 1);
    window.show();
    pump(200);

    velantis::bench::StallMeter meter;
    // The tab opened until its grid shows. The first time in the process this also draws its own text
    // faces for the first time; it is reported apart and counted in the goal line, and the tab is
    // opened again for the measured run (as when the user comes back to it).
    QElapsedTimer opening;
    const auto open = [&] {
        meter.setMark(-1);
        opening.start();
        meter.start();
        auto* made = new velantis::AiImagesPanel(&window);
        layout->addWidget(made);
        while (made->pages()->currentIndex() != velantis::AiImagesPanel::Grid)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return made;
    };
    delete open();
    pump(300);
    meter.stop();
    const velantis::bench::StallMeter::Gap firstOpenStall = meter.longestWall();

    auto* panel = open();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    const velantis::bench::StallMeter::Gap openStall = meter.longestWall();

    QScrollBar* bar = panel->grid()->verticalScrollBar();
    QElapsedTimer scrolling;
    scrolling.start();
    int frames = 0;
    QTimer frame;
    frame.setInterval(16);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        bar->setValue(bar->value() + bar->pageStep());
        panel->grid()->viewport()->repaint();
        meter.setMark(++frames);
    });
    frame.start();
    while (bar->value() < bar->maximum())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    frame.stop();
    pump(300); // the last thumbnails arrive
    meter.stop();
    const velantis::bench::StallMeter::Gap scrollStall = meter.longestWall();
    const double scrollBusy = meter.longestCpu().cpuMs;
    const size_t scrollStalls = meter.gapsOverTrace().size();
    const auto tracedStalls = meter.gapsOverTrace();

    std::vector<double> afterPass{residentMb()};
    for (int pass = 1; pass < 6; ++pass) {
        bar->setValue(0);
        pump(100);
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            panel->grid()->viewport()->repaint();
            pump(16);
        }
        pump(300);
        afterPass.push_back(residentMb());
    }

    if (qEnvironmentVariableIsSet("GALLERY_BENCH_TRACE"))
        for (const auto& gap : tracedStalls)
            std::printf("stall %.1f ms (UI thread busy %.1f ms) at frame %d\n", gap.wallMs, gap.cpuMs,
                        gap.mark);
    std::printf("gallery of %d images: first opening of the process: longest stall %.2f ms (UI thread busy "
                "%.2f ms of it)\n",
                kImages, firstOpenStall.wallMs, firstOpenStall.cpuMs);
    std::printf("opened again: shown after %.1f ms (longest stall while opening %.2f ms)\n", openMs,
                openStall.wallMs);
    std::printf("scrolled to the end in %d frames (%.0f ms)\n", frames, double(scrolling.elapsed()));
    std::printf("opened again and scrolled: longest stall %.2f ms, the UI thread busy %.2f ms of it\n",
                scrollStall.wallMs, scrollStall.cpuMs);
    std::printf("longest busy turn of the UI thread: %.2f ms; %zu stalls over 16 ms\n", scrollBusy,
                scrollStalls);
    std::printf("longest UI-thread stall, first opening included: %.2f ms (goal <= 16 ms)\n",
                std::max(firstOpenStall.wallMs, scrollStall.wallMs));
    std::printf("resident memory after each pass:");
    for (double mb : afterPass)
        std::printf(" %.0f", mb);
    std::printf(" MB; passes 2-6 added %.1f MB (goal < 10 MB)\n", afterPass.back() - afterPass.front());
    return 0;
}

// A 12-megapixel picture picked and returned, as the window shows it: a 4000 x 3000 BMP is converted to
// JPEG as the create-video pick does, then shown on the garment tile and the preview tile (both, as
// the create-video form does), and a 4000 x 3000 JPEG is shown as a tool's result. Every gap between
// two turns of the UI thread's event loop is measured from the pick until the last picture is drawn;
// prints the longest gap of each step (the longest stall of the window) with the UI thread's own
// processor time in it. Offscreen; five rounds: the goal judges the median of the rounds' longest busy
// turns, the worst round printed beside it.
// PICK_BENCH_TRACE=1 lists every gap over 16 ms.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "bench_support.h"
#include "stall_meter.h"

#include "core/imaging/convert_to_jpeg.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/tools/result_view.h"
#include "ui/apply_theme.h"
#include "ui/glyphs.h"
#include "ui/upload_tile.h"

namespace {

constexpr int kRounds = 5;

using velantis::bench::loopUntil;
using velantis::bench::median;
using velantis::bench::pump;

// A photo-like 12-megapixel picture in `format`.
QByteArray photo(const char* format, int seed)
{
    return velantis::bench::photoLike({4000, 3000}, seed, format);
}

QCoro::Task<void> convert(QByteArray bmp, std::optional<QByteArray>* out, bool* done)
{
    *out = co_await velantis::convertToJpegInBackground(std::move(bmp));
    *done = true;
}

// Judged by the median over the rounds of each round's longest busy turn (the UI thread's own time):
// a lone worst can be the virtual machine's clock jump (stall_meter.h); the worst is printed beside it.
double report(const char* step, const std::vector<velantis::bench::StallMeter::Gap>& rounds)
{
    std::vector<double> busy;
    velantis::bench::StallMeter::Gap worst;
    for (const auto& gap : rounds) {
        busy.push_back(gap.cpuMs);
        if (gap.cpuMs > worst.cpuMs)
            worst = gap;
    }
    const double middle = median(busy);
    std::printf("%s: longest busy turn %.2f ms median of %d rounds (worst %.2f ms, %.2f ms on the wall)\n",
                step, middle, kRounds, worst.cpuMs, worst.wallMs);
    return middle;
}

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    velantis::applyTheme(app, velantis::AppTheme::lightTheme());

    QWidget window;
    window.resize(1280, 720);
    auto* garment = new velantis::UploadTile(velantis::Glyph::kCloudUpload, QStringLiteral("Ảnh trang phục"));
    garment->setFixedSize(300, 220);
    auto* preview = new velantis::UploadTile(velantis::Glyph::kCloudUpload, QStringLiteral("Xem trước"));
    preview->setFixedSize(180, 320);
    preview->setFit(velantis::UploadTile::Fit::Whole);
    auto* result = new velantis::ResultView;
    result->setFixedSize(480, 560);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(garment);
    layout->addWidget(preview);
    layout->addWidget(result);
    window.show();
    pump(300);

    std::vector<QByteArray> bmps;
    std::vector<QByteArray> results;
    for (int round = 0; round < kRounds; ++round) {
        bmps.push_back(photo("BMP", round));
        results.push_back(photo("JPG", round + 100));
    }

    velantis::bench::StallMeter meter;
    std::vector<velantis::bench::StallMeter::Gap> picks;
    std::vector<velantis::bench::StallMeter::Gap> returns;
    for (int round = 0; round < kRounds; ++round) {
        garment->setImage(QByteArray());
        preview->setImage(QByteArray());
        result->setImage(QByteArray());
        pump(100);

        meter.setMark(round);
        meter.start();
        std::optional<QByteArray> jpeg;
        bool converted = false;
        convert(bmps[std::size_t(round)], &jpeg, &converted);
        if (!loopUntil([&] { return converted; }) || !jpeg) {
            std::fprintf(stderr, "picture_pick_bench: the conversion failed\n");
            return 1;
        }
        garment->setImage(*jpeg);
        preview->setImage(*jpeg);
        if (!loopUntil([&] { return garment->hasImage() && preview->hasImage(); })) {
            std::fprintf(stderr, "picture_pick_bench: the picked picture never showed\n");
            return 1;
        }
        garment->repaint();
        preview->repaint();
        pump(50);
        meter.stop();
        picks.push_back(meter.longestCpu());
        if (qEnvironmentVariableIsSet("PICK_BENCH_TRACE"))
            for (const auto& gap : meter.gapsOverTrace())
                std::printf("pick %d: stall %.1f ms (UI thread busy %.1f ms)\n", round, gap.wallMs,
                            gap.cpuMs);

        meter.start();
        result->setImage(results[std::size_t(round)]);
        if (!loopUntil([&] { return result->imageRect().isValid(); })) {
            std::fprintf(stderr, "picture_pick_bench: the result never showed\n");
            return 1;
        }
        result->repaint();
        pump(50);
        meter.stop();
        returns.push_back(meter.longestCpu());
        if (qEnvironmentVariableIsSet("PICK_BENCH_TRACE"))
            for (const auto& gap : meter.gapsOverTrace())
                std::printf("result %d: stall %.1f ms (UI thread busy %.1f ms)\n", round, gap.wallMs,
                            gap.cpuMs);
    }

    const double longest = std::max(report("12 MP BMP picked (converted, shown on two tiles)", picks),
                                    report("12 MP JPEG result shown", returns));
    std::printf("goal: no busy turn over 16 ms, median of rounds: %s\n", longest <= 16 ? "meets" : "MISSES");
    return 0;
}

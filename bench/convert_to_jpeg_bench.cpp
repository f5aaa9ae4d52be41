// convertToJpeg against libjpeg-turbo's own `cjpeg -quality 90` on the same 12-megapixel BMP (4000 x 3000,
// a photo-like picture made here). Nine repetitions of each, interleaved at random so that a change in
// the machine's load reaches both alike; prints both medians and their ratio.
//
//   velantis_convert_to_jpeg_bench [google benchmark flags]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/imaging/convert_to_jpeg.h"

namespace {

// 4000 x 3000 is 12 000 000 pixels; at 3 bytes each a row is 12 000 bytes, already a multiple of
// 4, so the BMP rows need no padding.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// Each benchmark runs this many times, one conversion per repetition, and only the median
// aggregate of these repetitions reaches the ratio line.
constexpr int kRepetitions = 9;

// Smooth light and colour gradients with soft bands and a little sensor noise: closer to what a camera
// gives than flat colour (too easy to compress) or pure noise (far too hard).
QImage photoLikePicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    // A fixed seed gives the same noise, and so the same picture, on every run of the bench.
    std::mt19937 random(20240613);
    std::normal_distribution<float> noise(0.0F, 4.0F);
    for (int y = 0; y < kHeight; ++y) {
        uchar* line = image.scanLine(y);
        const float v = float(y) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const float u = float(x) / kWidth;
            // The sine keeps bands within 0 to 1.
            const float bands = 0.5F + 0.5F * std::sin(18.0F * u + 7.0F * v * v);
            // Brightest (1.0) at (0.4, 0.45), dimmest at the far corner (1, 1): hypot(0.6, 0.55) ≈
            // 0.81 gives about 0.47.
            const float light = 0.35F + 0.65F * (1.0F - std::hypot(u - 0.4F, v - 0.45F));
            // Before noise the channels stay under 255 (at most 240, 190 and 210); the clamp below
            // handles noise that pushes a value past 0 or 255.
            const float channels[] = {light * (150 + 90 * bands), light * (110 + 80 * v),
                                      light * (90 + 120 * u)};
            // Format_RGB888 stores each pixel as three bytes, red first.
            for (int c = 0; c < 3; ++c)
                line[3 * x + c] = uchar(std::clamp(channels[c] + noise(random), 0.0F, 255.0F));
        }
    }
    return image;
}

// Shared by both benchmarks: the BMP as a file for cjpeg and as bytes already in memory for
// convertToJpeg, so only cjpeg's time includes reading the file and starting a process.
struct Fixture {
    QTemporaryDir folder;
    QString bmpPath;
    QString jpegPath;
    QByteArray bmpBytes;
    QString cjpeg;
};

// Benchmark functions receive only their State, so they reach the data through this pointer; main
// sets it before any benchmark is registered.
Fixture* fixture = nullptr;

void convertToJpegBenchmark(benchmark::State& state)
{
    for (auto _ : state) {
        const std::optional<QByteArray> jpeg = velantis::convertToJpeg(fixture->bmpBytes);
        if (!jpeg) {
            state.SkipWithError("convertToJpeg could not decode the picture");
            return;
        }
        benchmark::DoNotOptimize(jpeg->constData());
    }
}

void cjpegBenchmark(benchmark::State& state)
{
    // findExecutable returns an empty string when cjpeg is not on the PATH.
    if (fixture->cjpeg.isEmpty()) {
        state.SkipWithError("cjpeg not found (package libjpeg-turbo-progs)");
        return;
    }
    const QStringList arguments = {QStringLiteral("-quality"), QStringLiteral("90"),
                                   QStringLiteral("-outfile"), fixture->jpegPath, fixture->bmpPath};
    for (auto _ : state) {
        QProcess process;
        process.start(fixture->cjpeg, arguments);
        // A crash or a nonzero exit skips the benchmark with an error, which leaves out its
        // median, so main prints that a benchmark did not finish.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            state.SkipWithError("cjpeg failed");
            return;
        }
    }
}

// Prints what Google Benchmark prints, and keeps the medians for the ratio line.
class MedianKeeper final : public benchmark::ConsoleReporter {
public:
    MedianKeeper() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            // Only error-free median aggregates are kept, in milliseconds because of the Unit set
            // at registration, keyed by the registered name.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        // The base reporter still prints the table, including per-repetition rows.
        ConsoleReporter::ReportRuns(reports);
    }

    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    QCoreApplication application(argc, argv);

    // The interleaving flag is placed right after the program name, ahead of the user's own flags;
    // interleave must outlive Initialize, which it does, living until main ends.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    Fixture data;
    if (!data.folder.isValid()) {
        std::fprintf(stderr, "convert_to_jpeg_bench: no temporary folder\n");
        return 1;
    }
    data.bmpPath = data.folder.filePath(QStringLiteral("picture.bmp"));
    data.jpegPath = data.folder.filePath(QStringLiteral("picture.jpg"));
    if (!photoLikePicture().save(data.bmpPath, "BMP")) {
        std::fprintf(stderr, "convert_to_jpeg_bench: could not write %s\n", qPrintable(data.bmpPath));
        return 1;
    }
    QFile bmp(data.bmpPath);
    if (!bmp.open(QIODevice::ReadOnly))
        return 1;
    data.bmpBytes = bmp.readAll();
    data.cjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    fixture = &data;

    // Both benchmarks use the same settings, so the two medians measure the same thing: wall time
    // per single conversion.
    for (const auto& [name, function] : {std::pair{"convertToJpeg", &convertToJpegBenchmark},
                                         std::pair{"cjpeg_quality_90", &cjpegBenchmark}}) {
        benchmark::RegisterBenchmark(name, function)
            ->Iterations(1)
            ->Repetitions(kRepetitions)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ours = reporter.medians.find("convertToJpeg");
    const auto reference = reporter.medians.find("cjpeg_quality_90");
    if (ours == reporter.medians.end() || reference == reporter.medians.end()) {
        std::fprintf(stderr, "convert_to_jpeg_bench: a benchmark did not finish\n");
        return 1;
    }
    // For example, medians of 120 ms and 150 ms give a ratio of 0.80; below 1 means convertToJpeg
    // was faster.
    std::printf("%d x %d BMP, median of %d: convertToJpeg %.1f ms, cjpeg -quality 90 %.1f ms, ratio %.2f\n",
                kWidth, kHeight, kRepetitions, ours->second, reference->second,
                ours->second / reference->second);
    return 0;
}

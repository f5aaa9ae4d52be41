/*
 * Loads Lottie JSON through rlottie functions resolved at run time, and keeps one function table
 * per library file name. load() resets the view, parses the file and checks its size, frame count
 * and rate, then starts an elapsed clock and a repaint timer. The frame shown is worked out from
 * the clock rather than counted by the timer, so missed ticks never slow the loop. paintEvent
 * renders into a cached image only when the frame, the pixel size or the device ratio has changed.
 */
#include "ui/lottie_view.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPainter>

#include <rlottie_capi.h>

#include <cmath>
#include <map>
#include <optional>

#include "platform/library_functions.h"

namespace velantis {

// The few rlottie functions the view calls. rlottie is opened at the first load rather than linked:
// the sign-in page shown at start draws no animation.
struct LottieFunctions {
    // Each pointer's type comes from the C API declaration, so calls through it use exactly the
    // header's signature.
    decltype(&lottie_animation_from_data) fromData = nullptr;
    decltype(&lottie_animation_destroy) destroy = nullptr;
    decltype(&lottie_animation_get_size) size = nullptr;
    decltype(&lottie_animation_get_totalframe) totalFrame = nullptr;
    decltype(&lottie_animation_get_framerate) frameRate = nullptr;
    decltype(&lottie_animation_render) render = nullptr;
};

namespace {

// A function-local static: setLibrary writes it, and lottieFunctions reads it at each load.
QString& libraryFile()
{
    static QString file;
    return file;
}

// Null when the library or one of its functions is missing (said once on the log). What was resolved
// stays, as does the library: animations made through it are destroyed through it.
const LottieFunctions* lottieFunctions()
{
    // Keyed by file name, including the empty name for the system's library. Every outcome is
    // stored, failures too, so each name is tried only once.
    static std::map<QString, std::optional<LottieFunctions>> resolved;
    const QString& file = libraryFile();
    auto found = resolved.find(file);
    if (found == resolved.end()) {
        QLibrary library;
        // An empty file name asks for the system's rlottie by base name and version; any other
        // value is used as given.
        if (file.isEmpty())
            library.setFileNameAndVersion(QStringLiteral("rlottie"), QStringLiteral("0-1"));
        else
            library.setFileName(file);
        LottieFunctions functions;
        LibraryFunctions resolve(library);
        resolve(functions.fromData, "lottie_animation_from_data");
        resolve(functions.destroy, "lottie_animation_destroy");
        resolve(functions.size, "lottie_animation_get_size");
        resolve(functions.totalFrame, "lottie_animation_get_totalframe");
        resolve(functions.frameRate, "lottie_animation_get_framerate");
        resolve(functions.render, "lottie_animation_render");
        if (!resolve.complete())
            qWarning().noquote() << "rlottie could not be loaded:" << resolve.failure();
        // The table is stored only when every function resolved; otherwise nullopt is stored, and
        // the return is null.
        found = resolved.emplace(file, resolve.complete() ? std::optional(functions) : std::nullopt).first;
    }
    // std::map keeps its nodes in place, so this pointer stays valid after later inserts and
    // LottieRelease can hold it.
    return found->second ? &*found->second : nullptr;
}

} // namespace

void LottieRelease::operator()(Lottie_Animation_S* animation) const
{
    // Uses the table saved when the animation was made, so a later setLibrary() never sends it to
    // another library's destroy.
    lottie->destroy(animation);
}

void LottieView::setLibrary(const QString& fileName)
{
    libraryFile() = fileName;
}

LottieView::LottieView(QWidget* parent) : QWidget(parent)
{
    // A tick repaints only when the clock has reached a new frame or nothing is rendered yet, so
    // ticks that land on the same frame cost nothing.
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (currentFrame() != renderedFrame_ || rendered_.isNull())
            update();
    });
}

LottieView::~LottieView() = default;

bool LottieView::load(const QString& path)
{
    // Resetting first means every failing return below leaves the view empty with its timer
    // stopped, instead of still showing the old animation.
    animation_.reset();
    designSize_ = {};
    frameRate_ = 0;
    frameCount_ = 0;
    rendered_ = {};
    updateTimer();
    update();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray json = file.readAll();
    const LottieFunctions* lottie = lottieFunctions();
    if (!lottie)
        return false;
    // An empty key keeps rlottie from caching the model: the view owns its one copy and releases it
    // with itself.
    std::unique_ptr<Lottie_Animation_S, LottieRelease> animation(
        lottie->fromData(json.constData(), "", QFile::encodeName(QFileInfo(path).absolutePath()).constData()),
        LottieRelease{lottie});
    if (!animation)
        return false;
    size_t width = 0;
    size_t height = 0;
    lottie->size(animation.get(), &width, &height);
    const size_t frameCount = lottie->totalFrame(animation.get());
    const double frameRate = lottie->frameRate(animation.get());
    // The negated comparison also rejects a NaN rate, and zero or negative rates are rejected as
    // well; the rate later divides 1000 for the timer interval.
    if (width == 0 || height == 0 || frameCount == 0 || !(frameRate > 0))
        return false;

    animation_ = std::move(animation);
    designSize_ = QSize(int(width), int(height));
    frameRate_ = frameRate;
    frameCount_ = frameCount;
    // At 30 fps the interval is round(33.3) = 33 ms. Above 2000 fps it would round to 0, hence the
    // 1 ms floor.
    tick_.setInterval(std::max(1, int(std::lround(1000.0 / frameRate_))));
    // The clock starts with the load and keeps running while hidden, so a view shown again shows
    // the frame its elapsed time gives.
    clock_.start();
    // sizeHint now returns the design size, so layouts must be told to ask again.
    updateGeometry();
    updateTimer();
    return true;
}

QSize LottieView::sizeHint() const
{
    return designSize_.isEmpty() ? QWidget::sizeHint() : designSize_;
}

void LottieView::paintEvent(QPaintEvent*)
{
    if (!animation_)
        return;
    const qreal ratio = devicePixelRatioF();
    // A 100×50 view at ratio 1.5 renders into a 150×75 image.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    const size_t frame = currentFrame();
    if (rendered_.size() != pixels || rendered_.devicePixelRatio() != ratio || frame != renderedFrame_) {
        // The buffer is reallocated only for a new pixel size; a change of ratio alone reuses it.
        if (rendered_.size() != pixels)
            rendered_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        rendered_.fill(Qt::transparent);
        // Drawn keeping the animation's aspect ratio, centred.
        animation_.get_deleter().lottie->render(
            animation_.get(), frame, reinterpret_cast<uint32_t*>(rendered_.bits()), size_t(pixels.width()),
            size_t(pixels.height()), size_t(rendered_.bytesPerLine()));
        // Set after rendering so that drawing at (0,0) maps the image back to logical size: 150×75
        // pixels at 1.5 cover the 100×50 view.
        rendered_.setDevicePixelRatio(ratio);
        renderedFrame_ = frame;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), rendered_);
}

void LottieView::showEvent(QShowEvent*)
{
    updateTimer();
}

void LottieView::hideEvent(QHideEvent*)
{
    updateTimer();
}

size_t LottieView::currentFrame() const
{
    if (frameCount_ == 0)
        return 0;
    // At 25 fps after 2500 ms: 2500 × 25 / 1000 = 62 whole frames, and with 50 frames in the loop
    // this gives frame 12.
    const auto frames = static_cast<unsigned long long>(double(clock_.elapsed()) * frameRate_ / 1000.0);
    return size_t(frames % frameCount_);
}

void LottieView::updateTimer()
{
    // The timer runs only while something is loaded and the view is visible; the clock keeps
    // counting regardless.
    if (animation_ && isVisible())
        tick_.start();
    else
        tick_.stop();
}

} // namespace velantis

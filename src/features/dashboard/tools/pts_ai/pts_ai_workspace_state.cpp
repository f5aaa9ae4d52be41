/*
 * Holds one tool's photo workspace and turns canvas input, file choices and runs into changes of
 * it, most of them through setState so the page shows them. A run goes through process(): it reads
 * the balance, checks it against the tool's price, starts the progress ticks, hands PtsRun a
 * request built from the photo bytes, strokes and prompt, and keeps the result, which is then
 * decoded on a worker thread. Loading a photo or redoing bumps resultGeneration_, so a decode
 * still in flight drops its picture. A press picks a drag mode from what the canvas shows, and
 * later moves feed that mode until release. A slow timer drives the pulse, and it runs only while
 * syncPulse finds a circle to show on a visible canvas.
 */
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"

#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/account/credit_service.h"
#include "core/generation/generation_support.h"
#include "features/dashboard/tools/one_click_run.h"
#include "features/dashboard/tools/one_click_services.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_mask.h"
#include "features/dashboard/tools/pts_ai/pts_picture.h"
#include "features/dashboard/tools/pts_ai/pts_prompt.h"
#include "features/dashboard/tools/pts_ai/pts_run.h"
#include "platform/clock.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

// The lower-case suffixes that both the file dialog's filter and loadFile's suffix check accept.
const QStringList& imageExtensions()
{
    static const QStringList extensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("webp")};
    return extensions;
}

// Shared by both refusals in loadFile: a suffix outside the list and bytes that fail to decode.
QString unreadableText()
{
    return QStringLiteral("Không đọc được ảnh (PNG, JPG, WEBP)");
}

// A pixel of the drop zone's 72-pixel circle.
constexpr double kPulseStep = 1.0 / 72;
// Ten frames a second: the circle moves one or two pixels a frame in this slow breath, so it still looks
// smooth, for a sixth of the wakes of a 60 Hz animation.
constexpr int kPulseTickMs = 100;
// Half a breath: 1200 ms growing and 1200 ms shrinking, so one cycle lasts 2400 ms.
constexpr qint64 kBreathHalfMs = 1200;

// The circles' scale `ms` into the breath: 0.9 up to 1.1 and back, eased at both ends.
double breathAt(qint64 ms)
{
    static const QEasingCurve easing(QEasingCurve::InOutCubic);
    // The position in the cycle. For example, ms 3000 gives 600.
    const qint64 within = ms % (2 * kBreathHalfMs);
    // The fraction through the current half. Both 600 and 1800 give 0.5.
    const double half = double(within % kBreathHalfMs) / kBreathHalfMs;
    // The first half runs the curve forwards and the second half runs it backwards. At 1800 the
    // progress is 1 - 0.5, which InOutCubic maps to 0.5, so the scale passes 1.0 on its way down.
    const double grown = easing.valueForProgress(within < kBreathHalfMs ? half : 1 - half);
    // Maps the eased 0..1 onto 0.9..1.1.
    return 0.9 + 0.2 * grown;
}

} // namespace

PtsAiWorkspaceState::PtsAiWorkspaceState(Host& host, const PtsTool& tool, OneClickServices services,
                                         QObject* parent)
    : ScreenState(parent), host_(host), tool_(tool),
      services_(std::make_unique<const OneClickServices>(std::move(services)))
{
    // Controls start from the tool's initial values. The services are moved into a heap copy owned
    // by this state.
    ctrl = PtsPrompt::initialControls(tool_);
    // A change in the credit configuration shows every field again, so the credit line and the
    // button state are read afresh.
    connect(&CreditService::instance(), &CreditService::configChanges, this, [this] { sync(); });
    // The drop zone's and the progress card's circles breathe while one of them can be seen.
    pulseTimer_ = new QTimer(this);
    // The timer is only set up here. syncPulse starts it and stops it.
    pulseTimer_->setInterval(kPulseTickMs);
    connect(pulseTimer_, &QTimer::timeout, this, [this] {
        // Drawn again once the circle has grown or shrunk by about a pixel.
        const double next = breathAt(pulseBeforeMs_ + pulseClock_.elapsed());
        // With kPulseStep = 1/72, a scale change below about 0.0139 moves the 72-pixel circle by
        // less than a pixel, so that tick repaints nothing.
        if (std::abs(next - pulse) < kPulseStep)
            return;
        pulse = next;
        host_.pulseChanged();
    });
}

// Defined here, where OneClickServices is complete, so the unique_ptr can delete it.
PtsAiWorkspaceState::~PtsAiWorkspaceState() = default;

void PtsAiWorkspaceState::sync()
{
    host_.showState();
    // A full refresh may follow a change of the photo or of processing, so it also rechecks which
    // circle, if any, should pulse.
    syncPulse();
}

void PtsAiWorkspaceState::syncPulse()
{
    // canvasSeen stops the timer while the page is hidden or minimised.
    const bool wanted = (showsDropZone() || processing) && host_.canvasSeen();
    if (wanted && !pulseTimer_->isActive()) {
        // pulseClock_ counts from zero at each start. The time before the pause stays in
        // pulseBeforeMs_, so the breath continues in phase.
        pulseClock_.start();
        pulseTimer_->start();
    } else if (!wanted && pulseTimer_->isActive()) {
        // Resumed where it paused, so the circle does not jump.
        pulseBeforeMs_ += pulseClock_.elapsed();
        pulseTimer_->stop();
    }
}

bool PtsAiWorkspaceState::pulseRunning() const
{
    return pulseTimer_->isActive();
}

QString PtsAiWorkspaceState::description() const
{
    return description_;
}

void PtsAiWorkspaceState::setDescription(const QString& text)
{
    // Equal text skips setState, so an unchanged edit causes no full re-show.
    if (description_ == text)
        return;
    setState([&] { description_ = text; });
}

QString PtsAiWorkspaceState::buildPrompt() const
{
    return PtsPrompt::build(tool_.id, ctrl, description_);
}

QString PtsAiWorkspaceState::creditInfo() const
{
    // A missing price function counts as free. Any cost below 1 returns an empty string, which
    // hides the credit line.
    const qint64 cost = services_->ptsPrice ? services_->ptsPrice(tool_.id) : 0;
    if (cost < 1)
        return {};
    return QStringLiteral("Tiêu %1 xu mỗi lần xử lý").arg(cost);
}

bool PtsAiWorkspaceState::canProcess(const PtsTool& tool, bool processing, bool hasPhoto,
                                     const QString& description)
{
    // Whitespace-only text counts as no description. Being static, it needs only the values passed
    // in.
    return !processing && (!tool.needsImage || hasPhoto) &&
           (!tool.needsPrompt || !description.trimmed().isEmpty());
}

bool PtsAiWorkspaceState::canProcess() const
{
    // Also false while process() waits for the balance, so the button cannot start a second run
    // then.
    return !readingBalance && canProcess(tool_, processing, inputBytes.has_value(), description_);
}

bool PtsAiWorkspaceState::showsDropZone() const
{
    return tool_.needsImage && !inputBytes;
}

bool PtsAiWorkspaceState::showsBrush() const
{
    return tool_.isBrushTool() && inputBytes && !resultBytes;
}

bool PtsAiWorkspaceState::showsCompare() const
{
    return compareMode && resultBytes && inputBytes;
}

void PtsAiWorkspaceState::snack(const QString& text)
{
    host_.showSnack(text);
}

QCoro::Task<void> PtsAiWorkspaceState::process()
{
    // A second call during the balance read or the run does nothing.
    if (processing || readingBalance)
        co_return;
    if (tool_.needsImage && !inputBytes) {
        snack(QStringLiteral("Vui lòng tải ảnh lên trước"));
        co_return;
    }
    if (tool_.needsPrompt && description_.trimmed().isEmpty()) {
        snack(QStringLiteral("Vui lòng nhập mô tả"));
        co_return;
    }

    // The state can be deleted while a co_await is pending. self becomes null then, and each
    // resume checks it before touching any field.
    const QPointer<PtsAiWorkspaceState> self(this);
    // The uid is taken before the first await and travels in the request.
    const QString uid = services_->uid();
    setState([&] { readingBalance = true; });
    std::optional<int> balance;
    try {
        // If this throws, balance stays empty and the connection message below follows.
        balance = co_await services_->getCredits();
    } catch (...) {
        GenerationSupport::debug(QStringLiteral("PtsAi: balance read failed: ") +
                                 describeFailure(std::current_exception()));
    }
    // If the state is gone, return without clearing readingBalance on a deleted object.
    if (!self)
        co_return;
    setState([&] { readingBalance = false; });
    if (!balance) {
        snack(QStringLiteral("Mất kết nối mạng - kiểm tra internet"));
        co_return;
    }
    const qint64 price = services_->ptsPrice(tool_.id);
    // With a balance of 3 and a price of 5, the run stops here with the shortage text, before
    // anything starts.
    if (*balance < price) {
        snack(OneClickRun::shortBalanceText(price));
        co_return;
    }

    setState([&] {
        processing = true;
        progress.start();
    });
    // Ticks compute elapsed periods from this start time instead of counting calls, so a late tick
    // does not slow the bar.
    const qint64 startMs = Clock::instance().nowMs();
    progressTimer = Clock::instance().every(PtsProgress::kTick, this, [this, startMs] { tick(startMs); });

    // The request starts with no photo and no strokes. Only image tools add the bytes as read, and
    // only brush tools add the strokes.
    PtsRun::Request request{tool_.id, tool_.name, std::nullopt, {}, buildPrompt(), uid};
    if (tool_.needsImage) {
        request.photo = inputBytes;
        if (tool_.isBrushTool())
            request.strokes = strokes;
    }
    const PtsRun::Outcome outcome = co_await PtsRun::execute(*services_, std::move(request));
    if (!self)
        co_return;
    // Dropping the timer ends the ticks for both outcomes, before the fields change.
    progressTimer.reset();
    if (outcome.result) {
        setState([&] {
            resultBytes = outcome.result;
            // The old decoded picture is cleared until decodeResult fills the new one in. On
            // success the compare view opens at the middle.
            resultImage = QImage();
            progress.value = 1;
            processing = false;
            compareMode = true;
            compareSplit = 0.5;
        });
        // Not awaited, so the outcome message below shows while decoding still runs.
        decodeResult(*outcome.result);
    } else {
        setState([&] {
            processing = false;
            progress.value = 0;
        });
    }
    // A message from the run is shown after success and after failure alike.
    if (!outcome.message.isEmpty())
        snack(outcome.message);
}

void PtsAiWorkspaceState::tick(qint64 startMs)
{
    progress.tick(PtsProgress::periodsBetween(startMs, Clock::instance().nowMs()));
    host_.progressTicked();
}

QCoro::Task<void> PtsAiWorkspaceState::decodeResult(QByteArray bytes)
{
    // Each decode takes a fresh number. A newer decode, a new photo or redo bumps the counter, and
    // this picture is then discarded.
    const int generation = ++resultGeneration_;
    const QPointer<PtsAiWorkspaceState> self(this);
    PtsPicture picture;
    // picture and bytes live in the coroutine frame, so the worker can take them by reference
    // while this waits.
    co_await WorkerThread::run([&picture, &bytes] { picture = PtsPicture::decode(bytes); });
    if (!self || generation != resultGeneration_)
        co_return;
    setState([&] {
        resultImage = picture.image;
        resultSize = picture.size;
    });
}

QCoro::Task<void> PtsAiWorkspaceState::pickImage()
{
    if (processing)
        co_return;
    const std::optional<std::optional<QString>> path = co_await whileShown(
        host_.chooseFile(QStringLiteral("Chọn ảnh"), QStringLiteral("Ảnh"), imageExtensions()));
    // Both an outer empty and an inner empty (a cancelled dialog) end here without a message.
    if (!path || !*path)
        co_return;
    co_await loadFile(**path);
}

QCoro::Task<void> PtsAiWorkspaceState::loadFile(QString path)
{
    // Drops and the picker can both reach this, so a run also refuses a new photo.
    if (processing)
        co_return;
    const QFileInfo info(path);
    // The check ignores case: "photo.JPG" passes.
    if (!imageExtensions().contains(info.suffix().toLower())) {
        snack(unreadableText());
        co_return;
    }
    // A quick check on the size the file reports, against 20 × 1024 × 1024 = 20,971,520 bytes,
    // before anything is read.
    if (info.size() > kLargestPhoto) {
        snack(QStringLiteral("Ảnh quá lớn (tối đa 20MB)"));
        co_return;
    }
    const QPointer<PtsAiWorkspaceState> self(this);
    QByteArray bytes;
    PtsPicture picture;
    // Opening, reading and decoding all happen off the UI thread.
    co_await WorkerThread::run([&] {
        QFile file(path);
        // The size is checked again on the bytes read: the file may have grown since.
        if (!file.open(QIODevice::ReadOnly))
            return;
        // Reading one byte past the limit separates a file that is exactly 20,971,520 bytes from a
        // larger one without reading all of it. A 30 MB file yields 20,971,521 bytes and is
        // refused.
        bytes = file.read(kLargestPhoto + 1);
        if (bytes.size() <= kLargestPhoto)
            picture = PtsPicture::decode(bytes);
    });
    if (!self)
        co_return;
    // A file that failed to open leaves bytes empty. That passes this check and ends at the decode
    // check below.
    if (bytes.size() > kLargestPhoto) {
        snack(QStringLiteral("Ảnh quá lớn (tối đa 20MB)"));
        co_return;
    }
    if (picture.image.isNull()) {
        snack(unreadableText());
        co_return;
    }
    // Bumped so that any result still decoding for the old photo is thrown away.
    ++resultGeneration_;
    setState([&] {
        inputBytes = std::move(bytes);
        photoImage = picture.image;
        photoSize = picture.size;
        resultBytes.reset();
        resultImage = QImage();
        strokes.clear();
        currentStroke.reset();
        compareMode = false;
        zoom = 1;
        pan = QPointF();
    });
}

void PtsAiWorkspaceState::redo()
{
    // Bumped so that a result decode still in flight cannot bring back the picture being cleared.
    ++resultGeneration_;
    setState([&] {
        resultBytes.reset();
        resultImage = QImage();
        compareMode = false;
        strokes.clear();
        currentStroke.reset();
    });
}

QCoro::Task<void> PtsAiWorkspaceState::download()
{
    // Before any result there is nothing to save.
    if (!resultBytes)
        co_return;
    const QPointer<PtsAiWorkspaceState> self(this);
    QString failure;
    try {
        co_await services_->saveToGallery(*resultBytes, QStringLiteral("pts_") + tool_.id);
    } catch (...) {
        failure = QStringLiteral("Lỗi: ") + describeFailure(std::current_exception());
    }
    // A failure is reported only if the state still exists.
    if (self && !failure.isEmpty())
        snack(failure);
}

void PtsAiWorkspaceState::toggleCompare()
{
    setState([&] { compareMode = !compareMode; });
}

void PtsAiWorkspaceState::setControl(const QString& key, const QVariant& value)
{
    // insert replaces any value already held under the key.
    setState([&] { ctrl.insert(key, value); });
}

void PtsAiWorkspaceState::setBrushSize(double size)
{
    // For example, 200 becomes 120 and 2 becomes 5.
    setState([&] { brushSize = std::clamp(size, kMinBrush, kMaxBrush); });
}

void PtsAiWorkspaceState::setEraseMode(bool erase)
{
    setState([&] { eraseMode = erase; });
}

void PtsAiWorkspaceState::clearStrokes()
{
    // Only finished strokes go. A stroke in progress stays.
    setState([&] { strokes.clear(); });
}

void PtsAiWorkspaceState::beginStroke(const QPointF& imagePoint)
{
    // The brush size is in content units, so it is turned into photo pixels. If the factor is 2, a
    // brush of 30 draws 60 pixels wide, and the stroke keeps its look at any zoom.
    const double scale = geometry().imageUnitsPerContentUnit();
    // The width and erase mode are fixed here, even if either changes before the stroke ends.
    currentStroke = Stroke{{imagePoint}, brushSize * scale, eraseMode};
    // There is no setState here. Only the area around the new tip is repainted.
    host_.strokeTipMoved();
}

void PtsAiWorkspaceState::extendStroke(const QPointF& imagePoint)
{
    // A move with no begun stroke is ignored.
    if (!currentStroke)
        return;
    currentStroke->points.append(imagePoint);
    host_.strokeTipMoved();
}

void PtsAiWorkspaceState::endStroke()
{
    if (!currentStroke)
        return;
    // The stroke is moved into the list and the slot is emptied, ready for the next begin.
    strokes.append(std::move(*currentStroke));
    currentStroke.reset();
    // The first finished stroke brings "Xóa tất cả"; nothing else around the canvas changes.
    host_.strokeFinished();
}

void PtsAiWorkspaceState::pinch(double scaleSinceStart, const QPointF& focalMove)
{
    setState([&] {
        // Each update multiplies the current zoom by the factor since the gesture began, so it
        // compounds. From zoom 1, factors of 1.1 then 1.21 give 1.1 then 1.331, within 0.3..5.
        zoom = std::clamp(zoom * scaleSinceStart, kMinZoom, kMaxZoom);
        pan += focalMove;
    });
}

void PtsAiWorkspaceState::panBy(const QPointF& move)
{
    setState([&] { pan += move; });
}

void PtsAiWorkspaceState::moveDivider(double fraction)
{
    // The old split goes to the host so it can repaint both the old and the new strip. There is no
    // setState and no full re-show.
    const double previous = compareSplit;
    // The 0.02..0.98 clamp keeps the divider off the very edges.
    compareSplit = std::clamp(compareSplit + fraction, 0.02, 0.98);
    host_.dividerMoved(previous);
}

PtsCanvasGeometry PtsAiWorkspaceState::geometryOf(const QSizeF& areaSize) const
{
    return {areaSize, zoom, pan, QSizeF(photoSize)};
}

void PtsAiWorkspaceState::press(const QPointF& point)
{
    if (processing)
        return;
    // Every press resets the point that move() measures steps from.
    last_ = point;
    if (showsDropZone()) {
        // A press outside the drop zone starts no drag.
        if (geometry().dropZoneRect().contains(point))
            pickImage();
        return;
    }
    if (showsBrush()) {
        drag_ = Drag::Drawing;
        beginStroke(geometry().imagePointAt(point));
    } else {
        drag_ = showsCompare() ? Drag::Divider : Drag::Panning;
    }
}

void PtsAiWorkspaceState::move(const QPointF& point)
{
    const QPointF step = point - last_;
    last_ = point;
    switch (drag_) {
    case Drag::Drawing:
        extendStroke(geometry().imagePointAt(point));
        break;
    case Drag::Divider:
        // Turns a pixel step into a fraction of the area width, undoing the zoom. At zoom 2 on an
        // 800-wide area, a 40-pixel step gives 40 / 2 / 800 = 0.025.
        moveDivider(step.x() / zoom / area.width());
        break;
    case Drag::Panning:
        panBy(step);
        break;
    case Drag::None:
        break;
    }
}

void PtsAiWorkspaceState::release()
{
    // Only a drawing drag has a stroke to finish. Panning and divider drags just end.
    if (drag_ == Drag::Drawing)
        endStroke();
    drag_ = Drag::None;
}

} // namespace velantis

/*
 * Keeps cards as device-pixel pictures so that a frame copies them instead of drawing them again.
 * placementOf fixes where a canvas rectangle lands in whole device pixels plus a fraction in
 * 1/kSubpixels; pictureFor, beginOn and drawPlaced make a picture for that placement, draw into it
 * and copy it out. paintCardImage compares what a card was drawn from with its node and look now,
 * and redraws its CardImage only when something differs, starting where it can from a blank that
 * blankFor shares between cards of the same look. preparePicture starts reading a card's output
 * bytes into a picture, and fetchPicture stores the result only while the painter and look live
 * and no newer read was asked for. dropOldBlanks trims blanks by age, count and pixels.
 */
#include "features/dashboard/tools/workflow/wf_canvas_painter.h"

#include <QPainter>

#include <cmath>

#include "core/workflow/wf_media_kind.h"
#include "core/workflow/wf_node.h"
#include "features/dashboard/tools/workflow/wf_canvas_controller.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter_parts.h"
#include "features/dashboard/tools/workflow/wf_card_picture.h"
#include "features/dashboard/tools/workflow/wf_card_text.h"

namespace velantis {

using namespace WfCanvasPaint;

namespace WfCanvasPaint {

Placement placementOf(const QPainter& painter, const QRectF& outer)
{
    Placement placed;
    // Without a device, a ratio of 1 is used.
    placed.ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform toPixels =
        painter.combinedTransform() * QTransform::fromScale(placed.ratio, placed.ratio);
    const QPointF corner = toPixels.map(outer.topLeft());
    // The corner split into a whole pixel and a remainder in 1/kSubpixels: an x of 10.3 gives
    // origin 10 and subpixel round(0.3 * 64) = 19.
    placed.origin = QPoint(int(std::floor(corner.x())), int(std::floor(corner.y())));
    placed.subpixel = QPoint(int(std::lround((corner.x() - placed.origin.x()) * kSubpixels)),
                             int(std::lround((corner.y() - placed.origin.y()) * kSubpixels)));
    // A remainder of 63.5/64 or more rounds to 64; it is carried into the whole pixel so the
    // subpixel stays within 0 to 63 and equal positions compare equal.
    if (placed.subpixel.x() == kSubpixels) {
        placed.origin.rx() += 1;
        placed.subpixel.setX(0);
    }
    if (placed.subpixel.y() == kSubpixels) {
        placed.origin.ry() += 1;
        placed.subpixel.setY(0);
    }
    // The horizontal scale factor of the mapping is used for both axes.
    placed.scale = toPixels.m11();
    // One extra pixel holds the subpixel shift: a 100-unit width at scale 2 gives 201 pixels.
    placed.size = QSize(int(std::ceil(outer.width() * placed.scale)) + 1,
                        int(std::ceil(outer.height() * placed.scale)) + 1);
    return placed;
}

QImage pictureFor(const Placement& placed)
{
    QImage picture(placed.size, QImage::Format_ARGB32_Premultiplied);
    // With the device's ratio set, drawing the picture at logical coordinates maps each picture
    // pixel onto one device pixel.
    picture.setDevicePixelRatio(placed.ratio);
    picture.fill(Qt::transparent);
    return picture;
}

void beginOn(QPainter& into, QImage& picture, const Placement& placed, const QRectF& outer)
{
    into.begin(&picture);
    into.setRenderHint(QPainter::Antialiasing, true);
    into.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Logical units per canvas unit, since the picture's own ratio multiplies painting by
    // placed.ratio again.
    const double zoom = placed.scale / placed.ratio;
    // Maps outer's top left to the subpixel fraction inside the picture, so that the picture drawn
    // at the whole pixel `origin` shows everything where it would fall on the device.
    into.setTransform(QTransform(
        zoom, 0, 0, zoom, double(placed.subpixel.x()) / kSubpixels / placed.ratio - zoom * outer.left(),
        double(placed.subpixel.y()) / kSubpixels / placed.ratio - zoom * outer.top()));
}

void drawPlaced(QPainter& painter, const Placement& placed, const QImage& picture)
{
    painter.save();
    // Without the canvas transform, origin divided by the ratio addresses the whole device pixel
    // directly.
    painter.resetTransform();
    painter.drawImage(QPointF(placed.origin) / placed.ratio, picture);
    painter.restore();
}

} // namespace WfCanvasPaint

void WfCanvasPainter::dropOldBlanks()
{
    // Kept for a while after their last frame (a card drawn again alone, when its picture comes, finds
    // its blank), fewer when they grow large (many looks, a zoom far in).
    const bool over = blankPixels_ > kMaxBlankPixels || blanks_.size() > 256;
    for (auto it = blanks_.begin(); it != blanks_.end();) {
        const Blank& blank = it->second;
        // A blank survives while shown within the last kBlankFrames frames, and when over the
        // limits only if shown in this frame.
        if (blank.shownIn + kBlankFrames >= frameCount_ && (!over || blank.shownIn == frameCount_)) {
            ++it;
            continue;
        }
        // Keeps blankPixels_ equal to the pixels of the blanks still held.
        blankPixels_ -= qint64(blank.image.width()) * blank.image.height();
        it = blanks_.erase(it);
    }
}

WfCanvasPainter::CardLook& WfCanvasPainter::lookOf(const WfNode& node)
{
    auto found = looks_.find(node.uid);
    if (found == looks_.end())
        found = looks_.insert(node.uid, std::make_shared<CardLook>());
    return **found;
}

void WfCanvasPainter::preparePicture(const WfNode& node, CardLook& look, const QRectF& box)
{
    if (WfCanvasController::isNote(node))
        return;
    const bool upload = node.isUploadNode();
    std::optional<QByteArray> wanted;
    // Only image data gets a picture: non-image bytes never do, and bytes of a video node only on
    // an upload node.
    if (node.outputBytes && !WfMediaKind::isNonImageData(*node.outputBytes) &&
        (upload || !WfMediaKind::isVideoNode(node)))
        wanted = node.outputBytes;
    // This runs on each paint, so unchanged bytes return at the cost of a pointer comparison.
    if (sameBytes(look.bytes, wanted))
        return;
    look.bytes = wanted;
    look.picture = QImage();
    look.pictureFailed = false;
    look.pictureLoading = bool(wanted);
    // Raising the generation makes any read still running for earlier bytes drop its result.
    ++look.generation;
    if (!wanted)
        return;
    const QSizeF shown = upload ? previewRect(box).size() : thumbRect(node, box).size();
    // Hold a weak reference only: a card removed or a painter gone before the picture comes drops it.
    auto found = looks_.find(node.uid);
    // Asks for kPictureScale times the shown size: a 36 by 36 thumb asks for 72 by 72.
    fetchPicture(self_, *found, node.uid, look.generation, *wanted, (shown * kPictureScale).toSize());
}

QCoro::Task<void> WfCanvasPainter::fetchPicture(std::weak_ptr<WfCanvasPainter*> self,
                                                std::weak_ptr<CardLook> look, QString uid, quint64 generation,
                                                QByteArray bytes, QSize pixels)
{
    const QImage picture = co_await WfCardPicture::coverOnWorker(std::move(bytes), pixels, 8 * kPictureScale);
    const auto painter = self.lock();
    const auto kept = look.lock();
    // The picture is dropped if the painter is gone, the look was removed, or its bytes were
    // replaced since the read was asked for.
    if (!painter || !kept || kept->generation != generation)
        co_return;
    kept->picture = picture;
    // A null picture marks the read as failed, so the card stops waiting for it.
    kept->pictureFailed = picture.isNull();
    kept->pictureLoading = false;
    // Tells the owner which card to repaint now that its picture is there.
    if ((*painter)->pictureReady_)
        (*painter)->pictureReady_(uid);
}

void WfCanvasPainter::paintCardImage(QPainter& painter, const WfNode& node, const QRectF& box,
                                     bool highlighted, bool source)
{
    // The card with all that sticks out of it.
    const QRectF outer = box.adjusted(-kCardReach, -kCardReach, kCardReach, kCardReach);
    const Placement placed = placementOf(painter, outer);
    const QString subtitle = WfCardText::subtitle(node);
    auto found = images_.find(node.uid);
    if (found == images_.end())
        found = images_.insert(node.uid, std::make_shared<CardImage>());
    CardImage& card = **found;
    CardLook& look = lookOf(node);
    preparePicture(node, look, box);
    // The picture's cache key changes with each new picture, so a finished read makes the card
    // stale.
    const qint64 picture = look.picture.isNull() ? 0 : look.picture.cacheKey();
    const bool stale = card.image.isNull() || card.scale != placed.scale ||
                       card.subpixel != placed.subpixel || card.highlighted != highlighted ||
                       card.source != source || card.running != node.running || card.done != node.done ||
                       card.error != node.error || card.config != node.config ||
                       !sameBytes(card.bytes, node.outputBytes) || card.picture != picture ||
                       card.pictureFailed != look.pictureFailed || card.filePath != node.filePath ||
                       card.subtitle != subtitle;
    // A frame that shows many cards for the first time (a workflow opened) pictures only a few of
    // them (by their pixels) and draws the rest straight: making a picture costs several times drawing
    // the card, and twenty at once held the window over 16 ms. The rest are pictured in later frames.
    if (stale && card.image.isNull() && newCardPixels_ >= kNewCardPixelsPerFrame) {
        // Marked as shown so it counts as on screen for this frame.
        card.shownIn = frameCount_;
        painter.save();
        if (const QImage* blank = blankFor(painter, node, look, box, highlighted, source)) {
            drawPlaced(painter, placed, *blank);
            paintCardRest(painter, node, box, source);
        } else {
            paintCardContent(painter, node, box, highlighted, source);
        }
        painter.restore();
        return;
    }
    if (stale) {
        // Only first pictures count toward the frame's budget; redrawing an existing picture is
        // not limited.
        if (card.image.isNull())
            newCardPixels_ += qint64(placed.size.width()) * placed.size.height();
        card.scale = placed.scale;
        card.subpixel = placed.subpixel;
        card.highlighted = highlighted;
        card.source = source;
        card.running = node.running;
        card.done = node.done;
        card.error = node.error;
        card.config = node.config;
        card.bytes = node.outputBytes;
        card.picture = picture;
        card.pictureFailed = look.pictureFailed;
        card.filePath = node.filePath;
        card.subtitle = subtitle;
        // Drawn over a copy of the card's blank where other cards share it: the same pixels as drawing
        // the frame anew (both begin from a clear picture at the same placement).
        const QImage* blank = blankFor(painter, node, look, box, highlighted, source);
        if (blank) {
            // A copy, so the shared blank stays as it is for the other cards.
            card.image = blank->copy();
            card.image.setDevicePixelRatio(placed.ratio);
        } else {
            card.image = pictureFor(placed);
        }
        QPainter into;
        beginOn(into, card.image, placed, outer);
        // The words too: a frame then copies each card whole, as a graphics view's cached item is.
        if (blank)
            paintCardRest(into, node, box, source);
        else
            paintCardContent(into, node, box, highlighted, source);
        into.end();
    }
    card.shownIn = frameCount_;
    drawPlaced(painter, placed, card.image);
}

const QImage* WfCanvasPainter::blankFor(const QPainter& painter, const WfNode& node, const CardLook& look,
                                        const QRectF& box, bool highlighted, bool source)
{
    const QRectF outer = box.adjusted(-kCardReach, -kCardReach, kCardReach, kCardReach);
    const Placement placed = placementOf(painter, outer);
    const double fill = thumbFillOf(node, look);
    // One bit each for running, highlighted or source (one shared bit), done, error, note and
    // detail, so highlighted and source cards share blanks.
    const int flags = int(node.running) | int(highlighted || source) << 1 | int(node.done) << 2 |
                      int(node.error) << 3 | int(WfCanvasController::isNote(node)) << 4 | int(detail_) << 5;
    // The key holds what the blank's pixels depend on: placement, box size, blueprint colour,
    // picture fill and its offset from the top (0 when there is no fill), and the flags.
    const BlankKey key{placed.scale,
                       placed.subpixel.x(),
                       placed.subpixel.y(),
                       placed.ratio,
                       box.width(),
                       box.height(),
                       node.blueprint.color.rgba(),
                       fill,
                       fill > 0 ? thumbRect(node, box).top() - box.top() : 0.0,
                       flags};
    // operator[] makes an empty entry on the first lookup of a key.
    Blank& blank = blanks_[key];
    blank.shownIn = frameCount_;
    // The first card of a look is drawn as before: a look no other card shares costs no more.
    if (blank.image.isNull() && !blank.asked) {
        blank.asked = true;
        return nullptr;
    }
    if (blank.image.isNull()) {
        blank.image = pictureFor(placed);
        QPainter into;
        beginOn(into, blank.image, placed, outer);
        paintBlank(into, node, box, highlighted, source, fill);
        into.end();
        // Counted so that dropOldBlanks can weigh the blanks held against kMaxBlankPixels.
        blankPixels_ += qint64(placed.size.width()) * placed.size.height();
    }
    return &blank.image;
}

} // namespace velantis

/*
 * Draws the workspace state and turns the widget's mouse, drag-and-drop and pinch events into
 * calls on it. The background is cached: refreshScene rebuilds scene_ only when sceneKey's size,
 * ratio, zoom, pan, content, picture keys or drop-zone hover change, and in the compare view it
 * also keeps the photo side in photoSide_. Each paint copies the exposed part of these layers and
 * draws the moving parts over them: pulse circles, divider marks, the live stroke and the progress
 * card. Finished strokes live in strokeLayer_, which is synced to the state and drawn through a
 * View mapping photo pixels onto the widget. The update helpers repaint only the rectangle a
 * change touched. Show, hide and the window's exposure and state events call syncPulse.
 */
#include "features/dashboard/tools/pts_ai/pts_canvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstring>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_mask.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {

// The progress card's size. progressCard and progressCircle centre it in the widget.
constexpr qreal kCardWidth = 300;
constexpr qreal kCardHeight = 210;
// Half the width the divider's handle and its shadow cover, in content units.
constexpr qreal kDividerReach = 16 + 6;
// The breathing circles' largest scale.
constexpr qreal kPulseLargest = 1.1;

// Which picture the scene holds. sceneKey chooses among these in order: compare, result, photo.
enum Content { kNothing, kCompare, kResult, kPhoto };

QLinearGradient toolGradient(const PtsTool& tool, const QRectF& box)
{
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor(tool.gradientFirst));
    gradient.setColorAt(1, QColor(tool.gradientSecond));
    return gradient;
}

QFont textFont(int size, int weight)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

PtsCanvas::PtsCanvas(PtsAiWorkspaceState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("ptsCanvas"));
    setAcceptDrops(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // With tracking off, move events arrive only while a button is held.
    setMouseTracking(false);
    setMinimumSize(320, 240);
    // Any change in the stroke layer repaints the whole widget.
    connect(&strokeLayer_, &PtsStrokeLayer::changed, this, qOverload<>(&QWidget::update));
}

PtsCanvasGeometry PtsCanvas::geometry() const
{
    // Uses the widget's own size rather than state_.area, so it holds even before resizeEvent has
    // stored the area.
    return state_.geometryOf(QSizeF(size()));
}

QPointF PtsCanvas::toContent(const QPointF& point) const
{
    return geometry().toContent(point);
}

QPointF PtsCanvas::toWidget(const QPointF& content) const
{
    return geometry().toArea(content);
}

QRectF PtsCanvas::photoRect() const
{
    return geometry().photoRect();
}

QPointF PtsCanvas::imagePointAt(const QPointF& point) const
{
    return geometry().imagePointAt(point);
}

double PtsCanvas::imageUnitsPerContentUnit() const
{
    return geometry().imageUnitsPerContentUnit();
}

QRectF PtsCanvas::dropZoneRect() const
{
    return geometry().dropZoneRect();
}

double PtsCanvas::dividerX() const
{
    return geometry().dividerX(state_.compareSplit);
}

QRectF PtsCanvas::dropCircle() const
{
    const QRectF box = dropZoneRect();
    // An 80-pixel square centred at top + 88, where paintEvent draws the circle. It covers the
    // 72-pixel circle at its 1.1 peak, which is 79.2 pixels.
    return {box.center().x() - 40, box.top() + 52 - 4, 80, 80};
}

QRectF PtsCanvas::progressCard() const
{
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - kCardWidth / 2, centre.y() - kCardHeight / 2, kCardWidth, kCardHeight};
}

QRectF PtsCanvas::progressCircle() const
{
    const QPointF centre = QRectF(rect()).center();
    // Its centre sits 60 below the card's top, where paintProgress draws the 64-pixel circle. At
    // 1.1 that circle is 70.4 pixels, inside this 72-pixel square.
    return {centre.x() - 36, centre.y() - kCardHeight / 2 + 28 - 4, 72, 72};
}

void PtsCanvas::updatePulse()
{
    // The same order as paintEvent: during a run the progress circle is the one that pulses.
    if (state_.processing)
        update(progressCircle().toAlignedRect());
    else if (state_.showsDropZone())
        update(dropCircle().toAlignedRect());
}

void PtsCanvas::updateStrokeTip()
{
    if (!state_.currentStroke)
        return;
    const QList<QPointF>& points = state_.currentStroke->points;
    const QPointF tip = strokePoint(points.last());
    // For the first point, the segment shrinks to the tip itself.
    const QPointF before = points.size() > 1 ? strokePoint(points.at(points.size() - 2)) : tip;
    // Half the drawn width plus 3 pixels of margin for the antialiased edge.
    const qreal reach = strokeWidth(*state_.currentStroke) / 2 + 3;
    update(QRectF(tip, before).normalized().adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

void PtsCanvas::updateLastStroke()
{
    // With no finished stroke to bound, the whole widget is repainted.
    if (state_.strokes.isEmpty()) {
        update();
        return;
    }
    const Stroke& stroke = state_.strokes.last();
    QRectF bounds(strokePoint(stroke.points.first()), QSizeF());
    // QRectF's union ignores empty rectangles, so each point joins as a tiny rectangle. A
    // one-point stroke still gets its bounds this way.
    for (const QPointF& point : stroke.points)
        bounds |= QRectF(strokePoint(point), QSizeF(0.01, 0.01));
    const qreal reach = strokeWidth(stroke) / 2 + 3;
    update(bounds.adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

void PtsCanvas::updateDivider(double previousSplit)
{
    const double before = geometry().dividerX(previousSplit);
    const double now = dividerX();
    // The divider is drawn zoomed, so its reach grows with the zoom. At zoom 1 the reach is 22 + 3
    // = 25.
    const double reach = kDividerReach * state_.zoom + 3;
    // Covers both the old and the new position. Before 300 and now 310 at zoom 1 gives x 275 and
    // width 60.
    update(QRectF(std::min(before, now) - reach, 0, std::abs(now - before) + 2 * reach, height())
               .toAlignedRect());
}

void PtsCanvas::updateProgressCard()
{
    // The card with its shadow, which reaches 12 to the sides and 20 below.
    update(progressCard().adjusted(-14, -14, 14, 22).toAlignedRect());
}

bool PtsCanvas::isSeen() const
{
    if (!isVisible())
        return false;
    const QWindow* handle = window()->windowHandle();
    // An unexposed or minimised window counts as not seen, even while the widget itself is
    // visible.
    return handle && handle->isExposed() && !(handle->windowStates() & Qt::WindowMinimized);
}

void PtsCanvas::paintChecker(QPainter& painter, const QSize& size)
{
    // The squares alternate by the parity of column plus row, starting at the corner.
    for (int row = 0; row * kCheckerSquare < size.height(); ++row)
        for (int column = 0; column * kCheckerSquare < size.width(); ++column)
            painter.fillRect(
                QRect(column * kCheckerSquare, row * kCheckerSquare, kCheckerSquare, kCheckerSquare),
                QColor((column + row) % 2 == 0 ? 0xFFE8E8E8 : 0xFFF5F5F5));
}

PtsCanvas::SceneKey PtsCanvas::sceneKey() const
{
    SceneKey key;
    key.size = size();
    key.ratio = devicePixelRatioF();
    key.zoom = state_.zoom;
    key.pan = state_.pan;
    if (state_.showsCompare())
        key.content = kCompare;
    else if (state_.resultBytes)
        key.content = kResult;
    else if (state_.inputBytes)
        key.content = kPhoto;
    // The keys of pictures that are not shown stay out of the key, so changes to them do not
    // rebuild the scene.
    if (key.content == kCompare || key.content == kPhoto) {
        key.photo = state_.photoImage.cacheKey();
        key.photoSize = state_.photoSize;
    }
    if (key.content == kCompare || key.content == kResult) {
        key.result = state_.resultImage.cacheKey();
        key.resultSize = state_.resultSize;
    }
    // The drop-zone frame is baked into the scene, so its hover state has to be part of the key.
    key.dropZone = state_.showsDropZone();
    key.dropHovered = key.dropZone && dropHovered_;
    return key;
}

void PtsCanvas::refreshScene()
{
    const SceneKey key = sceneKey();
    // The stroke layer is synced on every refresh, even when the cached scene stays as it is.
    if (state_.showsBrush())
        strokeLayer_.sync(state_.strokes, strokeView());
    else
        strokeLayer_.clear();
    if (key == sceneKey_ && !scene_.isNull())
        return;
    sceneKey_ = key;
    // A null photoSide_ is what tells paintEvent to copy a single layer.
    if (key.content != kCompare)
        photoSide_ = QImage();
    switch (Content(key.content)) {
    case kCompare:
        makeLayer(scene_, state_.resultImage, state_.resultSize);
        makeLayer(photoSide_, state_.photoImage, state_.photoSize);
        break;
    case kResult:
        makeLayer(scene_, state_.resultImage, state_.resultSize);
        break;
    case kPhoto:
        makeLayer(scene_, state_.photoImage, state_.photoSize);
        break;
    case kNothing:
        makeLayer(scene_, QImage(), QSize());
        break;
    }
    if (key.dropZone) {
        QPainter painter(&scene_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        paintDropZoneFrame(painter);
    }
}

void PtsCanvas::makeLayer(QImage& layer, const QImage& picture, const QSize& pictureSize)
{
    const qreal ratio = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * ratio).toSize();
    // The board is rebuilt when the ratio changes or when it is smaller than the area. It never
    // shrinks.
    if (checker_.devicePixelRatio() != ratio || checker_.width() < device.width() ||
        checker_.height() < device.height()) {
        // The squares start at the area's corner, so a larger board's corner is this area's board:
        // made with room to spare, a resize copies it instead of filling thousands of squares.
        const QSize room = device.expandedTo(checker_.size()) + QSize(256, 256);
        checker_ = QImage(room, QImage::Format_RGB32);
        checker_.setDevicePixelRatio(ratio);
        QPainter board(&checker_);
        // The logical size is rounded and grown by one, so the fill covers a partial last pixel
        // row.
        const QSize shown = (QSizeF(room) / ratio).toSize() + QSize(1, 1);
        board.fillRect(QRect(QPoint(), shown), QColor(AppTheme::kPageBackground));
        paintChecker(board, shown);
    }
    // The layer is reused only if its size, ratio and format all match. The byte copy below relies
    // on the shared format.
    if (layer.size() == device && layer.devicePixelRatio() == ratio && layer.format() == checker_.format()) {
        // Drawn again in the picture's own pixels: a new picture of the area is fresh memory, and the
        // first touch of its pages costs the UI thread more than all the drawing (tens of ms here).
        const qsizetype row = qsizetype(device.width()) * 4;
        for (int y = 0; y < device.height(); ++y)
            std::memcpy(layer.scanLine(y), checker_.constScanLine(y), size_t(row));
    } else {
        layer = checker_.copy(QRect(QPoint(), device));
        layer.setDevicePixelRatio(ratio);
    }
    QPainter painter(&layer);
    if (!picture.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(rect()).center();
        // Zooms about the widget's centre and then shifts by the pan. makeLayer and
        // paintCompareMarks both use this transform.
        painter.translate(centre + state_.pan);
        painter.scale(state_.zoom, state_.zoom);
        painter.translate(-centre);
        painter.drawImage(PtsMask::fitted(QRectF(rect()), QSizeF(pictureSize)), picture);
        painter.restore();
    }
}

PtsStrokeLayer::View PtsCanvas::strokeView() const
{
    PtsStrokeLayer::View view;
    const QRectF fitted = photoRect();
    const QSizeF image(state_.photoSize);
    view.ratio = devicePixelRatioF();
    view.area = QRectF(rect());
    view.photo = image;
    // With no photo, or a zero-size fit, the view keeps its default scale and origin.
    if (fitted.isEmpty() || image.isEmpty())
        return view;
    const QPointF centre = view.area.center();
    // Screen pixels per photo pixel. A photo 2000 wide fitted into 500 at zoom 2 gives 0.5.
    view.scale = QPointF(fitted.width() / image.width(), fitted.height() / image.height()) * state_.zoom;
    // The fitted corner's offset from the centre is scaled by the zoom and then panned, the same
    // as the layer's transform.
    view.origin = centre + state_.pan + (fitted.topLeft() - centre) * state_.zoom;
    return view;
}

bool PtsCanvas::strokesSettled() const
{
    return !state_.showsBrush() || strokeLayer_.settled(strokeView());
}

void PtsCanvas::paintEvent(QPaintEvent* event)
{
    refreshScene();
    QPainter painter(this);
    // event->rect() may reach past the widget, so it is clipped to the widget.
    const QRect exposed = event->rect() & rect();
    const qreal ratio = scene_.devicePixelRatio();
    // The source rectangle is in the layer's device pixels. The target is in logical pixels.
    const auto copy = [&](const QImage& layer, const QRect& part) {
        if (!part.isEmpty())
            painter.drawImage(part, layer,
                              QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    };
    if (photoSide_.isNull()) {
        copy(scene_, exposed);
        if (state_.showsBrush())
            strokeLayer_.draw(painter, strokeView(), exposed);
    } else {
        // The photo left of the divider, the result right of it.
        const int split = int(std::lround(dividerX()));
        // std::max keeps the photo part from having a negative width when the divider sits left of
        // the widget.
        copy(photoSide_, exposed & QRect(0, 0, std::max(0, split), height()));
        copy(scene_, exposed & QRect(split, 0, width() - split, height()));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (state_.showsDropZone())
        paintPulseCircle(painter, dropSprite_,
                         QPointF(dropZoneRect().center().x(), dropZoneRect().top() + 88), 72,
                         Glyph::kCloudUpload, 32);
    else if (state_.showsCompare())
        paintCompareMarks(painter);
    // The stroke in progress is drawn directly on every paint, limited to the exposed part.
    if (state_.showsBrush() && state_.currentStroke)
        PtsStrokeLayer::paintStroke(painter, *state_.currentStroke, strokeView(), QRectF(exposed));
    // The progress veil is painted last, so it covers everything beneath it.
    if (state_.processing)
        paintProgress(painter);
}

void PtsCanvas::paintPulseCircle(QPainter& painter, QImage& sprite, const QPointF& centre, qreal diameter,
                                 char16_t glyph, qreal glyphSize) const
{
    const qreal ratio = devicePixelRatioF();
    // The sprite is built once per device ratio at the largest scale, so drawing it at 0.9..1.1
    // only ever shrinks it. At ratio 2, 72 × 1.1 × 2 = 158.4 rounds up to 159.
    if (sprite.isNull() || sprite.devicePixelRatio() != ratio) {
        const int side = int(std::ceil(diameter * kPulseLargest * ratio));
        sprite = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(Qt::transparent);
        QPainter drawing(&sprite);
        drawing.setRenderHint(QPainter::Antialiasing);
        drawing.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF circle(0, 0, side / ratio, side / ratio);
        drawing.setPen(Qt::NoPen);
        drawing.setBrush(toolGradient(state_.tool(), circle));
        drawing.drawEllipse(circle);
        const qreal shownGlyph = glyphSize * kPulseLargest;
        IconFont::paint(
            drawing, glyph,
            QRectF(circle.center() - QPointF(shownGlyph, shownGlyph) / 2, QSizeF(shownGlyph, shownGlyph)),
            Qt::white);
    }
    // Only the size changes with the pulse. The sprite itself is reused.
    const qreal shown = diameter * state_.pulse;
    painter.drawImage(QRectF(centre.x() - shown / 2, centre.y() - shown / 2, shown, shown), sprite);
}

void PtsCanvas::paintDropZoneFrame(QPainter& painter)
{
    const PtsTool& tool = state_.tool();
    const QRectF box = dropZoneRect();
    painter.setPen(QPen(QColor(AppTheme::kBorder), 2));
    painter.setBrush(QColor(0xFFFAFAFA));
    if (dropHovered_) {
        // A file held over the zone: framed and tinted in the tool's colour, so it shows it will take it.
        QColor tint(tool.gradientFirst);
        tint.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 20, 20);
        painter.setPen(QPen(QColor(tool.gradientFirst), 2, Qt::DashLine));
        painter.setBrush(tint);
    }
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 20, 20);

    painter.setPen(QColor(AppTheme::kText));
    painter.setFont(textFont(16, QFont::DemiBold));
    painter.drawText(QRectF(box.left(), box.top() + 144, box.width(), 24), Qt::AlignCenter,
                     QStringLiteral("Kéo thả hoặc nhấn để tải ảnh"));
    painter.setPen(QColor(0xFF9E9E9E));
    painter.setFont(textFont(12, QFont::Normal));
    painter.drawText(QRectF(box.left(), box.top() + 172, box.width(), 20), Qt::AlignCenter,
                     QStringLiteral("PNG, JPG, WEBP — tối đa 20MB"));

    const QString pick = QStringLiteral("Chọn ảnh");
    const QFont pillFont = textFont(13, QFont::Bold);
    // The text width plus 20 pixels on each side.
    const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(pick) + 40;
    const QRectF pill(box.center().x() - pillWidth / 2, box.top() + 214, pillWidth, 38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toolGradient(tool, pill));
    painter.drawRoundedRect(pill, 19, 19);
    painter.setPen(Qt::white);
    painter.setFont(pillFont);
    painter.drawText(pill, Qt::AlignCenter, pick);
}

void PtsCanvas::paintCompareMarks(QPainter& painter)
{
    // Drawn in the zoomed and panned coordinates of the layers, so the divider and its labels move
    // with the picture.
    painter.save();
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre + state_.pan);
    painter.scale(state_.zoom, state_.zoom);
    painter.translate(-centre);
    const QRectF area(rect());
    const double splitX = area.width() * state_.compareSplit;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(splitX - 1, 0, 2, area.height()));
    const QRectF handle(splitX - 16, area.height() / 2 - 16, 32, 32);
    // Four ellipses, each larger and shifted 2 down, build a soft shadow of about 38 % at its
    // densest.
    for (int i = 4; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.38 / 4)));
        painter.drawEllipse(handle.adjusted(-i, -i + 2, i, i + 2));
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(handle);
    IconFont::paint(painter, Glyph::kCompareArrows, handle.adjusted(7, 7, -7, -7), Qt::black);

    const QFont font = textFont(11, QFont::DemiBold);
    painter.setFont(font);
    const auto label = [&](const QString& text, bool left) {
        const qreal w = QFontMetricsF(font).horizontalAdvance(text) + 16;
        const QRectF box(left ? 12 : area.width() - 12 - w, 12, w, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.54)));
        painter.drawRoundedRect(box, 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    label(QStringLiteral("Gốc"), true);
    label(QStringLiteral("Kết quả"), false);
    painter.restore();
}

QPointF PtsCanvas::strokePoint(const QPointF& imagePoint) const
{
    return strokeView().map(imagePoint);
}

qreal PtsCanvas::strokeWidth(const Stroke& stroke) const
{
    return PtsStrokeLayer::strokeWidth(stroke, strokeView());
}

void PtsCanvas::paintProgress(QPainter& painter)
{
    const PtsTool& tool = state_.tool();
    // A translucent white veil dims the whole canvas behind the card.
    painter.fillRect(rect(), QColor(255, 255, 255, int(255 * 0.85)));
    const QPointF centre = QRectF(rect()).center();
    const QRectF card = progressCard();
    for (int i = 6; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.08 / 6)));
        painter.drawRoundedRect(card.adjusted(-i * 2, -i * 2 + 8, i * 2, i * 2 + 8), 20 + i, 20 + i);
    }
    painter.setPen(QPen(QColor(AppTheme::kBorder), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 20, 20);

    paintPulseCircle(painter, cardSprite_, QPointF(centre.x(), card.top() + 28 + 32), 64, Glyph::kAutoAwesome,
                     28);

    painter.setPen(QColor(AppTheme::kText));
    painter.setFont(textFont(14, QFont::DemiBold));
    painter.drawText(QRectF(card.left() + 28, card.top() + 108, card.width() - 56, 22), Qt::AlignCenter,
                     state_.progress.text);
    const QRectF bar(card.left() + 28, card.top() + 144, card.width() - 56, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFFEEEEEE));
    painter.drawRoundedRect(bar, 3, 3);
    painter.setBrush(QColor(tool.gradientFirst));
    // The fill's width follows progress.value, from an empty bar at 0 to a full bar at 1.
    painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * state_.progress.value, 6), 3, 3);
    painter.setPen(QColor(0xFF6B6B6B));
    painter.setFont(textFont(12, QFont::DemiBold));
    painter.drawText(QRectF(card.left() + 28, card.top() + 160, card.width() - 56, 20), Qt::AlignCenter,
                     state_.progress.percentText());
}

void PtsCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        state_.press(event->position());
}

void PtsCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Every move is passed on. The state does nothing with it unless a drag has begun.
    state_.move(event->position());
}

void PtsCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        state_.release();
}

void PtsCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The state's geometry() reads the area stored here.
    state_.area = QSizeF(size());
}

void PtsCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drop is accepted only for a local file, while the drop zone shows and no run is going.
    if (state_.showsDropZone() && !state_.processing && !urls.isEmpty() && urls.first().isLocalFile()) {
        event->acceptProposedAction();
        dropHovered_ = true;
        update(dropZoneRect().toAlignedRect());
    }
}

void PtsCanvas::dragLeaveEvent(QDragLeaveEvent*)
{
    if (!dropHovered_)
        return;
    dropHovered_ = false;
    update(dropZoneRect().toAlignedRect());
}

void PtsCanvas::dropEvent(QDropEvent* event)
{
    if (dropHovered_) {
        dropHovered_ = false;
        update(dropZoneRect().toAlignedRect());
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    // The hover flag is cleared first, even when the drop is refused.
    if (!state_.showsDropZone() || urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    // Not awaited. loadFile itself refuses the file during a run.
    state_.loadFile(urls.first().toLocalFile());
}

bool PtsCanvas::event(QEvent* event)
{
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    const QPointF focus = gesture->position();
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        pinchScale_ = 1;
        pinchFocus_ = focus;
        break;
    case Qt::ZoomNativeGesture:
        // Each update reports its change; the gesture's factor is measured from its start.
        pinchScale_ *= 1 + gesture->value();
        // The focus's move since the last update becomes the pan step.
        state_.pinch(pinchScale_, focus - pinchFocus_);
        pinchFocus_ = focus;
        break;
    default:
        break;
    }
    // Every native gesture is consumed here, including the kinds that are not handled.
    event->accept();
    return true;
}

void PtsCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window handle is compared on every show, so a new top-level window gets watched.
    watchWindow();
    state_.syncPulse();
}

void PtsCanvas::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    state_.syncPulse();
}

void PtsCanvas::watchWindow()
{
    QWindow* handle = window()->windowHandle();
    if (handle == watched_)
        return;
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = handle;
    if (!handle)
        return;
    handle->installEventFilter(this);
    connect(handle, &QWindow::windowStateChanged, this, [this] { state_.syncPulse(); });
}

bool PtsCanvas::eventFilter(QObject* watched, QEvent* event)
{
    // Minimised, unmapped or shown again: the window's exposure is settled once the event is handled.
    if (watched == watched_ &&
        (event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange))
        QTimer::singleShot(0, this, [this] { state_.syncPulse(); });
    return QWidget::eventFilter(watched, event);
}

} // namespace velantis

#include "features/dashboard/tools/workflow/wf_canvas_painter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "core/workflow/wf_blueprint.h"
#include "core/workflow/wf_media_kind.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas_controller.h"
#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_card_picture.h"
#include "features/dashboard/tools/workflow/wf_card_text.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"
#include "ui/icon_font.h"

namespace velantis {

namespace {

constexpr QRgb kErrorColor = 0xFFC62828;
constexpr QRgb kDoneColor = 0xFF2E7D32;
constexpr QRgb kGold = 0xFFD4A853;
constexpr QRgb kPlainBorder = 0xFFE8E4DD;
constexpr QRgb kNoteFill = 0xFFFFF8E1;
constexpr QRgb kNoteBorder = 0xFFFFCC80;
constexpr QRgb kGreyText = 0xFF7A7A7A;
constexpr QRgb kDarkText = 0xFF1A1A1A;
constexpr QRgb kRunningWire = 0xFFFF9800;
constexpr QRgb kGridColor = 0xFFE5E2DA;
constexpr QRgb kBackground = 0xFFF5F3EF;
constexpr double kGridStep = 28;
constexpr double kCardRadius = 12;
// Beyond a card's box: its handles, close button and glows (a running card's reaches 29).
constexpr double kCardReach = 30;
// Beyond a wire's curve: its width, arrow head and the blurred rings of its flow dots.
constexpr double kRingReach = 17 + 3 * 6 + 2;
constexpr double kWireReach = kRingReach + 3;
// The same for a wire without flow: half its width and the antialiased edge.
constexpr double kStillWireReach = 3;
// Pictures are decoded at twice their canvas size, so that they stay sharp when zoomed in.
constexpr double kPictureScale = 2;
// Below this zoom texts are too small to read: shadows and glyphs of the handles are left out, and a
// card's words go into its picture with the rest.
constexpr double kDetailZoom = 0.5;
// A card's picture is kept for positions that differ by less than 1/64 of a pixel.
constexpr int kSubpixels = 64;
// A wire whose picture would be larger (in device pixels) is drawn each time instead.
constexpr qint64 kMaxWirePixels = 512 * 512;

QColor withAlpha(QRgb rgb, double opacity)
{
    QColor color = QColor::fromRgba(rgb);
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor withAlpha(const QColor& base, double opacity)
{
    QColor color = base;
    color.setAlphaF(base.alphaF() * opacity);
    return color;
}

QFont textFont(int pixelSize, int weight, bool italic = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

// Glyphs laid out once per glyph and size.
void drawGlyph(QPainter& painter, const QString& iconName, const QRectF& area, const QColor& color)
{
    const char16_t glyph = WfIcons::glyph(iconName);
    if (glyph == 0 || !IconFont::ensureLoaded())
        return;
    static QHash<quint32, QStaticText> texts;
    static QHash<int, QFont> fonts;
    const int size = std::max(1, int(std::lround(area.height())));
    const quint32 key = quint32(glyph) | quint32(size) << 16;
    auto font = fonts.find(size);
    if (font == fonts.end())
        font = fonts.insert(size, IconFont::font(size));
    auto text = texts.find(key);
    if (text == texts.end()) {
        QStaticText laid{QString(QChar(glyph))};
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), *font);
        text = texts.insert(key, laid);
    }
    painter.setFont(*font);
    painter.setPen(color);
    const QSizeF extent = text->size();
    painter.drawStaticText(area.center() - QPointF(extent.width() / 2, extent.height() / 2), *text);
}

QStaticText staticText(const QString& text, const QFont& font)
{
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    return laid;
}

// The text broken into at most `maxLines` lines of `width`, the last cut with an ellipsis.
QList<QStaticText> layLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QList<QStaticText> lines;
    if (text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const QFontMetricsF metrics(font);
    for (int i = 0; i < spans.size() && i < maxLines; ++i) {
        QString part = text.mid(spans[i].first, spans[i].second).trimmed();
        if (i == maxLines - 1 && spans.size() > maxLines)
            part = metrics.elidedText(text.mid(spans[i].first), Qt::ElideRight, width);
        lines.append(staticText(part, font));
    }
    return lines;
}

// The same, laid out once for each wording, font and width: the cards of one type share their words,
// and a workflow of twenty of them opened would lay them out twenty times in its first frame.
// Kept for the process, UI thread only; dropped whole when it grows past what a few screens show.
// A `maxLines` of 0 stands for one line cut with an ellipsis where it is wider.
QList<QStaticText> linesOf(const QString& text, const QFont& font, double width, int maxLines)
{
    using Key = std::tuple<QString, QString, double, int>;
    static std::map<Key, QList<QStaticText>> laid;
    Key key{text, font.key(), width, maxLines};
    auto found = laid.find(key);
    if (found != laid.end())
        return found->second;
    if (laid.size() >= 2048)
        laid.clear();
    QList<QStaticText> lines =
        maxLines > 0 ? layLines(text, font, width, maxLines)
                     : QList<QStaticText>{
                           staticText(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width), font)};
    return laid.emplace(std::move(key), std::move(lines)).first->second;
}

QStaticText elidedLine(const QString& text, const QFont& font, double width)
{
    return linesOf(text, font, width, 0).value(0);
}

// Bytes held by a cache are the same as a node's when they share their storage: held storage is never
// freed, so no other bytes can come to lie at its address.
bool sameBytes(const std::optional<QByteArray>& held, const std::optional<QByteArray>& bytes)
{
    if (!held || !bytes)
        return !held == !bytes;
    return held->constData() == bytes->constData() && held->size() == bytes->size();
}

// Where a standard card shows its picture, state icon or spinner.
QRectF thumbRect(const WfNode& node, const QRectF& box)
{
    const bool prompt = node.blueprint.id == QLatin1String("text_prompt") &&
                        !node.config.value(QStringLiteral("prompt")).toString().isEmpty();
    const double rowTop = prompt ? box.top() + 11 : box.top() + (box.height() - 36) / 2;
    return {box.left() + 11, rowTop, 36, 36};
}

// Where an upload card shows its picture, below its name and above its caption.
constexpr double kCaptionHeight = 11;
QRectF previewRect(const QRectF& box)
{
    return {box.left() + 8, box.top() + 34, box.width() - 16, box.height() - 34 - 6 - kCaptionHeight - 6};
}

void fillRounded(QPainter& painter, const QRectF& box, double radius, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(box, radius, radius);
}

// Where a picture of the canvas rectangle `outer` lands on the painter's device: whole pixels of the
// device (the widget's place in its window left out: the painter adds it back to the picture as to
// anything else) and the part of a pixel, in 1/kSubpixels, that the picture is drawn shifted by.
struct Placement {
    QPoint origin;
    QPoint subpixel;
    // Device pixels per canvas unit.
    double scale = 1;
    qreal ratio = 1;
    QSize size;
};

Placement placementOf(const QPainter& painter, const QRectF& outer)
{
    Placement placed;
    placed.ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform toPixels =
        painter.combinedTransform() * QTransform::fromScale(placed.ratio, placed.ratio);
    const QPointF corner = toPixels.map(outer.topLeft());
    placed.origin = QPoint(int(std::floor(corner.x())), int(std::floor(corner.y())));
    placed.subpixel = QPoint(int(std::lround((corner.x() - placed.origin.x()) * kSubpixels)),
                             int(std::lround((corner.y() - placed.origin.y()) * kSubpixels)));
    if (placed.subpixel.x() == kSubpixels) {
        placed.origin.rx() += 1;
        placed.subpixel.setX(0);
    }
    if (placed.subpixel.y() == kSubpixels) {
        placed.origin.ry() += 1;
        placed.subpixel.setY(0);
    }
    placed.scale = toPixels.m11();
    placed.size = QSize(int(std::ceil(outer.width() * placed.scale)) + 1,
                        int(std::ceil(outer.height() * placed.scale)) + 1);
    return placed;
}

// A transparent picture for that placement and a painter on it whose canvas units land where they
// would on the device.
QImage pictureFor(const Placement& placed)
{
    QImage picture(placed.size, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(placed.ratio);
    picture.fill(Qt::transparent);
    return picture;
}

void beginOn(QPainter& into, QImage& picture, const Placement& placed, const QRectF& outer)
{
    into.begin(&picture);
    into.setRenderHint(QPainter::Antialiasing, true);
    into.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double zoom = placed.scale / placed.ratio;
    into.setTransform(QTransform(
        zoom, 0, 0, zoom, double(placed.subpixel.x()) / kSubpixels / placed.ratio - zoom * outer.left(),
        double(placed.subpixel.y()) / kSubpixels / placed.ratio - zoom * outer.top()));
}

void drawPlaced(QPainter& painter, const Placement& placed, const QImage& picture)
{
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(placed.origin) / placed.ratio, picture);
    painter.restore();
}

} // namespace

// A still wire drawn once at the zoom, subpixel position and colour it is shown in, for its shape (the
// distance between its ends); drawn again when any of that differs. At a zoom it was not shown at in
// the frame before, it is stroked straight onto the canvas and its picture made at the next frame: the
// first frame after a zoom step, or of a zoom being turned, then costs no more than stroking it.
struct WfCanvasPainter::WireImage {
    double scale = 0;
    // The zoom (device pixels per canvas unit) of the frame that last showed it.
    double shownAt = 0;
    QPoint subpixel;
    QPointF span;
    QRgb color = 0;
    QImage image;
    quint64 shownIn = 0;
};

// A card drawn once at the zoom and subpixel position it is shown at, with what it was drawn from: it
// is drawn again when any of that differs.
struct WfCanvasPainter::CardImage {
    double scale = 0;
    QPoint subpixel;
    bool highlighted = false;
    bool source = false;
    bool running = false;
    bool done = false;
    bool error = false;
    QVariantMap config;
    std::optional<QByteArray> bytes;
    // The card's picture it was drawn with (its cache key; 0 for none yet).
    qint64 picture = 0;
    bool pictureFailed = false;
    std::optional<QString> filePath;
    QString subtitle;
    QImage image;
    // The last frame that had the card in view.
    quint64 shownIn = 0;
};

struct WfCanvasPainter::CardLook {
    // What the picture is read from, held; none for a card without a picture to read.
    std::optional<QByteArray> bytes;
    QImage picture;
    bool pictureFailed = false;
    bool pictureLoading = false;
    // Counts the reads asked for, so that a read of replaced bytes is dropped when it comes.
    quint64 generation = 0;
    QString nameFor;
    QStaticText name;
    QString subtitleFor;
    QList<QStaticText> subtitle;
    QString extraFor;
    QList<QStaticText> extra;
};

WfCanvasPainter::WfCanvasPainter()
    : plainShadow_(kCardRadius, 5, QColor(0, 0, 0, 13), QPointF(0, 2)),
      goldGlow_(kCardRadius, 10, withAlpha(kGold, 0.18), QPointF(0, 2)),
      doneGlow_(kCardRadius, 10, withAlpha(kDoneColor, 0.18), QPointF(0, 2)),
      errorGlow_(kCardRadius, 10, withAlpha(kErrorColor, 0.18), QPointF(0, 2)),
      closeShadow_(10, 4, QColor(0, 0, 0, 26), QPointF(0, 2))
{
    self_ = std::make_shared<WfCanvasPainter*>(this);
}

WfCanvasPainter::~WfCanvasPainter() = default;

void WfCanvasPainter::forget(const QString& uid)
{
    looks_.remove(uid);
    images_.remove(uid);
}

void WfCanvasPainter::forgetAll()
{
    looks_.clear();
    images_.clear();
    wireImages_.clear();
    blanks_.clear();
    blankPixels_ = 0;
}

void WfCanvasPainter::dropOldBlanks()
{
    // Kept for a while after their last frame (a card drawn again alone, when its picture comes, finds
    // its blank), fewer when they grow large (many looks, a zoom far in).
    const bool over = blankPixels_ > kMaxBlankPixels || blanks_.size() > 256;
    for (auto it = blanks_.begin(); it != blanks_.end();) {
        const Blank& blank = it->second;
        if (blank.shownIn + kBlankFrames >= frameCount_ && (!over || blank.shownIn == frameCount_)) {
            ++it;
            continue;
        }
        blankPixels_ -= qint64(blank.image.width()) * blank.image.height();
        it = blanks_.erase(it);
    }
}

int WfCanvasPainter::pendingPictures() const
{
    return int(std::count_if(looks_.cbegin(), looks_.cend(),
                             [](const std::shared_ptr<CardLook>& look) { return look->pictureLoading; }));
}

int WfCanvasPainter::cachedCards() const
{
    return int(images_.size());
}

int WfCanvasPainter::cachedWires() const
{
    return int(std::count_if(wireImages_.cbegin(), wireImages_.cend(),
                             [](const std::shared_ptr<WireImage>& wire) { return !wire->image.isNull(); }));
}

QRectF WfCanvasPainter::visibleRect(QSizeF area, QPointF pan, double zoom)
{
    return QRectF(-pan / zoom, area / zoom);
}

QRegion WfCanvasPainter::flagArea(QSizeF area, const WfState& graph, const WfCanvasFields& fields,
                                  const QString& uid)
{
    const auto node = graph.node(uid);
    if (!node)
        return {};
    const QRect whole(QPoint(0, 0), area.toSize());
    auto inArea = [&](const QRectF& rect) {
        const QRectF shown(fields.pan + rect.topLeft() * fields.zoom, rect.size() * fields.zoom);
        return shown.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(whole);
    };
    QRegion region(cardArea(area, graph, fields, uid));
    for (const WfConnection& connection : graph.persistConns()) {
        if (connection.to != uid)
            continue;
        const auto source = graph.node(connection.from);
        if (!source)
            continue;
        const QRectF bounds =
            WfWireGeometry::bounds(WfWireGeometry::outAnchor(*source), WfWireGeometry::inAnchor(*node));
        region += inArea(bounds.adjusted(-kWireReach, -kWireReach, kWireReach, kWireReach));
    }
    return region;
}

QRect WfCanvasPainter::cardArea(QSizeF area, const WfState& graph, const WfCanvasFields& fields,
                                const QString& uid)
{
    const auto node = graph.node(uid);
    if (!node)
        return {};
    // In whole pixels of the area, a pixel more each way for antialiased edges.
    const QRectF box =
        QRectF(node->position, node->nodeSize()).adjusted(-kCardReach, -kCardReach, kCardReach, kCardReach);
    const QRectF shown(fields.pan + box.topLeft() * fields.zoom, box.size() * fields.zoom);
    return shown.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(QRect(QPoint(0, 0), area.toSize()));
}

QString WfCanvasPainter::zoomLabel(double zoom)
{
    return QString::number(std::lround(zoom * 100)) + QLatin1Char('%');
}

QColor WfCanvasPainter::wireColor(const WfNode& source, const WfNode& target)
{
    if (target.done)
        return QColor::fromRgba(kDoneColor);
    if (target.error)
        return QColor::fromRgba(kErrorColor);
    if (target.running)
        return QColor::fromRgba(kRunningWire);
    return source.blueprint.color;
}

void WfCanvasPainter::warmUp()
{
    // Into both kinds of picture a card is drawn in: its own, and the window's.
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        QImage scratch(320, 24, format);
        scratch.fill(Qt::transparent);
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fonts of the users' own words (prompts, notes, captions) with a few letters each.
        for (const QFont& font :
             {textFont(9, QFont::Normal, true), textFont(10, QFont::Normal), textFont(8, QFont::Normal)}) {
            painter.setFont(font);
            painter.drawText(QPointF(2, 16), QStringLiteral("Ghi chú ảnh 12 KB"));
        }
        const QFont names[] = {textFont(11, QFont::Bold), textFont(10, QFont::Bold)};
        const QFont descriptions = textFont(9, QFont::Normal);
        for (const WfBlueprint& type : WfBlueprint::catalogue()) {
            for (const QFont& font : names) {
                painter.setFont(font);
                painter.drawText(QPointF(2, 16), type.name);
            }
            painter.setFont(descriptions);
            painter.drawText(QPointF(2, 16), type.description);
            for (const int size : {10, 12, 13, 14, 18})
                drawGlyph(painter, type.icon, QRectF(2, 2, size, size), Qt::black);
        }
        const char* const icons[] = {"close",        "add",          "remove",   "check_circle",
                                     "error",        "broken_image", "videocam", "insert_drive_file",
                                     "sticky_note_2"};
        for (const char* icon : icons) {
            for (const int size : {10, 12, 18, 20, 28})
                drawGlyph(painter, QString::fromLatin1(icon), QRectF(2, 2, size, size), Qt::black);
        }
    }
}

void WfCanvasPainter::paintGrid(QPainter& painter, QSizeF area)
{
    painter.setPen(QPen(QColor::fromRgba(kGridColor), 1.0));
    QVector<QLineF> lines;
    for (double x = 0; x < area.width(); x += kGridStep)
        lines.append(QLineF(x, 0, x, area.height()));
    for (double y = 0; y < area.height(); y += kGridStep)
        lines.append(QLineF(0, y, area.width(), y));
    painter.drawLines(lines);
}

void WfCanvasPainter::paintBackground(QPainter& painter, QSizeF area, const QRectF& drawn)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The grid is fixed to the screen: kept as a picture of the whole area, a frame copies the part it
    // draws. Its lines drawn anew, row by row, cost a far-out frame as much as all its cards. At a
    // ratio of part pixels the copy would be filtered: drawn anew there.
    if (ratio != std::floor(ratio) || !painter.transform().isIdentity()) {
        painter.fillRect(drawn, QColor::fromRgba(kBackground));
        paintGrid(painter, area);
        return;
    }
    const QSize pixels = (area * ratio).toSize();
    if (background_.size() != pixels || background_.devicePixelRatio() != ratio) {
        background_ = QImage(pixels, QImage::Format_RGB32);
        background_.setDevicePixelRatio(ratio);
        background_.fill(QColor::fromRgba(kBackground));
        QPainter into(&background_);
        paintGrid(into, area);
    }
    const QRect part = drawn.toAlignedRect().intersected(QRect(QPoint(0, 0), area.toSize()));
    painter.drawImage(QRectF(part), background_,
                      QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
}

void WfCanvasPainter::paint(QPainter& painter, const Frame& frame)
{
    const WfCanvasFields& fields = *frame.fields;
    const QRectF whole(QPointF(0, 0), frame.area);
    const QRectF drawn = frame.dirty.isEmpty() ? whole : frame.dirty.intersected(whole);
    painter.save();
    // Also a gain in speed: wires under a pixel wide, as far out, are stroked on this thread only under
    // a clip; without one Qt 6.4 hands their spans to its thread pool batch by batch, and the hand-offs
    // of hundreds of small wires cost several times the drawing.
    painter.setClipRect(drawn);
    paintBackground(painter, frame.area, drawn);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Far out, shadows and the glyphs of the ports and close buttons cover about a pixel: left out.
    detail_ = fields.zoom >= kDetailZoom;
    ++frameCount_;
    newCardPixels_ = 0;
    painter.save();
    painter.translate(fields.pan);
    painter.scale(fields.zoom, fields.zoom);
    const QRectF visible = visibleRect(frame.area, fields.pan, fields.zoom);
    const QRectF toDraw((drawn.topLeft() - fields.pan) / fields.zoom, drawn.size() / fields.zoom);
    paintWires(painter, frame, visible, toDraw);
    const QRectF reach = visible.adjusted(-kCardReach, -kCardReach, kCardReach, kCardReach);
    const QRectF reachToDraw = toDraw.adjusted(-kCardReach, -kCardReach, kCardReach, kCardReach);
    for (const auto& node : frame.graph->persistNodes()) {
        const QRectF box(node->position, node->nodeSize());
        if (!box.intersects(reach))
            continue;
        if (box.intersects(reachToDraw)) {
            paintCard(painter, *node, frame);
        } else {
            // In view but not drawn this time: its picture stays.
            auto cached = images_.find(node->uid);
            if (cached != images_.end())
                (*cached)->shownIn = frameCount_;
        }
    }
    // Only the pictures of cards and wires in view are kept.
    for (auto it = images_.begin(); it != images_.end();)
        it = (*it)->shownIn == frameCount_ ? std::next(it) : images_.erase(it);
    for (auto it = wireImages_.begin(); it != wireImages_.end();) {
        if ((*it)->shownIn == frameCount_)
            ++it;
        else
            it = wireImages_.erase(it);
    }
    dropOldBlanks();
    if (fields.marqueeStart && fields.marqueeEnd) {
        const QRectF rect = WfCanvasController::marqueeRect(*fields.marqueeStart, *fields.marqueeEnd);
        painter.setBrush(withAlpha(0xFF1565C0, 0.08));
        painter.setPen(QPen(QColor::fromRgba(0xFF1565C0), 1.5 / fields.zoom));
        painter.drawRect(rect);
    }
    painter.restore();

    if (frame.graph->persistNodes().isEmpty())
        paintEmptyHint(painter, frame.area);
    paintZoomLabel(painter, frame.area, fields.zoom);
    painter.restore();
}

void WfCanvasPainter::paintWires(QPainter& painter, const Frame& frame, const QRectF& visible,
                                 const QRectF& toDraw)
{
    const WfState& graph = *frame.graph;
    // One lookup table per frame instead of a search of the node list for each end of each wire.
    QHash<QString, const WfNode*> byUid;
    byUid.reserve(graph.persistNodes().size());
    for (auto it = graph.persistNodes().crbegin(); it != graph.persistNodes().crend(); ++it)
        byUid.insert((*it)->uid, it->get());

    for (const WfConnection& connection : graph.persistConns()) {
        const WfNode* source = byUid.value(connection.from);
        const WfNode* target = byUid.value(connection.to);
        if (!source || !target)
            continue;
        const QPointF from = WfWireGeometry::outAnchor(*source);
        const QPointF to = WfWireGeometry::inAnchor(*target);
        const double reach = target->running ? kWireReach : kStillWireReach;
        const QRectF outer = WfWireGeometry::bounds(from, to).adjusted(-reach, -reach, reach, reach);
        if (!outer.intersects(visible))
            continue;
        const WireKey key(connection.from, connection.to);
        if (!outer.intersects(toDraw)) {
            // In view but not drawn this time: its picture stays.
            auto kept = wireImages_.find(key);
            if (kept != wireImages_.end())
                (*kept)->shownIn = frameCount_;
            continue;
        }
        const QColor color = wireColor(*source, *target);
        // Far out a wire is under a pixel wide: stroking it costs less than copying its picture.
        if (detail_ && !target->running &&
            paintWireImage(painter, key, from, to, withAlpha(color, 0.65), outer))
            continue;
        // Cut to the whole view, not to the part drawn: a part drawn again matches the rest exactly.
        const QPainterPath curve = WfWireGeometry::curve(
            from, to, visible.adjusted(-kWireReach, -kWireReach, kWireReach, kWireReach));
        painter.setBrush(Qt::NoBrush);
        if (!target->running) {
            const QColor paint = withAlpha(color, 0.65);
            painter.setPen(QPen(paint, 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(curve);
            painter.setPen(Qt::NoPen);
            painter.setBrush(paint);
            painter.drawPolygon(WfWireGeometry::arrowHead(to));
            continue;
        }
        painter.setPen(QPen(withAlpha(color, 0.25), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(curve);
        paintFlow(painter, from, to, color, frame.fields->flowPhase);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(WfWireGeometry::arrowHead(to));
    }

    const WfCanvasFields& fields = *frame.fields;
    if (fields.pendingFrom && fields.pendingCursor) {
        if (const WfNode* source = byUid.value(*fields.pendingFrom)) {
            const QColor paint = withAlpha(kGold, 0.7);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(paint, 2.0, Qt::SolidLine, Qt::RoundCap));
            const QPointF from = WfWireGeometry::outAnchor(*source);
            painter.drawPath(WfWireGeometry::curve(from, *fields.pendingCursor));
            painter.setPen(Qt::NoPen);
            painter.setBrush(paint);
            painter.drawPolygon(WfWireGeometry::arrowHead(*fields.pendingCursor));
        }
    }
}

bool WfCanvasPainter::paintWireImage(QPainter& painter, const WireKey& key, QPointF from, QPointF to,
                                     const QColor& paint, const QRectF& outer)
{
    const Placement placed = placementOf(painter, outer);
    if (qint64(placed.size.width()) * placed.size.height() > kMaxWirePixels) {
        wireImages_.remove(key);
        return false;
    }
    auto found = wireImages_.find(key);
    if (found == wireImages_.end())
        found = wireImages_.insert(key, std::make_shared<WireImage>());
    WireImage& wire = **found;
    wire.shownIn = frameCount_;
    if (wire.shownAt != placed.scale) {
        wire.shownAt = placed.scale;
        wire.image = QImage();
        return false;
    }
    const QPointF span = to - from;
    if (wire.image.isNull() || wire.scale != placed.scale || wire.subpixel != placed.subpixel ||
        wire.span != span || wire.color != paint.rgba()) {
        wire.scale = placed.scale;
        wire.subpixel = placed.subpixel;
        wire.span = span;
        wire.color = paint.rgba();
        wire.image = pictureFor(placed);
        QPainter into;
        beginOn(into, wire.image, placed, outer);
        into.setBrush(Qt::NoBrush);
        into.setPen(QPen(paint, 2.5, Qt::SolidLine, Qt::RoundCap));
        into.drawPath(WfWireGeometry::curve(from, to));
        into.setPen(Qt::NoPen);
        into.setBrush(paint);
        into.drawPolygon(WfWireGeometry::arrowHead(to));
        into.end();
    }
    drawPlaced(painter, placed, wire.image);
    return true;
}

const QImage& WfCanvasPainter::ringSprite(const QColor& color)
{
    auto found = rings_.find(color.rgba());
    if (found != rings_.end())
        return *found;
    // Three rings of radius 9, 13 and 17, stroke 2, blurred with sigma 2, 4 and 6: drawn once per
    // colour as a radial profile, the blur folded into the profile's width.
    constexpr int kScale = 4;
    const int side = int(2 * kRingReach * kScale);
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    const double centre = side / 2.0;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(sprite.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / kScale;
            double alpha = 0;
            for (int k = 1; k <= 3; ++k) {
                const double radius = 5 + 4 * k;
                const double sigma = std::hypot(2.0 * k, 1.0);
                const double peak = (0.3 - 0.08 * k) * (2.0 / (sigma * std::sqrt(2 * M_PI))) * 1.6;
                alpha += peak * std::exp(-std::pow(d - radius, 2) / (2 * sigma * sigma));
            }
            alpha = std::clamp(alpha, 0.0, 1.0);
            const int a = int(std::lround(alpha * 255));
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    sprite.setDevicePixelRatio(kScale);
    return *rings_.insert(color.rgba(), sprite);
}

void WfCanvasPainter::paintFlow(QPainter& painter, QPointF from, QPointF to, const QColor& color,
                                double phase)
{
    const WfWireGeometry::Measured curve = WfWireGeometry::measure(from, to);
    const double length = curve.total();
    if (length <= 0)
        return;
    const QImage& rings = ringSprite(color);
    const QSizeF ringSize = QSizeF(rings.size()) / rings.devicePixelRatio();
    for (const double at : WfWireGeometry::dotLengths(length, phase)) {
        const std::optional<QPointF> point = curve.pointAtLength(at);
        if (!point)
            continue;
        // Far out a trail's glows are a pixel or two wide and cost more than all the rest: left out,
        // as the cards' shadows are.
        if (detail_) {
            const double start = std::clamp(at - WfWireGeometry::kTrailShare * length, 0.0, length);
            const QPolygonF trail = curve.piece(start, at);
            painter.setBrush(Qt::NoBrush);
            for (int k = 0; k < 3; ++k) {
                QColor glow = color;
                glow.setAlpha(int(std::lround((0.15 - 0.04 * k) * 255)));
                painter.setPen(QPen(glow, 4 + 2 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(trail);
            }
        }
        painter.drawImage(QRectF(*point - QPointF(ringSize.width() / 2, ringSize.height() / 2), ringSize),
                          rings);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(*point, 5, 5);
    }
}

WfCanvasPainter::CardLook& WfCanvasPainter::lookOf(const WfNode& node)
{
    auto found = looks_.find(node.uid);
    if (found == looks_.end())
        found = looks_.insert(node.uid, std::make_shared<CardLook>());
    return **found;
}

void WfCanvasPainter::paintPulse(QPainter& painter, const WfNode& node, const QRectF& box, double pulse)
{
    auto glow = pulseGlows_.find(node.blueprint.color.rgba());
    if (glow == pulseGlows_.end()) {
        glow = pulseGlows_.insert(
            node.blueprint.color.rgba(),
            std::make_shared<SoftShadow>(kCardRadius, 14, node.blueprint.color, QPointF(0, 0)));
    }
    painter.save();
    painter.setOpacity(std::clamp(pulse, 0.0, 1.0));
    (*glow)->paint(painter, box.adjusted(-1, -1, 1, 1));
    painter.restore();
}

void WfCanvasPainter::paintSpinner(QPainter& painter, const WfNode& node, const QRectF& box, double spin)
{
    // A running card without a result shows a three-quarter ring in its icon's place, turning.
    if (WfCanvasController::isNote(node) || node.outputBytes)
        return;
    const QRectF ring = thumbRect(node, box).adjusted(9, 9, -9, -9);
    const int start = int(std::lround((90 - 360 * (spin - std::floor(spin))) * 16));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(node.blueprint.color, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, start, -270 * 16);
}

void WfCanvasPainter::preparePicture(const WfNode& node, CardLook& look, const QRectF& box)
{
    if (WfCanvasController::isNote(node))
        return;
    const bool upload = node.isUploadNode();
    std::optional<QByteArray> wanted;
    if (node.outputBytes && !WfMediaKind::isNonImageData(*node.outputBytes) &&
        (upload || !WfMediaKind::isVideoNode(node)))
        wanted = node.outputBytes;
    if (sameBytes(look.bytes, wanted))
        return;
    look.bytes = wanted;
    look.picture = QImage();
    look.pictureFailed = false;
    look.pictureLoading = bool(wanted);
    ++look.generation;
    if (!wanted)
        return;
    const QSizeF shown = upload ? previewRect(box).size() : thumbRect(node, box).size();
    // Hold a weak reference only: a card removed or a painter gone before the picture comes drops it.
    auto found = looks_.find(node.uid);
    fetchPicture(self_, *found, node.uid, look.generation, *wanted, (shown * kPictureScale).toSize());
}

QCoro::Task<void> WfCanvasPainter::fetchPicture(std::weak_ptr<WfCanvasPainter*> self,
                                                std::weak_ptr<CardLook> look, QString uid, quint64 generation,
                                                QByteArray bytes, QSize pixels)
{
    const QImage picture = co_await WfCardPicture::coverOnWorker(std::move(bytes), pixels, 8 * kPictureScale);
    const auto painter = self.lock();
    const auto kept = look.lock();
    if (!painter || !kept || kept->generation != generation)
        co_return;
    kept->picture = picture;
    kept->pictureFailed = picture.isNull();
    kept->pictureLoading = false;
    if ((*painter)->pictureReady_)
        (*painter)->pictureReady_(uid);
}

void WfCanvasPainter::paintFrame(QPainter& painter, const WfNode& node, const QRectF& box, bool highlighted,
                                 bool source, bool shadows)
{
    const bool note = WfCanvasController::isNote(node);
    if (node.running) {
        painter.setBrush(note ? QColor::fromRgba(kNoteFill) : QColor(Qt::white));
        painter.setPen(QPen(node.blueprint.color, 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
        return;
    }
    const bool marked = highlighted || source;
    if (shadows && (marked || node.done)) {
        SoftShadow& glow = node.done ? doneGlow_ : (!node.error ? goldGlow_ : errorGlow_);
        glow.paint(painter, box.adjusted(-1, -1, 1, 1));
    } else if (shadows) {
        plainShadow_.paint(painter, box);
    }
    QColor border;
    if (note)
        border = QColor::fromRgba(kNoteBorder);
    else if (node.error)
        border = QColor::fromRgba(kErrorColor);
    else if (node.done)
        border = QColor::fromRgba(kDoneColor);
    else if (!marked)
        border = QColor::fromRgba(kPlainBorder);
    else
        border = QColor::fromRgba(kGold);
    const double width = marked ? 2 : 1;
    painter.setBrush(note ? QColor::fromRgba(kNoteFill) : QColor(Qt::white));
    painter.setPen(QPen(border, width));
    painter.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), kCardRadius,
                            kCardRadius);
}

void WfCanvasPainter::paintCard(QPainter& painter, const WfNode& node, const Frame& frame)
{
    const WfCanvasFields& fields = *frame.fields;
    const QRectF box(node.position, node.nodeSize());
    const bool highlighted = fields.selectedUid == node.uid || fields.multiSelection.contains(node.uid);
    const bool source = fields.pendingFrom == node.uid;
    // The glow changes every frame of a run: never part of a card's picture.
    if (node.running)
        paintPulse(painter, node, box, frame.pulse);
    paintCardImage(painter, node, box, highlighted, source);
    // The spinner turns every frame of a run: never part of a card's picture either.
    if (node.running)
        paintSpinner(painter, node, box, frame.spin);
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

void WfCanvasPainter::paintBlank(QPainter& painter, const WfNode& node, const QRectF& box, bool highlighted,
                                 bool source, double thumbFill)
{
    paintFrame(painter, node, box, highlighted, source, detail_);
    if (thumbFill > 0)
        fillRounded(painter, thumbRect(node, box), 8, withAlpha(node.blueprint.color, thumbFill));
}

double WfCanvasPainter::thumbFillOf(const WfNode& node, const CardLook& look)
{
    if (WfCanvasController::isNote(node) || (node.isUploadNode() && node.outputBytes))
        return 0;
    if (!node.outputBytes)
        return 0.1;
    const bool nonImage = WfMediaKind::isVideoNode(node) || WfMediaKind::isNonImageData(*node.outputBytes);
    if (nonImage || look.pictureFailed)
        return 0.15;
    // Its picture has not come yet, or it is drawn in its place.
    return look.picture.isNull() ? 0.1 : 0;
}

const QImage* WfCanvasPainter::blankFor(const QPainter& painter, const WfNode& node, const CardLook& look,
                                        const QRectF& box, bool highlighted, bool source)
{
    const QRectF outer = box.adjusted(-kCardReach, -kCardReach, kCardReach, kCardReach);
    const Placement placed = placementOf(painter, outer);
    const double fill = thumbFillOf(node, look);
    const int flags = int(node.running) | int(highlighted || source) << 1 | int(node.done) << 2 |
                      int(node.error) << 3 | int(WfCanvasController::isNote(node)) << 4 | int(detail_) << 5;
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
        blankPixels_ += qint64(placed.size.width()) * placed.size.height();
    }
    return &blank.image;
}

void WfCanvasPainter::paintCardContent(QPainter& painter, const WfNode& node, const QRectF& box,
                                       bool highlighted, bool source)
{
    paintBlank(painter, node, box, highlighted, source, thumbFillOf(node, lookOf(node)));
    paintCardRest(painter, node, box, source);
}

void WfCanvasPainter::paintCardRest(QPainter& painter, const WfNode& node, const QRectF& box, bool source)
{
    const bool shadows = detail_;
    CardLook& look = lookOf(node);
    if (WfCanvasController::isNote(node))
        paintNoteBody(painter, node, look, box);
    else if (node.isUploadNode() && node.outputBytes)
        paintUploadBody(painter, node, look, box);
    else
        paintStandardBody(painter, node, look, box);

    if (!WfCanvasController::isNote(node))
        paintPorts(painter, node, box, source);
    // Close button, 8 beyond the top-right corner.
    const QRectF close(box.right() - 12, box.top() - 8, 20, 20);
    if (shadows)
        closeShadow_.paint(painter, close);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor::fromRgba(kErrorColor), 1.5));
    painter.drawEllipse(close.adjusted(0.75, 0.75, -0.75, -0.75));
    if (detail_)
        drawGlyph(painter, QStringLiteral("close"), QRectF(close.center() - QPointF(6, 6), QSizeF(12, 12)),
                  QColor::fromRgba(kErrorColor));
}

void WfCanvasPainter::paintPorts(QPainter& painter, const WfNode& node, const QRectF& box, bool source)
{
    const double middle = box.top() + box.height() / 2;
    const QRectF input(box.left() - 8, middle - 8, 16, 16);
    const QRectF output(box.right() - 8, middle - 8, 16, 16);
    painter.setBrush(node.blueprint.color);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(input.adjusted(1, 1, -1, -1));
    if (source) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kGold, 0.25));
        painter.drawEllipse(output.adjusted(-4, -4, 4, 4));
    }
    painter.setBrush(source ? QColor::fromRgba(kGold) : node.blueprint.color);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(output.adjusted(1, 1, -1, -1));
    if (detail_) {
        drawGlyph(painter, QStringLiteral("remove"), QRectF(input.center() - QPointF(5, 5), QSizeF(10, 10)),
                  Qt::white);
        drawGlyph(painter, QStringLiteral("add"), QRectF(output.center() - QPointF(5, 5), QSizeF(10, 10)),
                  Qt::white);
    }
}

void WfCanvasPainter::paintStandardBody(QPainter& painter, const WfNode& node, CardLook& look,
                                        const QRectF& box)
{
    const QString prompt = node.blueprint.id == QLatin1String("text_prompt")
                               ? node.config.value(QStringLiteral("prompt")).toString()
                               : QString();
    const QRectF thumb = thumbRect(node, box);
    const QColor color = node.blueprint.color;

    if (node.outputBytes) {
        const bool video = WfMediaKind::isVideoNode(node);
        const bool nonImage = video || WfMediaKind::isNonImageData(*node.outputBytes);
        if (!nonImage && look.picture.isNull() && !look.pictureFailed) {
            // Its picture has not come yet: its place is filled with the card's blank.
        } else if (nonImage || look.pictureFailed) {
            const QString icon =
                nonImage ? (video ? QStringLiteral("videocam") : QStringLiteral("insert_drive_file"))
                         : QStringLiteral("broken_image");
            drawGlyph(painter, icon, QRectF(thumb.center() - QPointF(9, 9), QSizeF(18, 18)),
                      nonImage ? color : QColor::fromRgba(kGreyText));
        } else {
            painter.drawImage(thumb, look.picture);
        }
    } else {
        const QRectF glyphBox(thumb.center() - QPointF(9, 9), QSizeF(18, 18));
        if (node.running) {
            // Its spinner is drawn over the card's picture (paintSpinner).
        } else if (node.done) {
            drawGlyph(painter, QStringLiteral("check_circle"), glyphBox, QColor::fromRgba(kDoneColor));
        } else if (node.error) {
            drawGlyph(painter, QStringLiteral("error"), glyphBox, QColor::fromRgba(kErrorColor));
        } else {
            drawGlyph(painter, node.blueprint.icon, glyphBox, color);
        }
    }

    const double textLeft = thumb.right() + 9;
    const double textWidth = box.right() - 11 - textLeft;
    if (look.nameFor != node.blueprint.name) {
        look.nameFor = node.blueprint.name;
        const QFont font = textFont(11, QFont::Bold);
        look.name = elidedLine(node.blueprint.name, font, textWidth);
    }
    const QString subtitle = WfCardText::subtitle(node);
    if (look.subtitleFor != subtitle) {
        look.subtitleFor = subtitle;
        look.subtitle = linesOf(subtitle, textFont(9, QFont::Normal), textWidth, 2);
    }
    const double nameHeight = 14;
    const double subtitleHeight = 12.0 * look.subtitle.size();
    double y = thumb.center().y() - (nameHeight + 2 + subtitleHeight) / 2;
    painter.setFont(textFont(11, QFont::Bold));
    painter.setPen(QColor::fromRgba(kDarkText));
    painter.drawStaticText(QPointF(textLeft, y), look.name);
    y += nameHeight + 2;
    painter.setFont(textFont(9, QFont::Normal));
    painter.setPen(QColor::fromRgba(kGreyText));
    for (const QStaticText& line : look.subtitle) {
        painter.drawStaticText(QPointF(textLeft, y), line);
        y += 12;
    }

    if (!prompt.isEmpty()) {
        const QRectF promptBox(box.left() + 11, thumb.bottom() + 6, box.width() - 22,
                               box.bottom() - 11 - thumb.bottom() - 6);
        fillRounded(painter, promptBox, 6, QColor::fromRgba(0xFFF5F3EF));
        if (look.extraFor != prompt) {
            look.extraFor = prompt;
            look.extra = linesOf(prompt, textFont(9, QFont::Normal, true), promptBox.width() - 12, 4);
        }
        painter.setFont(textFont(9, QFont::Normal, true));
        painter.setPen(QColor::fromRgba(kGreyText));
        double line = promptBox.top() + 6;
        for (const QStaticText& text : look.extra) {
            painter.drawStaticText(QPointF(promptBox.left() + 6, line), text);
            line += 11.7;
        }
    }
}

void WfCanvasPainter::paintUploadBody(QPainter& painter, const WfNode& node, CardLook& look,
                                      const QRectF& box)
{
    const QColor color = node.blueprint.color;
    const QRectF tile(box.left() + 10, box.top() + 8, 22, 22);
    fillRounded(painter, tile, 6, withAlpha(color, 0.1));
    drawGlyph(painter, node.blueprint.icon, QRectF(tile.center() - QPointF(6.5, 6.5), QSizeF(13, 13)), color);
    const double nameLeft = tile.right() + 6;
    if (look.nameFor != node.blueprint.name) {
        look.nameFor = node.blueprint.name;
        const QFont font = textFont(10, QFont::Bold);
        look.name = elidedLine(node.blueprint.name, font, box.right() - 10 - nameLeft);
    }
    painter.setFont(textFont(10, QFont::Bold));
    painter.setPen(QColor::fromRgba(kDarkText));
    painter.drawStaticText(QPointF(nameLeft, tile.center().y() - look.name.size().height() / 2), look.name);

    const QRectF preview = previewRect(box);
    const bool nonImage = WfMediaKind::isNonImageData(*node.outputBytes);
    if (!nonImage && look.picture.isNull() && !look.pictureFailed) {
        // Its picture has not come yet.
        fillRounded(painter, preview, 8, withAlpha(color, 0.1));
    } else if (nonImage || look.pictureFailed) {
        fillRounded(painter, preview, 8, withAlpha(color, 0.1));
        if (nonImage)
            drawGlyph(painter, QStringLiteral("insert_drive_file"),
                      QRectF(preview.center() - QPointF(14, 14), QSizeF(28, 28)), color);
        else
            drawGlyph(painter, QStringLiteral("broken_image"),
                      QRectF(preview.center() - QPointF(10, 10), QSizeF(20, 20)),
                      QColor::fromRgba(kGreyText));
    } else {
        painter.drawImage(preview, look.picture);
    }

    const QString caption = WfCardText::uploadCaption(node);
    if (look.subtitleFor != caption) {
        look.subtitleFor = caption;
        const QFont font = textFont(8, QFont::Normal);
        look.subtitle = {elidedLine(caption, font, box.width() - 16)};
    }
    painter.setFont(textFont(8, QFont::Normal));
    painter.setPen(QColor::fromRgba(kGreyText));
    painter.drawStaticText(QPointF(box.left() + 8, box.bottom() - 6 - kCaptionHeight),
                           look.subtitle.value(0));
}

void WfCanvasPainter::paintNoteBody(QPainter& painter, const WfNode& node, CardLook& look, const QRectF& box)
{
    drawGlyph(painter, QStringLiteral("sticky_note_2"), QRectF(box.left() + 10, box.top() + 10, 14, 14),
              QColor::fromRgba(0xFFFFA726));
    if (look.nameFor != QLatin1String("Ghi Chú")) {
        look.nameFor = QStringLiteral("Ghi Chú");
        look.name = staticText(look.nameFor, textFont(10, QFont::Bold));
    }
    painter.setFont(textFont(10, QFont::Bold));
    painter.setPen(QColor::fromRgba(0xFFE65100));
    painter.drawStaticText(QPointF(box.left() + 28, box.top() + 10), look.name);

    const QVariant value = node.config.value(QStringLiteral("note"));
    const QString text = value.isNull() ? QStringLiteral("Nhập ghi chú...") : value.toString();
    const QRectF area(box.left() + 10, box.top() + 30, box.width() - 20, box.height() - 40);
    if (look.extraFor != text || look.extra.isEmpty()) {
        look.extraFor = text;
        look.extra = linesOf(text, textFont(10, QFont::Normal), area.width(), int(area.height() / 14) + 1);
    }
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setFont(textFont(10, QFont::Normal));
    painter.setPen(QColor::fromRgba(kDarkText));
    double y = area.top();
    for (const QStaticText& line : look.extra) {
        // The line that does not fit fades out.
        if (y + 14 > area.bottom())
            painter.setOpacity(0.35);
        painter.drawStaticText(QPointF(area.left(), y), line);
        y += 14;
    }
    painter.restore();
}

void WfCanvasPainter::paintEmptyHint(QPainter& painter, QSizeF area)
{
    const QColor gold = QColor::fromRgba(kGold);
    const QFont title = textFont(13, QFont::DemiBold);
    const QFont line = textFont(11, QFont::Normal);
    const double titleHeight = QFontMetricsF(title).height();
    const double lineHeight = QFontMetricsF(line).height();
    const double total = 70 + 14 + titleHeight + 5 + lineHeight;
    const double top = (area.height() - total) / 2;
    const QRectF box((area.width() - 70) / 2, top, 70, 70);
    painter.setBrush(withAlpha(gold, 0.07));
    painter.setPen(QPen(withAlpha(gold, 0.18), 1));
    painter.drawRoundedRect(box, 20, 20);
    drawGlyph(painter, QStringLiteral("account_tree"), QRectF(box.center() - QPointF(17, 17), QSizeF(34, 34)),
              withAlpha(gold, 0.45));
    painter.setFont(title);
    painter.setPen(QColor::fromRgba(kGreyText));
    painter.drawText(QRectF(0, box.bottom() + 14, area.width(), titleHeight), Qt::AlignHCenter,
                     QStringLiteral("Kéo node từ thư viện vào đây để bắt đầu"));
    painter.setFont(line);
    painter.setPen(QColor::fromRgba(0xFFBBBBBB));
    painter.drawText(QRectF(0, box.bottom() + 14 + titleHeight + 5, area.width(), lineHeight),
                     Qt::AlignHCenter, QStringLiteral("Tự do thiết kế pipeline Velantis của bạn"));
}

void WfCanvasPainter::paintZoomLabel(QPainter& painter, QSizeF area, double zoom)
{
    const QFont font = textFont(10, QFont::Normal);
    const QString text = zoomLabel(zoom);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
    const QRectF box(QPointF(area.width() - 8 - size.width(), area.height() - 8 - size.height()), size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 138));
    painter.drawRoundedRect(box, 6, 6);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 179));
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace velantis

#include "features/dashboard/tools/workflow/wf_canvas_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_blueprint.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_canvas_controller.h"
#include "features/dashboard/tools/workflow/wf_canvas_fields.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter_parts.h"
#include "features/dashboard/tools/workflow/wf_wire_geometry.h"

// The painter's frame, background, hints and its answers about areas. Its wires are drawn in
// wf_canvas_painter_wires.cpp, its cards in wf_canvas_painter_cards.cpp, and the pictures it keeps of
// them are placed and cached in wf_canvas_painter_pictures.cpp; wf_canvas_painter_parts.h holds what
// they share.

namespace velantis {

using namespace WfCanvasPaint;

WfCanvasPainter::WfCanvasPainter()
    : plainShadow_(kCardRadius, 5, QColor(0, 0, 0, 13), QPointF(0, 2)),
      goldGlow_(kCardRadius, 10, withAlpha(AppTheme::kPrimary, 0.18), QPointF(0, 2)),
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

bool WfCanvasPainter::warmShadows(qreal ratio, int step)
{
    SoftShadow* const shadows[] = {&plainShadow_, &doneGlow_, &goldGlow_, &errorGlow_, &closeShadow_};
    if (step < 0 || step >= int(std::size(shadows)))
        return false;
    // A card of the common size (any card large enough shares the blur), or the close button's circle.
    const bool close = step == int(std::size(shadows)) - 1;
    const QRectF box = close ? QRectF(24, 24, 20, 20) : QRectF(24, 24, 200, 72).adjusted(-1, -1, 1, 1);
    QImage scratch((QSizeF(box.right() + 24, box.bottom() + 24) * ratio).toSize(),
                   QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    scratch.fill(Qt::transparent);
    QPainter into(&scratch);
    shadows[step]->paint(into, box);
    return step + 1 < int(std::size(shadows));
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

void WfCanvasPainter::paintEmptyHint(QPainter& painter, QSizeF area)
{
    const QColor gold = QColor::fromRgba(AppTheme::kPrimary);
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

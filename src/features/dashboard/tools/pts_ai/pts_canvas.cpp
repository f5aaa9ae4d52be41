#include "features/dashboard/tools/pts_ai/pts_canvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>

#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_mask.h"
#include "ui/icon_font.h"

namespace velantis {
namespace {

constexpr char16_t kUploadGlyph = 0xe2c3; // cloud_upload
constexpr char16_t kSparkle = 0xe65f;     // auto_awesome
constexpr char16_t kCompareArrows = 0xe915;
constexpr QSizeF kDropZone{380, 320};
constexpr qreal kCardWidth = 300;
constexpr qreal kCardHeight = 210;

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

void drawFitted(QPainter& painter, const QImage& image, const QRectF& box)
{
    if (!image.isNull())
        painter.drawImage(box, image);
}

} // namespace

PtsCanvas::PtsCanvas(PtsAiWorkspaceState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("ptsCanvas"));
    setAcceptDrops(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(false);
    setMinimumSize(320, 240);
}

QPointF PtsCanvas::toContent(const QPointF& point) const
{
    const QPointF centre = QRectF(rect()).center();
    return centre + (point - centre - state_.pan) / state_.zoom;
}

QPointF PtsCanvas::toWidget(const QPointF& content) const
{
    const QPointF centre = QRectF(rect()).center();
    return centre + state_.pan + (content - centre) * state_.zoom;
}

QRectF PtsCanvas::photoRect() const
{
    return PtsMask::fitted(QRectF(rect()), QSizeF(state_.photoSize));
}

QPointF PtsCanvas::imagePointAt(const QPointF& point) const
{
    return PtsMask::toImage(toContent(point), photoRect(), QSizeF(state_.photoSize));
}

double PtsCanvas::imageUnitsPerContentUnit() const
{
    const QRectF fitted = photoRect();
    return fitted.isEmpty() ? 1.0 : state_.photoSize.width() / fitted.width();
}

QRectF PtsCanvas::dropZoneRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - kDropZone.width() / 2, centre.y() - kDropZone.height() / 2, kDropZone.width(),
            kDropZone.height()};
}

double PtsCanvas::dividerX() const
{
    return toWidget(QPointF(width() * state_.compareSplit, 0)).x();
}

QRectF PtsCanvas::dropCircle() const
{
    const QRectF box = dropZoneRect();
    return {box.center().x() - 40, box.top() + 52 - 4, 80, 80};
}

QRectF PtsCanvas::progressCircle() const
{
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - 36, centre.y() - kCardHeight / 2 + 28 - 4, 72, 72};
}

void PtsCanvas::updatePulse()
{
    if (state_.processing)
        update(progressCircle().toAlignedRect());
    else if (state_.showsDropZone())
        update(dropCircle().toAlignedRect());
}

void PtsCanvas::paintChecker(QPainter& painter, const QSize& size)
{
    for (int row = 0; row * kCheckerSquare < size.height(); ++row)
        for (int column = 0; column * kCheckerSquare < size.width(); ++column)
            painter.fillRect(
                QRect(column * kCheckerSquare, row * kCheckerSquare, kCheckerSquare, kCheckerSquare),
                QColor((column + row) % 2 == 0 ? 0xFFE8E8E8 : 0xFFF5F5F5));
}

void PtsCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(0xFFFAF9F7));
    paintChecker(painter, size());
    if (state_.showsDropZone())
        paintDropZone(painter);
    else
        paintContent(painter);
    if (state_.processing)
        paintProgress(painter);
}

void PtsCanvas::paintDropZone(QPainter& painter)
{
    const PtsTool& tool = state_.tool();
    const QRectF box = dropZoneRect();
    painter.setPen(QPen(QColor(0xFFE8E4DD), 2));
    painter.setBrush(QColor(0xFFFAFAFA));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 20, 20);

    const qreal diameter = 72 * state_.pulse;
    const QRectF circle(box.center().x() - diameter / 2, box.top() + 88 - diameter / 2, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toolGradient(tool, circle));
    painter.drawEllipse(circle);
    const qreal glyph = 32 * state_.pulse;
    IconFont::paint(painter, kUploadGlyph,
                    QRectF(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph),
                    Qt::white);

    painter.setPen(QColor(0xFF1A1A1A));
    painter.setFont(textFont(16, QFont::DemiBold));
    painter.drawText(QRectF(box.left(), box.top() + 144, box.width(), 24), Qt::AlignCenter,
                     QStringLiteral("Kéo thả hoặc nhấn để tải ảnh"));
    painter.setPen(QColor(0xFF9E9E9E));
    painter.setFont(textFont(12, QFont::Normal));
    painter.drawText(QRectF(box.left(), box.top() + 172, box.width(), 20), Qt::AlignCenter,
                     QStringLiteral("PNG, JPG, WEBP — tối đa 20MB"));

    const QString pick = QStringLiteral("Chọn ảnh");
    const QFont pillFont = textFont(13, QFont::Bold);
    const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(pick) + 40;
    const QRectF pill(box.center().x() - pillWidth / 2, box.top() + 214, pillWidth, 38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toolGradient(tool, pill));
    painter.drawRoundedRect(pill, 19, 19);
    painter.setPen(Qt::white);
    painter.setFont(pillFont);
    painter.drawText(pill, Qt::AlignCenter, pick);
}

void PtsCanvas::paintContent(QPainter& painter)
{
    painter.save();
    painter.setClipRect(rect());
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre + state_.pan);
    painter.scale(state_.zoom, state_.zoom);
    painter.translate(-centre);
    if (state_.showsCompare()) {
        paintCompare(painter);
    } else if (state_.resultBytes) {
        drawFitted(painter, state_.resultImage, PtsMask::fitted(QRectF(rect()), QSizeF(state_.resultSize)));
    } else if (state_.inputBytes) {
        drawFitted(painter, state_.photoImage, photoRect());
    }
    if (state_.showsBrush())
        paintStrokes(painter);
    painter.restore();
}

void PtsCanvas::paintCompare(QPainter& painter)
{
    const QRectF area(rect());
    drawFitted(painter, state_.resultImage, PtsMask::fitted(area, QSizeF(state_.resultSize)));
    const double splitX = area.width() * state_.compareSplit;
    painter.save();
    painter.setClipRect(QRectF(0, 0, splitX, area.height()), Qt::IntersectClip);
    drawFitted(painter, state_.photoImage, photoRect());
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(splitX - 1, 0, 2, area.height()));
    const QRectF handle(splitX - 16, area.height() / 2 - 16, 32, 32);
    for (int i = 4; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.38 / 4)));
        painter.drawEllipse(handle.adjusted(-i, -i + 2, i, i + 2));
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(handle);
    IconFont::paint(painter, kCompareArrows, handle.adjusted(7, 7, -7, -7), Qt::black);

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
}

void PtsCanvas::paintStrokes(QPainter& painter)
{
    const QRectF fitted = photoRect();
    const QSizeF image(state_.photoSize);
    const double perUnit = imageUnitsPerContentUnit();
    QList<Stroke> all = state_.strokes;
    if (state_.currentStroke)
        all.append(*state_.currentStroke);
    for (const Stroke& stroke : all) {
        const QColor colour = stroke.erase ? QColor(0, 0, 0, int(255 * 0.6)) : QColor(255, 255, 255, 128);
        const qreal width = stroke.size / perUnit;
        if (stroke.points.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(PtsMask::fromImage(stroke.points.first(), fitted, image), width / 2,
                                width / 2);
            continue;
        }
        QPainterPath path(PtsMask::fromImage(stroke.points.first(), fitted, image));
        for (qsizetype i = 1; i < stroke.points.size(); ++i)
            path.lineTo(PtsMask::fromImage(stroke.points.at(i), fitted, image));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.setPen(
            QPen(QColor(255, 255, 255, int(255 * 0.9)), 1.5 / state_.zoom, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(path);
    }
}

void PtsCanvas::paintProgress(QPainter& painter)
{
    const PtsTool& tool = state_.tool();
    painter.fillRect(rect(), QColor(255, 255, 255, int(255 * 0.85)));
    const QPointF centre = QRectF(rect()).center();
    const QRectF card(centre.x() - kCardWidth / 2, centre.y() - kCardHeight / 2, kCardWidth, kCardHeight);
    for (int i = 6; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.08 / 6)));
        painter.drawRoundedRect(card.adjusted(-i * 2, -i * 2 + 8, i * 2, i * 2 + 8), 20 + i, 20 + i);
    }
    painter.setPen(QPen(QColor(0xFFE8E4DD), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 20, 20);

    const qreal diameter = 64 * state_.pulse;
    const QRectF circle(centre.x() - diameter / 2, card.top() + 28 + 32 - diameter / 2, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toolGradient(tool, circle));
    painter.drawEllipse(circle);
    const qreal glyph = 28 * state_.pulse;
    IconFont::paint(painter, kSparkle,
                    QRectF(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph),
                    Qt::white);

    painter.setPen(QColor(0xFF1A1A1A));
    painter.setFont(textFont(14, QFont::DemiBold));
    painter.drawText(QRectF(card.left() + 28, card.top() + 108, card.width() - 56, 22), Qt::AlignCenter,
                     state_.progress.text);
    const QRectF bar(card.left() + 28, card.top() + 144, card.width() - 56, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFFEEEEEE));
    painter.drawRoundedRect(bar, 3, 3);
    painter.setBrush(QColor(tool.gradientFirst));
    painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * state_.progress.value, 6), 3, 3);
    painter.setPen(QColor(0xFF6B6B6B));
    painter.setFont(textFont(12, QFont::DemiBold));
    painter.drawText(QRectF(card.left() + 28, card.top() + 160, card.width() - 56, 20), Qt::AlignCenter,
                     state_.progress.percentText());
}

void PtsCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || state_.processing)
        return;
    const QPointF point = event->position();
    last_ = point;
    if (state_.showsDropZone()) {
        if (dropZoneRect().contains(point))
            state_.pickImage();
        return;
    }
    if (state_.showsBrush()) {
        drag_ = Drag::Drawing;
        state_.beginStroke(imagePointAt(point));
    } else {
        drag_ = state_.showsCompare() ? Drag::Divider : Drag::Panning;
    }
}

void PtsCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    const QPointF move = point - last_;
    last_ = point;
    switch (drag_) {
    case Drag::Drawing:
        state_.extendStroke(imagePointAt(point));
        break;
    case Drag::Divider:
        state_.moveDivider(move.x() / state_.zoom / width());
        break;
    case Drag::Panning:
        state_.panBy(move);
        break;
    case Drag::None:
        break;
    }
}

void PtsCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (drag_ == Drag::Drawing)
        state_.endStroke();
    drag_ = Drag::None;
}

void PtsCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (state_.showsDropZone() && !state_.processing && !urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void PtsCanvas::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!state_.showsDropZone() || urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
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
        state_.pinch(pinchScale_, focus - pinchFocus_);
        pinchFocus_ = focus;
        break;
    default:
        break;
    }
    event->accept();
    return true;
}

} // namespace velantis

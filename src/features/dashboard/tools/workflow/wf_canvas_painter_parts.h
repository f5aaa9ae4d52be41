#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "features/dashboard/tools/workflow/wf_canvas_painter.h"

class QPainter;

namespace velantis {

class WfNode;

// What the canvas painter's files share: its measures and colours, its cached words and glyphs, where a
// card shows its picture, and how a kept picture is placed on the device. For the painter alone.
namespace WfCanvasPaint {

constexpr QRgb kErrorColor = 0xFFC62828;
constexpr QRgb kDoneColor = 0xFF2E7D32;
constexpr QRgb kNoteFill = 0xFFFFF8E1;
constexpr QRgb kNoteBorder = 0xFFFFCC80;
constexpr QRgb kGreyText = 0xFF7A7A7A;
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
// The height of an upload card's caption line.
constexpr double kCaptionHeight = 11;

QColor withAlpha(QRgb rgb, double opacity);
QColor withAlpha(const QColor& base, double opacity);
QFont textFont(int pixelSize, int weight, bool italic = false);
// Glyphs laid out once per glyph and size.
void drawGlyph(QPainter& painter, const QString& iconName, const QRectF& area, const QColor& color);
QStaticText staticText(const QString& text, const QFont& font);
// The text broken into at most `maxLines` lines of `width`, the last cut with an ellipsis, laid out once
// for each wording, font and width: the cards of one type share their words, and a workflow of twenty of
// them opened would lay them out twenty times in its first frame. A `maxLines` of 0 stands for one line
// cut with an ellipsis where it is wider.
QList<QStaticText> linesOf(const QString& text, const QFont& font, double width, int maxLines);
QStaticText elidedLine(const QString& text, const QFont& font, double width);
// Bytes held by a cache are the same as a node's when they share their storage: held storage is never
// freed, so no other bytes can come to lie at its address.
bool sameBytes(const std::optional<QByteArray>& held, const std::optional<QByteArray>& bytes);
// Where a standard card shows its picture, state icon or spinner.
QRectF thumbRect(const WfNode& node, const QRectF& box);
// Where an upload card shows its picture, below its name and above its caption.
QRectF previewRect(const QRectF& box);
void fillRounded(QPainter& painter, const QRectF& box, double radius, const QColor& color);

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

Placement placementOf(const QPainter& painter, const QRectF& outer);
// A transparent picture for that placement and a painter on it whose canvas units land where they
// would on the device.
QImage pictureFor(const Placement& placed);
void beginOn(QPainter& into, QImage& picture, const Placement& placed, const QRectF& outer);
void drawPlaced(QPainter& painter, const Placement& placed, const QImage& picture);

} // namespace WfCanvasPaint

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

} // namespace velantis

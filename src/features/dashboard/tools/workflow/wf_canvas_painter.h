#pragma once

#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "ui/soft_shadow.h"

class QPainter;

namespace velantis {

class WfNode;
class WfState;
struct WfCanvasFields;

// Draws the workflow canvas into a painter whose origin is the canvas area's top-left corner: the
// screen-fixed grid, then under the pan and zoom the wires, the pending wire, the cards with their ports and
// the marquee, then the empty-state hint and the zoom label. Only what lies in the visible part is drawn (a
// wire by the bounds of its curve), and of it only the dirty part when one is given. A card's picture is read
// once for each node and bytes, on a worker thread and at the size it is shown, never while painting: the
// card is drawn without it until it comes, and then pictureReady names the card to draw again. The bytes a
// picture was read from are held, so that other bytes are never taken for them. A card's texts are laid out
// once for each wording, shared by all cards. The screen-fixed background and grid are kept as one picture of
// the area, copied where a frame draws. Each card in view is kept drawn, words included, in a picture of its
// own until the card, its state or the zoom changes, so that a frame copies pictures instead of drawing every
// frame, handle, shadow and text anew (as a graphics view's items cached in device coordinates are); a
// running card's glow and spinner are drawn over it. What cards that look alike share (frame, shadow or
// glow, the fill of the picture's place) is drawn once and copied for each, with the same pixels as
// drawn anew, so that a workflow opened costs its first frame little more than its words and handles.
// Close enough for a wire to be wider than a pixel, each still wire in view is kept the same way until its
// shape, colour or the zoom changes (from its second frame at a zoom: the first strokes it, as a frame at a
// zoom being turned would throw the picture away). forget() drops what a node left. It changes nothing of
// what it draws. UI thread only.
class WfCanvasPainter final {
public:
    struct Frame {
        QSizeF area;
        const WfState* graph = nullptr;
        const WfCanvasFields* fields = nullptr;
        // Opacity of a running card's glow, 0.1..0.5.
        double pulse = 0.3;
        // How far a running card's spinner has turned, in turns (0..1).
        double spin = 0;
        // The part of the area to draw again (the rest is left as it is); empty for the whole area.
        QRectF dirty;
    };

    WfCanvasPainter();
    ~WfCanvasPainter();

    void paint(QPainter& painter, const Frame& frame);
    // Called on the UI thread with the uid of a card whose picture has come since it was drawn.
    void setPictureReady(std::function<void(const QString& uid)> ready) { pictureReady_ = std::move(ready); }
    // Pictures asked for and not come yet.
    int pendingPictures() const;
    void forget(const QString& uid);
    void forgetAll();
    // How many cards and wires are kept as pictures: of those in view at the last frame.
    int cachedCards() const;
    int cachedWires() const;

    static void paintGrid(QPainter& painter, QSizeF area);
    // Loads the fonts of the cards' words and icons and draws their glyphs once, out of sight: the first
    // workflow opened in a process would otherwise pay for it in its first frame. UI thread only.
    static void warmUp();
    // Blurs this painter's card shadows and glows for `ratio` out of sight, one a call (`step` from 0):
    // the first frame of an opened workflow would otherwise blur each of them in its turn. False once
    // `step` is past the last. UI thread only.
    bool warmShadows(qreal ratio, int step);
    // The colour of a wire into `target`: done, failed, running, else the source type's colour.
    static QColor wireColor(const WfNode& source, const WfNode& target);
    static QString zoomLabel(double zoom);
    // The part of the canvas (in canvas units) that an area of that size shows.
    static QRectF visibleRect(QSizeF area, QPointF pan, double zoom);
    // The part of an area of that size (in its pixels) that shows the run state of the node with that
    // uid: its card with all that sticks out of it, and the wires into it, whose colour follows the
    // node's state. Empty when the graph holds no such node.
    static QRegion flagArea(QSizeF area, const WfState& graph, const WfCanvasFields& fields,
                            const QString& uid);
    // The part of an area of that size that shows the card of that node, with all that sticks out of
    // it; empty when the graph holds no such node.
    static QRect cardArea(QSizeF area, const WfState& graph, const WfCanvasFields& fields,
                          const QString& uid);

private:
    struct CardLook;
    struct CardImage;
    // A card's frame with its shadow or glow and the fill of its picture's place, drawn once for every
    // card that looks the same there (type, state, size, zoom and subpixel position) and copied: the
    // blank a card is drawn on.
    struct Blank {
        QImage image;
        bool asked = false;
        quint64 shownIn = 0;
    };
    // Its zoom, subpixel position and pixel ratio, the card's size, colour, the fill of its picture's
    // place and where it is, and its state.
    using BlankKey = std::tuple<double, int, int, double, double, double, QRgb, double, double, int>;
    struct WireImage;
    // A wire's ends: the uids of its source and target.
    using WireKey = QPair<QString, QString>;

    // Wires reaching into `toDraw`, each cut to what `visible` can show.
    void paintWires(QPainter& painter, const Frame& frame, const QRectF& visible, const QRectF& toDraw);
    void paintFlow(QPainter& painter, QPointF from, QPointF to, const QColor& color, double phase);
    // A still wire from its kept picture; false when it is too large for one (the caller draws it).
    bool paintWireImage(QPainter& painter, const WireKey& key, QPointF from, QPointF to, const QColor& paint,
                        const QRectF& outer);
    void paintCard(QPainter& painter, const WfNode& node, const Frame& frame);
    void paintCardImage(QPainter& painter, const WfNode& node, const QRectF& box, bool highlighted,
                        bool source);
    void paintCardContent(QPainter& painter, const WfNode& node, const QRectF& box, bool highlighted,
                          bool source);
    // The card's blank (frame and the fill of its picture's place), then the rest of it.
    void paintBlank(QPainter& painter, const WfNode& node, const QRectF& box, bool highlighted, bool source,
                    double thumbFill);
    void paintCardRest(QPainter& painter, const WfNode& node, const QRectF& box, bool source);
    // The opacity of the card colour that fills its picture's place; 0 where none does.
    static double thumbFillOf(const WfNode& node, const CardLook& look);
    // The card's blank where the painter shows it, made once a card asked for it before; null when it is
    // to be drawn anew.
    const QImage* blankFor(const QPainter& painter, const WfNode& node, const CardLook& look,
                           const QRectF& box, bool highlighted, bool source);
    void dropOldBlanks();
    void paintPulse(QPainter& painter, const WfNode& node, const QRectF& box, double pulse);
    void paintSpinner(QPainter& painter, const WfNode& node, const QRectF& box, double spin);
    // Asks for the card's picture when its bytes are not those it was read from.
    void preparePicture(const WfNode& node, CardLook& look, const QRectF& box);
    static QCoro::Task<void> fetchPicture(std::weak_ptr<WfCanvasPainter*> self, std::weak_ptr<CardLook> look,
                                          QString uid, quint64 generation, QByteArray bytes, QSize pixels);
    void paintFrame(QPainter& painter, const WfNode& node, const QRectF& box, bool highlighted, bool source,
                    bool shadows);
    void paintStandardBody(QPainter& painter, const WfNode& node, CardLook& look, const QRectF& box);
    void paintUploadBody(QPainter& painter, const WfNode& node, CardLook& look, const QRectF& box);
    void paintNoteBody(QPainter& painter, const WfNode& node, CardLook& look, const QRectF& box);
    void paintPorts(QPainter& painter, const WfNode& node, const QRectF& box, bool source);
    // The background and the grid of the part `drawn` of an area of that size.
    void paintBackground(QPainter& painter, QSizeF area, const QRectF& drawn);
    void paintEmptyHint(QPainter& painter, QSizeF area);
    void paintZoomLabel(QPainter& painter, QSizeF area, double zoom);
    CardLook& lookOf(const WfNode& node);
    const QImage& ringSprite(const QColor& color);

    // Lets a picture that comes after the painter is gone find nothing.
    std::shared_ptr<WfCanvasPainter*> self_;
    std::function<void(const QString&)> pictureReady_;
    QHash<QString, std::shared_ptr<CardLook>> looks_;
    QHash<QString, std::shared_ptr<CardImage>> images_;
    QHash<WireKey, std::shared_ptr<WireImage>> wireImages_;
    bool detail_ = true;
    quint64 frameCount_ = 0;
    // How many pixels of pictures of cards not pictured before one frame may make (about four cards
    // at zoom 1), and how many it made so far.
    static constexpr qint64 kNewCardPixelsPerFrame = 200'000;
    qint64 newCardPixels_ = 0;
    QHash<QRgb, QImage> rings_;
    std::map<BlankKey, Blank> blanks_;
    qint64 blankPixels_ = 0;
    static constexpr qint64 kMaxBlankPixels = 4'000'000;
    static constexpr quint64 kBlankFrames = 120;
    QImage background_;
    SoftShadow plainShadow_;
    SoftShadow goldGlow_;
    SoftShadow doneGlow_;
    SoftShadow errorGlow_;
    SoftShadow closeShadow_;
    QHash<QRgb, std::shared_ptr<SoftShadow>> pulseGlows_;
};

} // namespace velantis

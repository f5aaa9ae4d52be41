#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "features/dashboard/tools/pts_ai/pts_canvas_geometry.h"
#include "features/dashboard/tools/pts_ai/pts_progress.h"
#include "features/dashboard/tools/pts_ai/stroke.h"
#include "ui/screen_state.h"

class QTimer;

namespace velantis {

class ClockTimer;
struct OneClickServices;
struct PtsTool;

// The photo workspace of one tool: the photo, the tool's control values and description, the brush
// strokes (in the photo's own pixels), the canvas's zoom and pan, the run and its result. It lives
// with its page (a new one each time a tool is opened) and holds no widget: the page's top bar,
// canvas and sidebar read its fields and call its operations, the canvas passes in its pointer
// positions and its size, and what only the page can do (show the fields, repaint a part, a
// message, the file dialog) it asks of its Host.
//
// A run (process) reads the balance first and starts nothing below the price or on a failed read;
// its paid part (PtsRun) holds what it needs by value, so once the page is gone the run still
// charges and saves but touches nothing here. Pictures are decoded off the UI thread at the size
// shown; the bytes as read go to the service. Every message is a dark snack bar over the page,
// shown only while it lives. UI thread only.
class PtsAiWorkspaceState final : public ScreenState {
    Q_OBJECT
public:
    class Host {
    public:
        virtual ~Host() = default;
        // Any field may have changed: show them all.
        virtual void showState() = 0;
        // Narrower changes, each repainting its own part of the canvas.
        virtual void pulseChanged() = 0;
        virtual void progressTicked() = 0;
        virtual void strokeTipMoved() = 0;
        // A stroke was finished: it is the last of `strokes`.
        virtual void strokeFinished() = 0;
        virtual void dividerMoved(double previousSplit) = 0;
        // Whether the canvas can be seen now.
        virtual bool canvasSeen() const = 0;
        // A message over the page, shown only while the page is.
        virtual void showSnack(const QString& text) = 0;
        // The open-file dialog for one file of `extensions`; nothing when cancelled.
        virtual QCoro::Task<std::optional<QString>> chooseFile(QString title, QString filterName,
                                                               QStringList extensions) = 0;
    };

    static constexpr qint64 kLargestPhoto = 20 * 1024 * 1024;
    static constexpr double kMinZoom = 0.3;
    static constexpr double kMaxZoom = 5.0;
    static constexpr double kMinBrush = 5;
    static constexpr double kMaxBrush = 120;

    // `host` and `tool` outlive the state; `parent` (the page) owns it. The host is first asked to
    // show the fields at the first change, so a page builds its widgets and then calls refresh().
    PtsAiWorkspaceState(Host& host, const PtsTool& tool, OneClickServices services,
                        QObject* parent = nullptr);
    ~PtsAiWorkspaceState() override;

    const PtsTool& tool() const { return tool_; }

    // ---- Fields ----
    std::optional<QByteArray> inputBytes;
    std::optional<QByteArray> resultBytes;
    bool processing = false;
    bool readingBalance = false;
    PtsProgress progress;
    std::unique_ptr<ClockTimer> progressTimer;
    double compareSplit = 0.5;
    bool compareMode = false;
    QList<Stroke> strokes;
    std::optional<Stroke> currentStroke;
    double brushSize = 30;
    bool eraseMode = false;
    QVariantMap ctrl;
    double zoom = 1;
    QPointF pan;
    // The pulsing circles' scale, 0.9..1.1, while they pulse.
    double pulse = 1;

    // The pictures as shown: decoded at display size, with the photo's and the result's own sizes.
    QImage photoImage;
    QSize photoSize;
    QImage resultImage;
    QSize resultSize;

    // The canvas area's size, set by the canvas as it changes; the pointer and the brush map through it.
    QSizeF area;
    // The canvas's current mapping between its area, the content and the photo's pixels.
    PtsCanvasGeometry geometry() const { return geometryOf(area); }
    PtsCanvasGeometry geometryOf(const QSizeF& areaSize) const;

    // ---- Operations ----
    QCoro::Task<void> process();
    QString buildPrompt() const;
    QString description() const;
    void setDescription(const QString& text);
    // The credit line's text, or "" when nothing is charged.
    QString creditInfo() const;
    // Whether the action button takes a press now.
    bool canProcess() const;
    static bool canProcess(const PtsTool& tool, bool processing, bool hasPhoto, const QString& description);

    // The open-file dialog for one PNG, JPG or WEBP image; then loadFile().
    QCoro::Task<void> pickImage();
    // Takes the file at `path` as the new photo after the checks (size, type, decoding); on a refusal
    // a message and nothing changes.
    QCoro::Task<void> loadFile(QString path);
    // "Làm lại": the result, the compare view and the strokes go; photo, zoom and pan stay.
    void redo();
    // "Tải xuống": another gallery copy of the result.
    QCoro::Task<void> download();
    void toggleCompare();
    void setControl(const QString& key, const QVariant& value);
    void setBrushSize(double size);
    void setEraseMode(bool erase);
    void clearStrokes();

    // Brush gestures, in photo pixels. A stroke takes the brush size and mode it begins with; a move
    // adds its point in place and repaints that segment alone.
    void beginStroke(const QPointF& imagePoint);
    void extendStroke(const QPointF& imagePoint);
    void endStroke();
    // The canvas's primary button, at points of its area: a drag draws while the brush shows, moves
    // the divider while the compare view shows, and pans otherwise; a press on the drop zone opens the
    // picker. Nothing starts during a run.
    void press(const QPointF& point);
    void move(const QPointF& point);
    void release();
    // Pinch: `scaleSinceStart` is the factor measured from the gesture's start; the zoom compounds.
    void pinch(double scaleSinceStart, const QPointF& focalMove);
    void panBy(const QPointF& move);
    void moveDivider(double fraction);

    // What the canvas shows.
    bool showsDropZone() const;
    bool showsBrush() const;
    bool showsCompare() const;

    void snack(const QString& text);

    // Runs the pulsing circles only while one is shown (the drop zone or the progress card) and the
    // canvas can be seen; stops them otherwise, so an idle page costs nothing.
    void syncPulse();
    bool pulseRunning() const;

    // Shows the fields now (the page, once its widgets are built).
    void refresh() { sync(); }

protected:
    void sync() override;

private:
    enum class Drag { None, Drawing, Divider, Panning };

    void tick(qint64 startMs);
    QCoro::Task<void> decodeResult(QByteArray bytes);

    Host& host_;
    const PtsTool& tool_;
    // Held apart so that this header names no screen type.
    std::unique_ptr<const OneClickServices> services_;
    QString description_;
    Drag drag_ = Drag::None;
    QPointF last_;
    // The breath's clock: a plain timer at a slow rate, and the time it has run before its last pause.
    QTimer* pulseTimer_ = nullptr;
    QElapsedTimer pulseClock_;
    qint64 pulseBeforeMs_ = 0;
    int resultGeneration_ = 0;
};

} // namespace velantis

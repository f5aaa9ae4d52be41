// The photo workspace's state on its own, with no page and no widget: the canvas's pointer comes in
// as points of an area whose size is given, as the canvas passes them.
#include <gtest/gtest.h>

#include "features/dashboard/one_click/fake_one_click.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "support/test_images.h"

namespace velantis::test {
namespace {

// Host with no-op painting callbacks; it counts tip moves, finished strokes, divider moves and
// file dialogs and records snack texts, and canvasSeen is always false.
class RecordingHost final : public PtsAiWorkspaceState::Host {
public:
    void showState() override {}
    void pulseChanged() override {}
    void progressTicked() override {}
    void strokeTipMoved() override { ++tipMoves; }
    void strokeFinished() override { ++strokesFinished; }
    void dividerMoved(double) override { ++dividerMoves; }
    bool canvasSeen() const override { return false; }
    void showSnack(const QString& text) override { snacks.append(text); }
    // Each call counts a dialog and returns nullopt, as a cancelled picker would, so a press on
    // the drop zone loads nothing.
    QCoro::Task<std::optional<QString>> chooseFile(QString, QString, QStringList) override
    {
        ++fileDialogs;
        co_return std::nullopt;
    }

    int tipMoves = 0;
    int strokesFinished = 0;
    int dividerMoves = 0;
    int fileDialogs = 0;
    QStringList snacks;
};

class PtsWorkspaceState : public ::testing::Test {
protected:
    // The tool id must be in the catalogue, since findPtsTool's result is dereferenced; withPhoto
    // sets bytes and size directly, skipping any loading.
    std::unique_ptr<PtsAiWorkspaceState> make(const char* toolId, bool withPhoto)
    {
        auto state = std::make_unique<PtsAiWorkspaceState>(host, *findPtsTool(QString::fromLatin1(toolId)),
                                                           fake.services());
        if (withPhoto) {
            state->inputBytes = solidPng({400, 300});
            state->photoSize = QSize(400, 300);
        }
        return state;
    }

    // Press at the first point, move through the rest, release; a one-point list is a press and a
    // release.
    static void drag(PtsAiWorkspaceState& state, const QList<QPointF>& points)
    {
        state.press(points.first());
        for (const QPointF& point : points.mid(1))
            state.move(point);
        state.release();
    }

    FakeOneClick fake;
    // Each state made by make holds this host, so the host must outlive the states, which are
    // locals of each test.
    RecordingHost host;
};

struct StrokeCase {
    const char* name;
    QSizeF area;
    double zoom;
    QPointF pan;
    QList<QPointF> pointer;
    QList<QPointF> photoPixels;
    // Photo pixels per content unit at this area: the 30-unit brush's width is 30 × this.
    double scale;
};

// Traces: fitted, (200, 150) at 0.5 gives (100, 75); letterboxed, the photo fills 800 × 600 inside
// 1000 × 600 with 100-unit bands, so (100, 0) is pixel (0, 0); zoomed, removing the pan (100, 0)
// takes (500, 300) to the centre, pixel (200, 150), and 100 units below it at zoom 2 are 50 units
// at zoom 1, 25 pixels.
TEST_F(PtsWorkspaceState, ADragOfPointerPositionsOverTheAreaLeavesAStrokeInThePhotosPixels)
{
    // The 400 × 300 photo fills an 800 × 600 area at half a pixel per unit; in a wider area it is
    // centred between bands; zoom and pan act about the area's centre.
    // clang-format off
    const StrokeCase cases[] = {
        {"fitted", {800, 600}, 1, {},
         {{200, 150}, {400, 300}, {600, 300}}, {{100, 75}, {200, 150}, {300, 150}}, 0.5},
        {"letterboxed", {1000, 600}, 1, {},
         {{100, 0}, {900, 600}}, {{0, 0}, {400, 300}}, 0.5},
        {"zoomed and panned", {800, 600}, 2, {100, 0},
         {{500, 300}, {500, 400}}, {{200, 150}, {200, 175}}, 0.5},
        {"a smaller area", {400, 300}, 1, {},
         {{0, 0}, {200, 150}}, {{0, 0}, {200, 150}}, 1},
    };
    // clang-format on
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is assigned over, not replaced, so it starts each case at zero counts; it is
        // reset before make, whose state takes the same host.
        host = RecordingHost();
        auto state = make("inpaint", true);
        state->area = c.area;
        state->zoom = c.zoom;
        state->pan = c.pan;
        drag(*state, c.pointer);

        ASSERT_EQ(state->strokes.size(), 1);
        const Stroke& stroke = state->strokes.first();
        ASSERT_EQ(stroke.points.size(), c.photoPixels.size());
        for (qsizetype i = 0; i < stroke.points.size(); ++i) {
            EXPECT_NEAR(stroke.points[i].x(), c.photoPixels[i].x(), 1e-9) << i;
            EXPECT_NEAR(stroke.points[i].y(), c.photoPixels[i].y(), 1e-9) << i;
        }
        // The brush width follows the fit, not the zoom: 15 pixels in every 800-wide case, the
        // zoomed one included, and 30 in the 400 × 300 area.
        EXPECT_DOUBLE_EQ(stroke.size, 30 * c.scale);
        EXPECT_FALSE(stroke.erase);
        EXPECT_FALSE(state->currentStroke);
        // Each pointer point makes one tip move: the press and every move.
        EXPECT_EQ(host.tipMoves, c.pointer.size()) << "each point repaints its segment";
        EXPECT_EQ(host.strokesFinished, 1);
    }
}

// Mode and size are taken at the press: erase, and 60 × 0.5 = 30 pixels, whatever is set during
// the drag.
TEST_F(PtsWorkspaceState, AnErasingStrokeKeepsTheModeAndSizeItBeganWith)
{
    auto state = make("inpaint", true);
    state->area = QSizeF(800, 600);
    state->setEraseMode(true);
    state->setBrushSize(60);
    state->press({200, 150});
    state->setEraseMode(false);
    state->setBrushSize(10);
    state->move({300, 150});
    state->release();
    ASSERT_EQ(state->strokes.size(), 1);
    EXPECT_TRUE(state->strokes.first().erase);
    EXPECT_DOUBLE_EQ(state->strokes.first().size, 30.0);
}

TEST_F(PtsWorkspaceState, ADragWithoutTheBrushMovesTheDividerPansOrDoesNothing)
{
    struct Case {
        const char* name;
        const char* tool;
        bool photo;
        bool result;
        bool processing;
        double split;
        QPointF pan;
        int dividerMoves;
    };
    // In the compare view an 80-unit drag over an 800-unit area moves the split by 0.1, from 0.5
    // to 0.6; without the brush the same drag pans 80 units; a run or the drop zone ignore it.
    const Case cases[] = {
        {"compare view", "inpaint", true, true, false, 0.6, {}, 1},
        {"a tool without the brush", "relight", true, false, false, 0.5, {80, 0}, 0},
        {"during a run", "inpaint", true, false, true, 0.5, {}, 0},
        {"the drop zone", "relight", false, false, false, 0.5, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost();
        auto state = make(c.tool, c.photo);
        state->area = QSizeF(800, 600);
        if (c.result) {
            state->resultBytes = solidPng({400, 300});
            state->compareMode = true;
        }
        state->processing = c.processing;
        // Away from the drop zone's box, which a press opens the picker from.
        drag(*state, {{20, 20}, {100, 20}});
        EXPECT_DOUBLE_EQ(state->compareSplit, c.split);
        EXPECT_EQ(state->pan, c.pan);
        EXPECT_EQ(host.dividerMoves, c.dividerMoves);
        EXPECT_TRUE(state->strokes.isEmpty());
        EXPECT_EQ(host.fileDialogs, 0);
    }
}

// A press at the area's centre lies on the drop zone, so the picker opens once; its nullopt answer
// leaves no photo.
TEST_F(PtsWorkspaceState, APressOnTheDropZoneOpensThePicker)
{
    auto state = make("relight", false);
    state->area = QSizeF(800, 600);
    state->press({400, 300});
    state->release();
    EXPECT_EQ(host.fileDialogs, 1);
    EXPECT_FALSE(state->inputBytes);
}

} // namespace
} // namespace velantis::test

// The workflow screen's property panel drawn offscreen at 1280 x 720 for every kind of section
// (<build>/screenshots/workflow_panel_*.png), each checked for what its section must draw.
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <optional>

#include "features/dashboard/tools/workflow/upload_gallery_grid.h"
#include "features/dashboard/tools/workflow/wf_bound_dropdown.h"
#include "features/dashboard/tools/workflow/wf_bound_text_area.h"
#include "features/dashboard/tools/workflow/wf_canvas_painter.h"
#include "features/dashboard/tools/workflow/wf_node_config_view.h"
#include "features/dashboard/tools/workflow/wf_preset_tile.h"
#include "features/dashboard/tools/workflow/wf_property_panel.h"
#include "features/dashboard/workflow/workflow_screen_fixture.h"
#include "support/screen_settled.h"
#include "support/test_images.h"
#include "support/wait_bound.h"

namespace velantis::test {
namespace {

// Builds on the workflow screen fixture to select one node at a time, wait until the panel and
// canvas stop changing, save a grab of the window to the screenshot folder, and check the pixels
// where the chosen section's widgets stand.
class WfPropertyPanelScreenshots : public WorkflowScreenFixture {
protected:
    // Returns a grab of the whole window after pending events are handled, and also writes that
    // grab as workflow_panel_<name>_1280x720.png in the screenshot folder.
    QImage save(const QString& name)
    {
        QApplication::processEvents();
        const QString file = QStringLiteral("workflow_panel_%1_1280x720.png").arg(name);
        // The write sits in a lambda that runs at once, because gtest's ASSERT macros return from
        // the function they are in, and that function must return void. A failed mkpath then skips
        // only the file write, and save() still returns an image.
        [this, &file] {
            ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELANTIS_SCREENSHOT_DIR)));
            const QString path = QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(file);
            EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
        }();
        // A second grab is taken for the checks rather than reusing the one written to disk, so
        // the caller gets a QImage whatever happened to the file.
        return window.grab().toImage();
    }

    // The selected uid is changed inside setState, so the screen reacts to the change. settle()
    // then waits for the new section's pictures and fades before anything is grabbed.
    void select(const std::shared_ptr<WfNode>& node)
    {
        state().setState([&] { state().selectedUid = node->uid; });
        settle();
    }

    void settle()
    {
        // The panel's and the cards' pictures are read on workers, each read laying its section out
        // again, and the top bar's looks fade: the grab waits until the pictures are read and the
        // fades have ended, a turn of the event loop after the last of them (a bound a passing run
        // never nears: a busy machine reads pictures slowly).
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // Events are handled and the canvas is repainted on every poll. Pictures that
                // finish on workers reach the panel and the canvas painter only through the event
                // loop and paint(), so without this the pending count could stay above zero.
                QApplication::processEvents();
                // A synchronous repaint makes the canvas painter ask for, or pick up, its card
                // pictures now, not at some later paint.
                canvas()->repaint();
                return picturesSettled(window) && animationsSettled(window) &&
                       canvas()->painter().pendingPictures() == 0;
            },
            test::kWaitMs));
        QApplication::processEvents();
    }

    // Every lookup below goes through the panel the screen state currently holds.
    WfPropertyPanel* panel() const { return state().propertyPanel(); }

    // The first widget of the panel's current section named `name` (or any, when empty) of type T.
    template <class T = QWidget> T* shown(const QString& name = {}) const
    {
        // With an empty name, findChildren matches children of any object name. Children that are
        // not visible are skipped below, so only the widgets the shown section draws count.
        const QList<T*> found = panel()->findChildren<T*>(name);
        for (T* widget : found)
            if (widget->isVisible())
                return widget;
        // A null result makes expectDrawn's first assertion fail with the name of what was looked
        // for.
        return nullptr;
    }

    // Checks that `widget` is drawn in the panel's view of `shot`: more than a flat fill where it
    // stands, and `colour` among its pixels when given (a picture of one colour).
    void expectDrawn(const QImage& shot, const QWidget* widget, const QString& what,
                     std::optional<QRgb> colour = {}) const
    {
        // The ASSERT ends only this helper, so the test goes on to its next checks.
        ASSERT_NE(widget, nullptr) << what.toStdString();
        // The header stands above the scrolled body; everything else is seen through its viewport.
        const QWidget* view = panel()->body()->viewport()->isAncestorOf(widget)
                                  ? static_cast<const QWidget*>(panel()->body()->viewport())
                                  : panel();
        // The widget's rectangle is cut to the part its view shows, both in window coordinates.
        // What is scrolled out of the body's viewport, or lies outside the panel, is not sampled.
        const QRect inView = QRect(widget->mapTo(&window, QPoint()), widget->size()) &
                             QRect(view->mapTo(&window, QPoint()), view->size());
        // An empty intersection means the widget is scrolled away or hidden behind something else,
        // so no pixels can be checked.
        ASSERT_FALSE(inView.isEmpty()) << what.toStdString() << " is in view";
        QSet<QRgb> colours;
        bool hasColour = false;
        // Both bounds are inclusive, because QRect's bottom() and right() name the last row and
        // column inside it.
        for (int y = inView.top(); y <= inView.bottom(); ++y)
            for (int x = inView.left(); x <= inView.right(); ++x) {
                // Pixels are read at window coordinates, the same ones the rectangle was mapped
                // into.
                const QRgb pixel = shot.pixel(x, y);
                colours.insert(pixel);
                // The pixel is rebuilt with full alpha before comparing, so the colour constants,
                // all written with an FF alpha, match whatever alpha the grab stored.
                hasColour =
                    hasColour || (colour && qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) == *colour);
            }
        // Three or more distinct colours means more than a flat fill with one edge colour, that
        // is, something was actually drawn there.
        EXPECT_GE(colours.size(), 3) << what.toStdString() << " is drawn";
        if (colour) {
            EXPECT_TRUE(hasColour) << what.toStdString() << " shows its picture";
        }
    }
};

// Adds one node of each section kind, with connections into the try-on node and from it into the
// video node. Each node is then selected in turn, saved, and checked for the widgets its section
// must show.
TEST_F(WfPropertyPanelScreenshots, EverySection)
{
    showScreen();
    const auto upload = add("upload_clothing", {40, 40});
    // This colour is kPurple with its alpha dropped, so the upload area and the preview can be
    // told to show this picture.
    upload->outputBytes = solidPng(QSize(300, 400), QColor(0x8E, 0x6C, 0xC8));
    upload->filePath = QStringLiteral("/home/shop/ảnh/ao_so_mi_trang_tay_dai_mua_he.jpg");
    const auto gallery = add("upload_model", {40, 300});
    // With the upload tab set to 1, the panel shows the widget named <uid>_uploadTab1 and the
    // empty gallery grid, both checked below.
    gallery->config.insert(QStringLiteral("_uploadTab"), 1);
    const auto note = add("note", {40, 420});
    note->config.insert(QStringLiteral("note"), QStringLiteral("Nhớ chọn ảnh nền sáng trước khi chạy."));
    const auto prompt = add("text_prompt", {300, 420});
    prompt->config.insert(QStringLiteral("prompt"),
                          QStringLiteral("A fashion model walking on a runway, soft light"));
    const auto model = add("select_model", {300, 40});
    // Index 1 makes the second of the three tiles the selected one, compared with the first at the
    // tile check below.
    model->config.insert(QStringLiteral("modelIndex"), 1);
    const auto scene = add("select_background", {300, 160});
    const auto pose = add("auto_pose", {300, 280});
    pose->config.insert(QStringLiteral("category"), QStringLiteral("shirt"));
    pose->config.insert(
        QStringLiteral("pose_prompt"),
        QStringLiteral("Walking forward confidently, then turning to show the back of the shirt"));
    const auto tryon = add("tryon", {560, 40});
    tryon->outputBytes = solidPng(QSize(300, 400), QColor(0xC8, 0x9B, 0x5A));
    tryon->done = true;
    const auto video = add("gen_video", {560, 200});
    // The video node gets 3 MiB of filler bytes and is marked done. Its section is checked for its
    // result button and inline player, not for a picture colour.
    video->outputBytes = QByteArray(3 * 1024 * 1024, 'v');
    video->done = true;
    const auto image = add("gen_image", {560, 330});
    const auto enhance = add("enhance", {560, 450});
    const auto angles = add("multi_angle", {800, 450});
    angles->config.insert(QStringLiteral("angleMode"), QStringLiteral("single"));
    // These four wires give the model, scene and try-on sections each a connection row to draw.
    for (const auto& [from, to] : {std::pair{upload, tryon}, {model, tryon}, {scene, tryon}, {tryon, video}})
        graph().addConnection({from->uid, to->uid});

    // Both constants equal the colours passed to solidPng above, in 0xAARRGGBB form with full
    // alpha.
    constexpr QRgb kPurple = 0xFF8E6CC8;
    constexpr QRgb kGold = 0xFFC89B5A;
    // Every section shows the node's name in the header, which stands above the scrolled body.
    const auto header = [this](const QImage& shot) {
        expectDrawn(shot, shown(QStringLiteral("wfPanelName")), "name");
    };

    select(upload);
    const QImage local = save(QStringLiteral("upload"));
    header(local);
    // The panel's right column: white under its header, with the divider on its left edge.
    EXPECT_EQ(state().panelSlot()->geometry().left(), 1280 - 248);
    // The panel's left column is the 1px divider colour, 248 px in from the right edge at 1280 −
    // 248 = 1032.
    EXPECT_EQ(local.pixelColor(1280 - 248, 400).rgb(), QColor(0xE8, 0xE4, 0xDD).rgb());
    // Near the bottom right corner nothing is drawn but the panel's white ground.
    EXPECT_EQ(local.pixelColor(1280 - 4, 700).rgb(), QColor(Qt::white).rgb());
    expectDrawn(local, shown(upload->uid + QStringLiteral("_uploadArea")), "upload area", kPurple);
    expectDrawn(local, shown(upload->uid + QStringLiteral("_fileName")), "file name");
    expectDrawn(local, shown(QStringLiteral("wfPreviewPicture")), "preview", kPurple);

    select(gallery);
    // The gallery's list is read off the UI thread: the shot waits until it is read and drawn.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // The grid counts as ready only once it exists among the visible widgets and has
            // finished loading.
            const auto* grid = shown<UploadGalleryGrid>();
            return grid && !grid->isLoading();
        },
        test::kWaitMs));
    settle();
    const QImage galleryShot = save(QStringLiteral("upload_gallery"));
    header(galleryShot);
    expectDrawn(galleryShot, shown(gallery->uid + QStringLiteral("_uploadTab1")), "gallery tab");
    expectDrawn(galleryShot, shown(QStringLiteral("galleryGridEmpty")), "empty gallery");

    select(note);
    const QImage noteShot = save(QStringLiteral("note"));
    header(noteShot);
    expectDrawn(noteShot, shown<WfBoundTextArea>(), "note text");

    select(prompt);
    const QImage promptShot = save(QStringLiteral("text_prompt"));
    header(promptShot);
    expectDrawn(promptShot, shown<WfBoundTextArea>(), "prompt text");
    expectDrawn(promptShot, shown(prompt->uid + QStringLiteral("_prompt_expand")), "expand button");

    select(model);
    const QImage models = save(QStringLiteral("select_model"));
    header(models);
    // The selected tile is tinted with the node colour, the others are not.
    const QList<WfPresetTile*> tiles = panel()->configView()->tiles();
    ASSERT_EQ(tiles.size(), 3);
    // Both points lie 40 px in from a tile's right edge and 4 px down, the same spot on each tile.
    // Only the selected tile's fill there should differ from the neutral one.
    const QPoint inSelected = tiles[1]->mapTo(&window, QPoint(tiles[1]->width() - 40, 4));
    const QPoint inOther = tiles[0]->mapTo(&window, QPoint(tiles[0]->width() - 40, 4));
    EXPECT_NE(models.pixelColor(inSelected).rgb(), models.pixelColor(inOther).rgb());
    EXPECT_EQ(models.pixelColor(inOther).rgb(), QColor(0xF7, 0xF5, 0xF1).rgb());
    expectDrawn(models, shown(QStringLiteral("wfConnectionRow")), "connection");

    select(scene);
    const QImage scenes = save(QStringLiteral("select_background"));
    header(scenes);
    const QList<WfPresetTile*> sceneTiles = panel()->configView()->tiles();
    ASSERT_FALSE(sceneTiles.isEmpty());
    for (const WfPresetTile* tile : sceneTiles)
        expectDrawn(scenes, tile, tile->objectName());
    expectDrawn(scenes, shown(QStringLiteral("wfConnectionRow")), "connection");

    select(pose);
    const QImage poses = save(QStringLiteral("auto_pose"));
    header(poses);
    expectDrawn(poses, shown(pose->uid + QStringLiteral("_category")), "category");
    expectDrawn(poses, shown(pose->uid + QStringLiteral("_posePrompt")), "pose prompt");

    select(tryon);
    const QImage tryons = save(QStringLiteral("info_preview_connections"));
    header(tryons);
    expectDrawn(tryons, shown(QStringLiteral("wfInfoBox")), "information");
    expectDrawn(tryons, shown(QStringLiteral("wfPreviewPicture")), "preview", kGold);
    expectDrawn(tryons, shown(QStringLiteral("wfConnectionRow")), "connection");

    select(video);
    const QImage videoShot = save(QStringLiteral("gen_video"));
    header(videoShot);
    expectDrawn(videoShot, shown<WfBoundTextArea>(), "video prompt");
    expectDrawn(videoShot, shown<WfBoundDropdown>(), "first choice");
    auto* button = panel()->findChild<QWidget*>(video->uid + QStringLiteral("_showVideo"));
    ASSERT_NE(button, nullptr);
    // Scrolled so that the result heading and its button stand near the top, the preview under them.
    panel()->body()->verticalScrollBar()->setValue(button->mapTo(panel()->body()->widget(), QPoint()).y() -
                                                   140);
    const QImage watch = save(QStringLiteral("gen_video_result"));
    header(watch);
    // The sample point is a third of the width left of the centre, about one sixth of the width in
    // from the left edge. On a 120 px button that is x = 60 − 40 = 20.
    const QPoint middle = button->mapTo(&window, button->rect().center() - QPoint(button->width() / 3, 0));
    // High red with low green means the button's red fill lies under the point, so the scroll
    // brought it into view.
    EXPECT_GT(watch.pixelColor(middle).red(), 150) << "the red Xem Video button is in view";
    EXPECT_LT(watch.pixelColor(middle).green(), 90);
    expectDrawn(watch, shown(video->uid + QStringLiteral("_generateAudio")), "music choice");
    expectDrawn(watch, shown(QStringLiteral("wfInlinePlayer")), "inline player");

    select(image);
    const QImage imageShot = save(QStringLiteral("gen_image"));
    header(imageShot);
    expectDrawn(imageShot, shown<WfBoundDropdown>(), "model choice");
    expectDrawn(imageShot, shown<WfBoundTextArea>(), "extra prompt");

    select(enhance);
    const QImage enhanceShot = save(QStringLiteral("enhance"));
    header(enhanceShot);
    expectDrawn(enhanceShot, shown<WfBoundDropdown>(), "scale choice");

    select(angles);
    const QImage angleShot = save(QStringLiteral("multi_angle"));
    header(angleShot);
    expectDrawn(angleShot, shown<WfBoundDropdown>(), "mode choice");
    expectDrawn(angleShot, shown(angles->uid + QStringLiteral("_angleExplanation")), "explanation");
}

} // namespace
} // namespace velantis::test

// The workflow screen's property panel drawn offscreen at 1280 x 720 for every kind of section
// (<build>/screenshots/workflow_panel_*.png), with checks on the drawn pixels.
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "features/dashboard/tools/workflow/wf_node_config_view.h"
#include "features/dashboard/tools/workflow/wf_preset_tile.h"
#include "features/dashboard/tools/workflow/wf_property_panel.h"
#include "features/dashboard/workflow/workflow_screen_fixture.h"
#include "support/test_images.h"

namespace velantis::test {
namespace {

class WfPropertyPanelScreenshots : public WorkflowScreenFixture {
protected:
    QImage save(const QString& name)
    {
        QApplication::processEvents();
        const QString file = QStringLiteral("workflow_panel_%1_1280x720.png").arg(name);
        [this, &file] {
            ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELANTIS_SCREENSHOT_DIR)));
            const QString path = QDir(QStringLiteral(VELANTIS_SCREENSHOT_DIR)).filePath(file);
            EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
        }();
        return window.grab().toImage();
    }

    void select(const std::shared_ptr<WfNode>& node)
    {
        state().setState([&] { state().selectedUid = node->uid; });
        // Decoded pictures arrive from the workers.
        QTest::qWait(150);
    }

    WfPropertyPanel* panel() const { return state().propertyPanel(); }
};

TEST_F(WfPropertyPanelScreenshots, EverySection)
{
    showScreen();
    const auto upload = add("upload_clothing", {40, 40});
    upload->outputBytes = solidPng(QSize(300, 400), QColor(0x8E, 0x6C, 0xC8));
    upload->filePath = QStringLiteral("/home/shop/ảnh/ao_so_mi_trang_tay_dai_mua_he.jpg");
    const auto gallery = add("upload_model", {40, 300});
    gallery->config.insert(QStringLiteral("_uploadTab"), 1);
    const auto note = add("note", {40, 420});
    note->config.insert(QStringLiteral("note"), QStringLiteral("Nhớ chọn ảnh nền sáng trước khi chạy."));
    const auto prompt = add("text_prompt", {300, 420});
    prompt->config.insert(QStringLiteral("prompt"),
                          QStringLiteral("A fashion model walking on a runway, soft light"));
    const auto model = add("select_model", {300, 40});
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
    video->outputBytes = QByteArray(3 * 1024 * 1024, 'v');
    video->done = true;
    const auto image = add("gen_image", {560, 330});
    const auto enhance = add("enhance", {560, 450});
    const auto angles = add("multi_angle", {800, 450});
    angles->config.insert(QStringLiteral("angleMode"), QStringLiteral("single"));
    for (const auto& [from, to] : {std::pair{upload, tryon}, {model, tryon}, {scene, tryon}, {tryon, video}})
        graph().addConnection({from->uid, to->uid});

    select(upload);
    const QImage local = save(QStringLiteral("upload"));
    // The panel's right column: white under its header, with the divider on its left edge.
    EXPECT_EQ(state().panelSlot()->geometry().left(), 1280 - 248);
    EXPECT_EQ(local.pixelColor(1280 - 248, 400).rgb(), QColor(0xE8, 0xE4, 0xDD).rgb());
    EXPECT_EQ(local.pixelColor(1280 - 4, 700).rgb(), QColor(Qt::white).rgb());

    select(gallery);
    save(QStringLiteral("upload_gallery"));
    select(note);
    save(QStringLiteral("note"));
    select(prompt);
    save(QStringLiteral("text_prompt"));
    select(model);
    const QImage models = save(QStringLiteral("select_model"));
    // The selected tile is tinted with the node colour, the others are not.
    const QList<WfPresetTile*> tiles = panel()->configView()->tiles();
    ASSERT_EQ(tiles.size(), 3);
    const QPoint inSelected = tiles[1]->mapTo(&window, QPoint(tiles[1]->width() - 40, 4));
    const QPoint inOther = tiles[0]->mapTo(&window, QPoint(tiles[0]->width() - 40, 4));
    EXPECT_NE(models.pixelColor(inSelected).rgb(), models.pixelColor(inOther).rgb());
    EXPECT_EQ(models.pixelColor(inOther).rgb(), QColor(0xF7, 0xF5, 0xF1).rgb());
    select(scene);
    save(QStringLiteral("select_background"));
    select(pose);
    save(QStringLiteral("auto_pose"));
    select(tryon);
    save(QStringLiteral("info_preview_connections"));
    select(video);
    save(QStringLiteral("gen_video"));
    auto* button = panel()->findChild<QWidget*>(video->uid + QStringLiteral("_showVideo"));
    ASSERT_NE(button, nullptr);
    // Scrolled so that the result heading and its button stand near the top, the preview under them.
    panel()->body()->verticalScrollBar()->setValue(button->mapTo(panel()->body()->widget(), QPoint()).y() -
                                                   140);
    const QImage watch = save(QStringLiteral("gen_video_result"));
    const QPoint middle = button->mapTo(&window, button->rect().center() - QPoint(button->width() / 3, 0));
    EXPECT_GT(watch.pixelColor(middle).red(), 150) << "the red Xem Video button is in view";
    EXPECT_LT(watch.pixelColor(middle).green(), 90);
    select(image);
    save(QStringLiteral("gen_image"));
    select(enhance);
    save(QStringLiteral("enhance"));
    select(angles);
    save(QStringLiteral("multi_angle"));
}

} // namespace
} // namespace velantis::test

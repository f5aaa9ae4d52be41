// Every image picker of the dashboard refuses, at pick time, a file that is no picture: the red snack
// bar names its extension and the tool keeps the picture it held. A real picture is taken.
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "core/library/image_gallery_service.h"
#include "features/dashboard/one_click/one_click_fixture.h"
#include "features/dashboard/picture_check.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "features/dashboard/tools/dance/dance_tool.h"
#include "features/dashboard/tools/workflow/upload_gallery_grid.h"
#include "features/dashboard/tools/workflow/wf_node_config_view.h"
#include "features/dashboard/tools/workflow/wf_property_panel.h"
#include "features/dashboard/workflow/workflow_screen_fixture.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_root.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

using Image = std::optional<QByteArray>;

// One picker: how to start it and the field its picture lands in; a picker that asks the open-file
// dialog for a path gets the file written into a folder first.
struct Picker {
    const char* name;
    std::function<void(DashboardScreenState&)> pick;
    std::function<Image&(DashboardScreenState&)> field;
    bool opensAFile = false;
};

const Picker kPickers[] = {
    {"create-video garment", [](DashboardScreenState& s) { s.createVideo->pickImage(); },
     [](DashboardScreenState& s) -> Image& { return s.createVideo->clothingImage; }},
    {"banner model", [](DashboardScreenState& s) { s.banner->pickBannerModel(); },
     [](DashboardScreenState& s) -> Image& { return s.banner->bannerModelImage; }},
    {"banner garment", [](DashboardScreenState& s) { s.banner->pickBannerClothing(); },
     [](DashboardScreenState& s) -> Image& { return s.banner->bannerClothingImage; }},
    {"banner logo", [](DashboardScreenState& s) { s.banner->pickBannerLogo(); },
     [](DashboardScreenState& s) -> Image& { return s.banner->bannerLogoImage; }},
    {"food", [](DashboardScreenState& s) { s.food->pickFoodRef(); },
     [](DashboardScreenState& s) -> Image& { return s.food->foodRefImage; }},
    {"garment extraction", [](DashboardScreenState& s) { s.extractClothing->pickExtractImage(); },
     [](DashboardScreenState& s) -> Image& { return s.extractClothing->extractImage; }},
    {"multi-angle face", [](DashboardScreenState& s) { s.multiAngle->pickMaImage(true); },
     [](DashboardScreenState& s) -> Image& { return s.multiAngle->maFaceImage; }},
    {"multi-angle garment", [](DashboardScreenState& s) { s.multiAngle->pickMaImage(false); },
     [](DashboardScreenState& s) -> Image& { return s.multiAngle->maClothingImage; }},
    {"dance person", [](DashboardScreenState& s) { s.dance->pickDancePerson(); },
     [](DashboardScreenState& s) -> Image& { return s.dance->dancePersonImage; }},
    {"create-video own model", [](DashboardScreenState& s) { s.createVideo->tapOwnModel(); },
     [](DashboardScreenState& s) -> Image& { return s.createVideo->customModelImage; }, true},
    {"create-video own scene", [](DashboardScreenState& s) { s.createVideo->tapOwnScene(); },
     [](DashboardScreenState& s) -> Image& { return s.createVideo->customBackgroundImage; }, true},
};

class PickerRefusal : public OneClickFixture {
protected:
    // Picks `file` with `picker` and waits until the pick has ended: a snack bar shows or the field
    // changed. The decode check runs on a worker thread.
    void pickWith(const Picker& picker, FileDialogs::PickedFile file)
    {
        // The field is read before the pick so the wait below can tell a change from no change; a
        // refused pick must leave the field equal to this value, so for those the wait can only
        // end on a snack bar.
        const Image before = picker.field(state());
        // Pickers that use the open-file dialog get a real file under the picked name, so the
        // returned path carries the extension that the refusal text names.
        if (picker.opensAFile) {
            QFile written(folder.filePath(file.name));
            // A failed ASSERT here returns only from pickWith, so callers wrap each call in
            // ASSERT_NO_FATAL_FAILURE to stop the test as well.
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            written.write(file.bytes);
            written.close();
            dialogs.queueOpenFile(written.fileName());
        } else {
            // Other pickers take the name, path and bytes straight from the fake picker's queue.
            fake.picks.push_back(std::move(file));
        }
        picker.pick(state());
        // Either outcome ends the wait: a real picture changes the field, and a refused file
        // raises a snack bar. The picker's name goes into the failure message when neither happens
        // within kWaitMs.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return SnackBar::current(window) || picker.field(state()) != before; }, test::kWaitMs))
            << picker.name;
        // The create-video tool's isPickingImage flag is waited on whichever picker ran.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state().createVideo->isPickingImage; }, test::kWaitMs));
        settle();
    }
    // Returns the current snack bar's text, or an empty string when none shows, so a taken picture
    // can be checked with an empty result.
    QString takeSnack()
    {
        SnackBar* bar = SnackBar::current(window);
        if (!bar)
            return {};
        const QString text = bar->text();
        // Every refusal is expected to be a red bar, and the text is added to the failure message.
        EXPECT_EQ(bar->kind(), SnackBar::Kind::Red) << text.toStdString();
        // The bar is dismissed because the next pickWith ends its wait as soon as any snack bar is
        // current, and a leftover bar would end it before the pick had run.
        bar->dismiss();
        settle();
        return text;
    }
    // Receives the paths queued by pickWith and hands them to pickers that open a file.
    FakeFileDialogs dialogs;
    // Holds the files written for open-file pickers; each file keeps its own name inside it.
    QTemporaryDir folder;
};

TEST_F(PickerRefusal, EveryPickerRefusesWhatIsNoPictureAndTakesARealJpeg)
{
    open();
    // A 12x12 red PNG is put into each field before the refusals, and every refused pick must
    // leave exactly these bytes in place.
    const QByteArray held = solidPng(QSize(12, 12), Qt::red);
    const QByteArray jpeg = solidJpeg(QSize(96, 64), QColor(0x30, 0x90, 0x50));
    // Both refused files end in .jpg or .JPG, and both expect the same text at the check below, so
    // the extension is reported in lower case: "trong.JPG" gives ".jpg".
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
    } refused[] = {
        {"a text file named .jpg", QStringLiteral("ghi chu.jpg"),
         QByteArrayLiteral("Chỉ là chữ, không phải ảnh\n")},
        {"a 0-byte file", QStringLiteral("trong.JPG"), QByteArray()},
    };
    // Each picker gets both refusals and then the real JPEG, and its field is reset to the held
    // picture first, so one picker's result cannot carry into the next.
    for (const Picker& picker : kPickers) {
        SCOPED_TRACE(picker.name);
        // This reference is only written through; the checks read the field again through
        // picker.field.
        Image& field = picker.field(state());
        field = held;
        for (const auto& file : refused) {
            SCOPED_TRACE(file.what);
            ASSERT_NO_FATAL_FAILURE(
                pickWith(picker, {file.name, QStringLiteral("/tmp/") + file.name, file.bytes}));
            EXPECT_EQ(takeSnack(), QStringLiteral("Không thể đọc file ảnh .jpg"));
            EXPECT_EQ(picker.field(state()), Image(held));
        }
        // The real JPEG goes through the same path: no snack shows, and the field then holds its
        // bytes exactly.
        ASSERT_NO_FATAL_FAILURE(
            pickWith(picker, {QStringLiteral("ao.jpg"), QStringLiteral("/tmp/ao.jpg"), jpeg}));
        EXPECT_EQ(takeSnack(), QString());
        EXPECT_EQ(picker.field(state()), Image(jpeg));
    }
    // "ao.jpg" is the last file the create-video garment picker took, so the names of the refused
    // files did not replace the recorded one.
    EXPECT_EQ(state().createVideo->clothingFileName, QStringLiteral("ao.jpg"));
}

TEST(PictureCheck, TellsPicturesFromOtherBytesAndNamesTheExtension)
{
    // A 4000x3000 JPEG must still pass, so a large picture is not refused.
    EXPECT_TRUE(PictureCheck::decodes(solidJpeg(QSize(4000, 3000))));
    EXPECT_TRUE(PictureCheck::decodes(solidPng(QSize(1, 1))));
    EXPECT_FALSE(PictureCheck::decodes(QByteArray()));
    EXPECT_FALSE(PictureCheck::decodes(QByteArrayLiteral("<html>not a picture</html>")));
    // A JPEG cut before its first scan has a valid header but no picture.
    EXPECT_FALSE(PictureCheck::decodes(solidJpeg(QSize(64, 64)).left(40)));

    // The extension is taken after the last dot and lower-cased: "a.b.WEBP" ends the text in
    // ".webp".
    EXPECT_EQ(PictureCheck::refusal(QStringLiteral("a.b.WEBP")),
              QStringLiteral("Không thể đọc file ảnh .webp"));
    // A name with no dot still gets a refusal text, which ends in a bare dot.
    EXPECT_EQ(PictureCheck::refusal(QStringLiteral("anh")), QStringLiteral("Không thể đọc file ảnh ."));
}

// The workflow's upload node takes a file or a gallery picture; each refuses as the other pickers do
// and the node keeps its picture and file path.
class WorkflowPickerRefusal : public WorkflowScreenFixture {
protected:
    void SetUp() override
    {
        WorkflowScreenFixture::SetUp();
        // The gallery is reset so that pictures left by other tests do not show in the grid.
        ImageGalleryService::instance().resetForTests();
        // pick writes every non-gallery file into this folder, so it must exist.
        ASSERT_TRUE(files.isValid());
    }
    void TearDown() override
    {
        WorkflowScreenFixture::TearDown();
        // Reset again after the fixture's teardown so this test's gallery files do not reach later
        // tests.
        ImageGalleryService::instance().resetForTests();
    }

    // Offers `name` holding `bytes` (nullopt: a file gone before it is read) through the file dialog
    // or the gallery grid of `node`'s panel, and waits until a snack shows or the node changed.
    void pick(bool gallery, const std::shared_ptr<WfNode>& node, const QString& name,
              const std::optional<QByteArray>& bytes)
    {
        const std::optional<QByteArray> before = node->outputBytes;
        // Gallery picks are written into the gallery service's own directory so the grid lists
        // them; file picks go into the temporary folder.
        const QString folder = gallery ? ImageGalleryService::instance().directory() : files.path();
        const QString path = folder + u'/' + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A nullopt case still writes an empty file first, because the gallery grid only lists a
        // file that exists; it is removed later to simulate a file that is gone.
        file.write(bytes.value_or(QByteArray()));
        file.close();
        WfPropertyPanel* panel = state().propertyPanel();
        // The upload tabs are found by the node's uid plus "_uploadTab" and an index; tab 0 is
        // clicked for a file pick, and tab 1 is clicked second for a gallery pick.
        const auto tab = [&](int index) {
            QTest::mouseClick(
                panel->findChild<QWidget*>(node->uid + QStringLiteral("_uploadTab%1").arg(index)),
                Qt::LeftButton);
        };
        if (gallery) {
            // The grid lists once per showing of its tab.
            tab(0);
            tab(1);
            UploadGalleryGrid* grid = panel->configView()->galleryGrid();
            ASSERT_NE(grid, nullptr);
            // The listing is awaited before the path is checked, because it fills in while the
            // grid reports isLoading.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->isLoading(); }, test::kWaitMs));
            ASSERT_TRUE(grid->files().contains(path));
            if (!bytes) {
                // The file is removed only after the grid has listed it, so the select below
                // reaches a file that is gone at read time.
                ASSERT_TRUE(QFile::remove(path));
            }
            grid->select(path);
        } else {
            tab(0);
            if (!bytes) {
                ASSERT_TRUE(QFile::remove(path));
            }
            // The fake dialog returns this path when the upload area is clicked below, even when
            // the file was just removed.
            dialogs.queueOpenFile(path);
            QTest::mouseClick(panel->findChild<QWidget*>(node->uid + QStringLiteral("_uploadArea")),
                              Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(screen) || node->outputBytes != before; },
                                    test::kWaitMs));
        flush();
        // Each picked file is removed afterwards so later gallery listings hold only the next
        // case's file; its result is ignored because the file may already be gone.
        QFile::remove(path);
    }
    QString takeSnack()
    {
        SnackBar* bar = SnackBar::current(screen);
        if (!bar)
            return {};
        const QString text = bar->text();
        // Upload-node refusals are expected to be red, as on the dashboard.
        EXPECT_EQ(bar->kind(), SnackBar::Kind::Red) << text.toStdString();
        bar->dismiss();
        flush();
        return text;
    }

    TempRoot root;
    QTemporaryDir files;
    FakeFileDialogs dialogs;
};

TEST_F(WorkflowPickerRefusal, TheUploadNodeRefusesWhatIsNoPictureAndKeepsItsOwn)
{
    showScreen();
    // An "upload_clothing" node is added at (100, 100), and the checks below follow its
    // outputBytes and filePath.
    const auto node = add("upload_clothing", {100, 100});
    const QByteArray held = solidPng(QSize(12, 12), Qt::red);
    node->outputBytes = held;
    node->filePath = QStringLiteral("/photos/held.png");
    // Selecting the node through setState makes the property panel show this node's upload tabs.
    state().setState([&] { state().selectedUid = node->uid; });
    const struct {
        const char* what;
        bool gallery;
        QString name;
        std::optional<QByteArray> bytes;
        // Each case's expected text ends in its name's lower-cased extension: "trong.PNG" expects
        // ".png", and "mat.jpeg" expects ".jpeg".
        QString refusal;
    } refused[] = {
        {"a text file named .jpg", false, QStringLiteral("ghi chu.jpg"), QByteArrayLiteral("Chỉ là chữ\n"),
         QStringLiteral("Không thể đọc file ảnh .jpg")},
        {"a 0-byte file", false, QStringLiteral("trong.PNG"), QByteArray(),
         QStringLiteral("Không thể đọc file ảnh .png")},
        {"a file gone before it is read", false, QStringLiteral("mat.jpeg"), std::nullopt,
         QStringLiteral("Không thể đọc file ảnh .jpeg")},
        {"a WebP that cannot be converted", false, QStringLiteral("hong.webp"),
         QByteArrayLiteral("RIFF....WEBPVP8 "), QStringLiteral("Không thể đọc file ảnh .webp")},
        {"a gallery text file named .jpg", true, QStringLiteral("1700000000000_tryon.jpg"),
         QByteArrayLiteral("Chỉ là chữ\n"), QStringLiteral("Không thể đọc file ảnh .jpg")},
        {"a 0-byte gallery file", true, QStringLiteral("1700000001000_tryon.jpg"), QByteArray(),
         QStringLiteral("Không thể đọc file ảnh .jpg")},
        {"a gallery file gone before it is read", true, QStringLiteral("1700000002000_tryon.jpg"),
         std::nullopt, QStringLiteral("Không thể đọc file ảnh .jpg")},
    };
    // Every case uses the same node, so the held bytes and path must survive all seven refusals in
    // turn.
    for (const auto& file : refused) {
        SCOPED_TRACE(file.what);
        ASSERT_NO_FATAL_FAILURE(pick(file.gallery, node, file.name, file.bytes));
        EXPECT_EQ(takeSnack(), file.refusal);
        EXPECT_EQ(node->outputBytes, held);
        EXPECT_EQ(node->filePath, QStringLiteral("/photos/held.png"));
    }

    // Real pictures are taken from either.
    const QByteArray jpeg = solidJpeg(QSize(96, 64), QColor(0x30, 0x90, 0x50));
    ASSERT_NO_FATAL_FAILURE(pick(false, node, QStringLiteral("ao.jpg"), jpeg));
    EXPECT_EQ(takeSnack(), QString());
    EXPECT_EQ(node->outputBytes, jpeg);
    // A file pick records the picked file's full path in the temporary folder.
    EXPECT_EQ(node->filePath, files.filePath(QStringLiteral("ao.jpg")));
    const QByteArray other = solidJpeg(QSize(40, 40), Qt::blue);
    ASSERT_NO_FATAL_FAILURE(pick(true, node, QStringLiteral("1700000003000_tryon.jpg"), other));
    EXPECT_EQ(takeSnack(), QString());
    EXPECT_EQ(node->outputBytes, other);
    // A gallery pick clears the node's file path, while its bytes become the gallery picture.
    EXPECT_FALSE(node->filePath.has_value());
}

} // namespace
} // namespace velantis::test

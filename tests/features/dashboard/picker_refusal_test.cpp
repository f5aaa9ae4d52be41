// Every image picker of the dashboard refuses, at pick time, a file that is no picture: the red snack
// bar names its extension and the tool keeps the picture it held. A real picture is taken.
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "features/dashboard/one_click/one_click_fixture.h"
#include "features/dashboard/picture_check.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "features/dashboard/tools/dance/dance_tool.h"
#include "support/fake_file_dialogs.h"
#include "support/test_images.h"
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
        const Image before = picker.field(state());
        if (picker.opensAFile) {
            QFile written(folder.filePath(file.name));
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            written.write(file.bytes);
            written.close();
            dialogs.queueOpenFile(written.fileName());
        } else {
            fake.picks.push_back(std::move(file));
        }
        picker.pick(state());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return SnackBar::current(window) || picker.field(state()) != before; }, 10000))
            << picker.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state().createVideo->isPickingImage; }, 10000));
        settle();
    }
    QString takeSnack()
    {
        SnackBar* bar = SnackBar::current(window);
        if (!bar)
            return {};
        const QString text = bar->text();
        EXPECT_EQ(bar->kind(), SnackBar::Kind::Red) << text.toStdString();
        bar->dismiss();
        settle();
        return text;
    }
    FakeFileDialogs dialogs;
    QTemporaryDir folder;
};

TEST_F(PickerRefusal, EveryPickerRefusesWhatIsNoPictureAndTakesARealJpeg)
{
    open();
    const QByteArray held = solidPng(QSize(12, 12), Qt::red);
    const QByteArray jpeg = solidJpeg(QSize(96, 64), QColor(0x30, 0x90, 0x50));
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
    } refused[] = {
        {"a text file named .jpg", QStringLiteral("ghi chu.jpg"),
         QByteArrayLiteral("Chỉ là chữ, không phải ảnh\n")},
        {"a 0-byte file", QStringLiteral("trong.JPG"), QByteArray()},
    };
    for (const Picker& picker : kPickers) {
        SCOPED_TRACE(picker.name);
        Image& field = picker.field(state());
        field = held;
        for (const auto& file : refused) {
            SCOPED_TRACE(file.what);
            ASSERT_NO_FATAL_FAILURE(
                pickWith(picker, {file.name, QStringLiteral("/tmp/") + file.name, file.bytes}));
            EXPECT_EQ(takeSnack(), QStringLiteral("Không thể đọc file ảnh .jpg"));
            EXPECT_EQ(picker.field(state()), Image(held));
        }
        ASSERT_NO_FATAL_FAILURE(
            pickWith(picker, {QStringLiteral("ao.jpg"), QStringLiteral("/tmp/ao.jpg"), jpeg}));
        EXPECT_EQ(takeSnack(), QString());
        EXPECT_EQ(picker.field(state()), Image(jpeg));
    }
    EXPECT_EQ(state().createVideo->clothingFileName, QStringLiteral("ao.jpg"));
}

TEST(PictureCheck, TellsPicturesFromOtherBytesAndNamesTheExtension)
{
    EXPECT_TRUE(PictureCheck::decodes(solidJpeg(QSize(4000, 3000))));
    EXPECT_TRUE(PictureCheck::decodes(solidPng(QSize(1, 1))));
    EXPECT_FALSE(PictureCheck::decodes(QByteArray()));
    EXPECT_FALSE(PictureCheck::decodes(QByteArrayLiteral("<html>not a picture</html>")));
    // A JPEG cut before its first scan has a valid header but no picture.
    EXPECT_FALSE(PictureCheck::decodes(solidJpeg(QSize(64, 64)).left(40)));

    EXPECT_EQ(PictureCheck::refusal(QStringLiteral("a.b.WEBP")),
              QStringLiteral("Không thể đọc file ảnh .webp"));
    EXPECT_EQ(PictureCheck::refusal(QStringLiteral("anh")), QStringLiteral("Không thể đọc file ảnh ."));
}

} // namespace
} // namespace velantis::test

// What each one-click tool adds to the shared run: the banner's steps, note, cut-out and refinement,
// the sheets' enable rules and inputs, the tools' kept oddities, their save dialogs and what their
// panels show.
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "features/dashboard/one_click/one_click_fixture.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/result_view.h"
#include "support/fake_file_dialogs.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

class OneClickToolsTest : public OneClickFixture {
protected:
    // Every status the tool's changes went through, in order, without repeats.
    void recordStatuses(DashboardTool* tool, const std::function<QString()>& status)
    {
        // The tool is the connection's context object, so the lambda is disconnected when the tool
        // is destroyed. Only a status that differs from the last one recorded is added, so changes
        // giving A, A, B, A record A, B, A.
        QObject::connect(tool, &DashboardTool::changed, tool, [this, status] {
            if (recorded_.isEmpty() || recorded_.last() != status())
                recorded_.append(status());
        });
    }
    // Tests clear this list just before a run, so only the statuses of that run are compared.
    QStringList recorded_;
};

TEST_F(OneClickToolsTest, BannerStepsWithAndWithoutGarment)
{
    open();
    BannerTool& banner = *state().banner;
    oneClick.answers[QStringLiteral("generateBanner")] = bytes(6000);
    oneClick.answers[QStringLiteral("extractClothingOnly")] = bytes(4000);
    // The recorder is connected before the model image is set, so the setup's own changes land
    // here and must be cleared before the run.
    recordStatuses(&banner, [&] { return banner.bannerStatus; });
    banner.update([&] { banner.bannerModelImage = bytes(10, 'c'); });
    recorded_.clear();
    banner.generateBanner();
    settle();
    // With only a model image there are two steps. The final empty string shows that the status is
    // cleared once the run ends, and a zero count of extractClothingOnly shows that no cut-out
    // step ran.
    EXPECT_EQ(recorded_, (QStringList{QStringLiteral("Đang tạo banner..."),
                                      QStringLiteral("Bước 1/2: Đang tạo banner..."),
                                      QStringLiteral("Bước 2/2: Đang ghép mặt mẫu..."), QString()}));
    EXPECT_EQ(oneClick.count(QStringLiteral("extractClothingOnly")), 0);

    // Adding a garment puts a cut-out step first and renumbers the run as three steps instead of
    // two.
    banner.update([&] { banner.bannerClothingImage = bytes(10, 'g'); });
    recorded_.clear();
    banner.generateBanner();
    settle();
    EXPECT_EQ(recorded_, (QStringList{QStringLiteral("Đang tạo banner..."),
                                      QStringLiteral("Bước 1/3: Đang tách trang phục..."),
                                      QStringLiteral("Bước 2/3: Đang tạo banner..."),
                                      QStringLiteral("Bước 3/3: Đang ghép mặt mẫu..."), QString()}));
}

TEST_F(OneClickToolsTest, BannerNoteJoinsPoseAndDescription)
{
    const QString pose = BannerTool::poses().at(2).prompt;
    struct Case {
        QString pose;
        QString description;
        QString note;
    };
    const QList<Case> table{
        {QString(), QString(), QString()},
        {pose, QString(), QStringLiteral("MODEL POSE: ") + pose},
        {QString(), QStringLiteral("tone pastel"), QStringLiteral("tone pastel")},
        {pose, QStringLiteral("tone pastel"),
         QStringLiteral("MODEL POSE: ") + pose + QStringLiteral(" | tone pastel")},
    };
    open();
    BannerTool& banner = *state().banner;
    banner.bannerModelImage = bytes(10);
    oneClick.answers[QStringLiteral("generateBanner")] = bytes(5000);
    for (const Case& c : table) {
        banner.bannerPose = c.pose;
        // Spaces are padded around the description, and the expected notes have none, so the note
        // must be built from the trimmed text.
        banner.bannerNoteController = QStringLiteral("  ") + c.description + QStringLiteral(" ");
        banner.generateBanner();
        settle();
        EXPECT_EQ(oneClick.lastNote, c.note);
    }
}

TEST_F(OneClickToolsTest, BannerUsesCutOutAndRefinementOnlyAboveTheirFloors)
{
    struct Case {
        qsizetype cutOut;
        bool cutOutUsed;
        qsizetype refined;
        bool refinedUsed;
    };
    // Each row tests one side of a floor. A cut-out is used only above 3000 bytes and a refinement
    // only above 5000, so sizes exactly at a floor are discarded: with 3000 the original 10-byte
    // garment is sent instead.
    const QList<Case> table{{3000, false, 5000, false}, {3001, true, 5001, true}};
    open();
    BannerTool& banner = *state().banner;
    banner.bannerModelImage = bytes(10, 'c');
    banner.bannerClothingImage = bytes(10, 'g');
    oneClick.answers[QStringLiteral("generateBanner")] = bytes(5000, 'b');
    for (const Case& c : table) {
        oneClick.answers[QStringLiteral("extractClothingOnly")] = bytes(c.cutOut, 'k');
        oneClick.answers[QStringLiteral("refineBannerFace")] = bytes(c.refined, 'f');
        banner.generateBanner();
        settle();
        // Slot 1 of the banner request holds the garment image, either the cut-out or the picked
        // original.
        EXPECT_EQ(oneClick.lastImages.at(1), c.cutOutUsed ? bytes(c.cutOut, 'k') : bytes(10, 'g'));
        // The stored banner is the refined picture when the refinement passed its floor, and
        // otherwise the unrefined 5000-byte banner.
        EXPECT_EQ(banner.bannerResult, c.refinedUsed ? bytes(c.refined, 'f') : bytes(5000, 'b'));
    }
}

TEST_F(OneClickToolsTest, BannerClosedDuringRefinementIsStillChargedAndStored)
{
    open();
    state().banner->bannerModelImage = bytes(10);
    oneClick.answers[QStringLiteral("generateBanner")] = bytes(5000);
    // The refinement call stays pending until it is released, so the window can be deleted while
    // the banner run is still waiting on it.
    oneClick.hold(QStringLiteral("refineBannerFace"));
    state().banner->generateBanner();
    settle();
    delete window;
    window = nullptr;
    oneClick.release(QStringLiteral("refineBannerFace"));
    settle();
    // The prefix count matches every deduct call for the banner. Exactly one charge and one
    // gallery entry show that the run completes after its window is gone.
    EXPECT_EQ(oneClick.count(QStringLiteral("deduct(banner")), 1);
    EXPECT_EQ(oneClick.gallery, QStringList{QStringLiteral("banner")});
}

TEST_F(OneClickToolsTest, BannerWhileBusyOnlyTheLogoCanBeRemoved)
{
    open();
    state().showTab(ToolTab::banner);
    settle();
    BannerTool& banner = *state().banner;
    banner.update([&] {
        banner.bannerModelImage = bytes(10);
        banner.bannerLogoImage = bytes(10, 'l');
    });
    oneClick.answers[QStringLiteral("generateBanner")] = bytes(5000);
    // Holding generateBanner keeps the tool busy through all of the checks below, until it is
    // released.
    oneClick.hold(QStringLiteral("generateBanner"));
    banner.generateBanner();
    settle();
    // A picked file is queued, so if the busy tool did accept the pick, the model image would
    // change and the next check would fail.
    fake.picks.push_back(FileDialogs::PickedFile{QStringLiteral("x.png"), QString(), solidPng(QSize(4, 4))});
    banner.pickBannerModel();
    banner.chooseStyle(QStringLiteral("luxury"));
    settle();
    EXPECT_EQ(banner.bannerModelImage, bytes(10));
    // The style stays at "sale" because the busy tool ignored the "luxury" choice.
    EXPECT_EQ(banner.bannerStyleId, QStringLiteral("sale"));
    auto* badge = find<QWidget>(QStringLiteral("removeBadge"));
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(badge->isVisible());
    // While the run is busy, the logo's remove badge is the only input that still acts, and
    // clicking it hides the badge.
    QTest::mouseClick(badge, Qt::LeftButton);
    EXPECT_FALSE(banner.bannerLogoImage);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("shopNameInput"))->isEnabled());
    auto* run = find<AppButton>(QStringLiteral("runButton"));
    EXPECT_EQ(run->text(), QStringLiteral("Đang tạo..."));
    EXPECT_FALSE(run->isEnabled());
    oneClick.release(QStringLiteral("generateBanner"));
    settle();
    EXPECT_EQ(run->text(), QStringLiteral("Tạo Banner"));
    EXPECT_TRUE(banner.bannerResult);
}

TEST_F(OneClickToolsTest, StatusColoursFollowTheirWords)
{
    open();
    state().showTab(ToolTab::banner);
    settle();
    auto* line = find<QLabel>(QStringLiteral("statusLine"));
    state().banner->generateBanner();
    settle();
    EXPECT_EQ(line->text(), QStringLiteral("Chọn ảnh nhân vật!"));
    // A missing-input warning and a shortage of coins are shown in different colours, and each
    // colour is tied to its message.
    EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(0xD4, 0xA8, 0x53));
    state().banner->bannerModelImage = bytes(10);
    // A price of 2000 makes the run stop at the coin check, and the amount is named in the
    // message.
    oneClick.prices[QStringLiteral("banner")] = 2000;
    state().banner->generateBanner();
    settle();
    EXPECT_EQ(line->text(), QStringLiteral("Không đủ xu! Cần 2000 xu."));
    EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(0xE5, 0x39, 0x35));
    EXPECT_TRUE(line->isVisible());
}

TEST_F(OneClickToolsTest, SheetRunButtonNeedsTheGarmentOnlyForThePoseGrid)
{
    open();
    state().showTab(ToolTab::multiAngle);
    settle();
    MultiAngleTool& sheets = *state().multiAngle;
    auto* run = find<AppButton>(QStringLiteral("runButton"));
    EXPECT_FALSE(run->isEnabled());
    sheets.update([&] { sheets.maFaceImage = bytes(10); });
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("maClothingTile"))->isVisible());
    // Types 1 and 2 need only the face, so the run button enables and the garment tile is hidden.
    // Type 0, the pose grid, shows the tile and also needs a garment.
    for (int type : {1, 2}) {
        sheets.chooseType(type);
        EXPECT_TRUE(run->isEnabled()) << type;
        EXPECT_FALSE(find<QWidget>(QStringLiteral("maClothingTile"))->isVisible());
    }
    sheets.chooseType(0);
    sheets.update([&] { sheets.maClothingImage = bytes(10); });
    EXPECT_TRUE(run->isEnabled());
}

TEST_F(OneClickToolsTest, PhotoBoothSendsAGarmentPickedUnderThePoseGrid)
{
    open();
    state().showTab(ToolTab::multiAngle);
    settle();
    MultiAngleTool& sheets = *state().multiAngle;
    oneClick.answers[QStringLiteral("generatePhotoboxStrip")] = bytes(5000);
    sheets.maFaceImage = bytes(10, 'f');
    sheets.chooseType(2);
    sheets.choosePhotoboxStyle(3);
    sheets.generateMultiAngle();
    settle();
    // With no garment picked, the garment slot is sent as an empty byte array and is not left out.
    EXPECT_EQ(oneClick.lastImages, (QList<QByteArray>{bytes(10, 'f'), QByteArray()}));
    // The style index appears in the recorded call name, so style 3 is counted as
    // generatePhotoboxStrip(3).
    EXPECT_EQ(oneClick.count(QStringLiteral("generatePhotoboxStrip(3)")), 1);

    sheets.chooseType(0);
    const QByteArray garment = solidJpeg(QSize(8, 8));
    fake.picks.push_back(FileDialogs::PickedFile{QStringLiteral("g.jpg"), QString(), garment});
    // false picks the garment and not the face. The pick completes asynchronously, so the test
    // waits until the image is set.
    sheets.pickMaImage(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets.maClothingImage.has_value(); }, test::kWaitMs));
    settle();
    // A garment picked while the pose grid was chosen stays in the tool and is sent when the photo
    // booth runs.
    sheets.chooseType(2);
    oneClick.hold(QStringLiteral("generatePhotoboxStrip"));
    sheets.generateMultiAngle();
    settle();
    EXPECT_EQ(oneClick.lastImages, (QList<QByteArray>{bytes(10, 'f'), garment}));
    // The panel says "biểu cảm" while the status names the type.
    EXPECT_EQ(find<ResultView>(QStringLiteral("maResult"))->placeholderTitle(),
              QStringLiteral("Đang tạo biểu cảm..."));
    EXPECT_EQ(sheets.maStatus, QStringLiteral("Đang tạo Photobox Kỷ Niệm..."));
    oneClick.release(QStringLiteral("generatePhotoboxStrip"));
    settle();
    ASSERT_TRUE(sheets.maResult);
    EXPECT_TRUE(find<ResultView>(QStringLiteral("maResult"))->hasResult());

    // Changing the photo-booth style drops the existing result from both the tool and its panel,
    // and it updates the info text to describe the new style.
    sheets.choosePhotoboxStyle(5);
    EXPECT_FALSE(sheets.maResult);
    EXPECT_FALSE(find<ResultView>(QStringLiteral("maResult"))->hasResult());
    EXPECT_EQ(find<QLabel>(QStringLiteral("infoText"))->text(),
              QStringLiteral("Tạo ảnh photobooth kiểu Photo Gray phổ biến tại Hàn."));
}

TEST_F(OneClickToolsTest, FoodAsksForAPhotoAndRunsOnWhenItIsRemoved)
{
    open();
    state().showTab(ToolTab::food);
    settle();
    FoodTool& food = *state().food;
    auto* run = find<AppButton>(QStringLiteral("runButton"));
    // Food's run button is enabled with no photo. Clicking it only sets a status asking for a
    // photo and makes no call.
    EXPECT_TRUE(run->isEnabled());
    QTest::mouseClick(run, Qt::LeftButton);
    settle();
    EXPECT_EQ(food.foodStatus, QStringLiteral("Hãy tải ảnh món ăn lên!"));
    EXPECT_TRUE(oneClick.calls.isEmpty());

    food.update([&] { food.foodRefImage = bytes(10, 'p'); });
    food.chooseStyle(QStringLiteral("steam"));
    oneClick.answers[QStringLiteral("enhanceFoodImage")] = bytes(5000);
    oneClick.hold(QStringLiteral("enhanceFoodImage"));
    food.generateFood();
    settle();
    // The photo is removed while the enhance call is held. The run still finishes with its style
    // and stores its result, and no gallery entry is made.
    QTest::mouseClick(find<QWidget>(QStringLiteral("removeBadge")), Qt::LeftButton);
    EXPECT_FALSE(food.foodRefImage);
    oneClick.release(QStringLiteral("enhanceFoodImage"));
    settle();
    EXPECT_EQ(oneClick.count(QStringLiteral("enhanceFoodImage(steam)")), 1);
    EXPECT_EQ(food.foodResult, bytes(5000));
    EXPECT_TRUE(oneClick.gallery.isEmpty());
}

TEST_F(OneClickToolsTest, ExtractionKeepsThePreviousResultDuringAndAfterAFailedRun)
{
    open();
    state().showTab(ToolTab::extractClothing);
    settle();
    ExtractClothingTool& extraction = *state().extractClothing;
    extraction.update([&] {
        extraction.extractImage = bytes(10);
        // A previous result is set up front, so the test can show that it survives a run that
        // fails.
        extraction.extractResult = bytes(2000, 'o');
    });
    oneClick.failures[QStringLiteral("extractClothingOnly")] = QStringLiteral("Hết thời gian");
    oneClick.hold(QStringLiteral("extractClothingOnly"));
    extraction.runExtractClothing();
    settle();
    // While the failing call is held, the old result and its save button stay visible; only the
    // run button's label changes.
    EXPECT_EQ(extraction.extractResult, bytes(2000, 'o'));
    EXPECT_EQ(find<AppButton>(QStringLiteral("runButton"))->text(), QStringLiteral("Đang xử lý..."));
    oneClick.release(QStringLiteral("extractClothingOnly"));
    settle();
    EXPECT_EQ(extraction.extractResult, bytes(2000, 'o'));
    EXPECT_TRUE(find<ResultView>(QStringLiteral("extractResult"))->saveButton()->isVisible());
    // The failure message is shown after the "Lỗi: Exception: " prefix.
    EXPECT_EQ(extraction.extractStatus, QStringLiteral("Lỗi: Exception: Hết thời gian"));
}

TEST_F(OneClickToolsTest, SaveDialogsProposeTheirNamesAndWriteTheBytesUnchanged)
{
    struct Case {
        const char* tool;
        QString title;
        QString prefix;
        QStringList extensions;
        // give places a result in the tool and save starts its save coroutine. Both are stored per
        // row, so one loop can drive all five tools.
        std::function<void(DashboardScreenState&, QByteArray)> give;
        std::function<QCoro::Task<void>(DashboardScreenState&)> save;
    };
    const QList<Case> table{
        {"banner",
         QStringLiteral("Lưu banner"),
         QStringLiteral("banner_"),
         {QStringLiteral("jpg")},
         [](DashboardScreenState& s, QByteArray b) { s.banner->bannerResult = b; },
         [](DashboardScreenState& s) { return s.banner->saveBanner(); }},
        {"food",
         QStringLiteral("Lưu ảnh món ăn"),
         QStringLiteral("food_"),
         {QStringLiteral("jpg")},
         [](DashboardScreenState& s, QByteArray b) { s.food->foodResult = b; },
         [](DashboardScreenState& s) { return s.food->saveFood(); }},
        {"extraction",
         QStringLiteral("Lưu ảnh trang phục"),
         QStringLiteral("trang_phu_"),
         {QStringLiteral("jpg"), QStringLiteral("png")},
         [](DashboardScreenState& s, QByteArray b) { s.extractClothing->extractResult = b; },
         [](DashboardScreenState& s) { return s.extractClothing->saveExtractedToDevice(); }},
        {"poseGrid",
         QStringLiteral("Lưu ảnh"),
         QStringLiteral("body_poses_"),
         {QStringLiteral("jpg")},
         [](DashboardScreenState& s, QByteArray b) { s.multiAngle->maResult = b; },
         [](DashboardScreenState& s) { return s.multiAngle->saveResult(); }},
        {"photoBooth",
         QStringLiteral("Lưu ảnh"),
         QStringLiteral("expression_sheet_"),
         {QStringLiteral("jpg")},
         [](DashboardScreenState& s, QByteArray b) {
             // Type 2 switches the multi-angle tool's save name from body_poses_ to
             // expression_sheet_.
             s.multiAngle->maTypeIndex = 2;
             s.multiAngle->maResult = b;
         },
         [](DashboardScreenState& s) { return s.multiAngle->saveResult(); }},
    };
    QTemporaryDir dir;
    FakeFileDialogs dialogs;
    open();
    for (const Case& c : table) {
        SCOPED_TRACE(c.tool);
        // Each result is 3000 bytes filled with the first letter of the tool's name, so the
        // written file can be compared byte for byte.
        const QByteArray result = bytes(3000, c.tool[0]);
        c.give(state(), result);
        // The first save gets a cancelled dialog, so nothing is written, and the second save must
        // still work after the cancel.
        dialogs.queueSaveFile(std::nullopt);
        c.save(state());
        settle();
        const QString path = dir.filePath(QString::fromLatin1(c.tool) + QStringLiteral(".png"));
        dialogs.queueSaveFile(path);
        c.save(state());
        // The save runs as a coroutine, so the test waits until the file exists.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, test::kWaitMs));
        settle();
        const FakeFileDialogs::Call& call = dialogs.calls().last();
        EXPECT_EQ(call.title, c.title);
        EXPECT_TRUE(call.proposedName.startsWith(c.prefix)) << call.proposedName.toStdString();
        EXPECT_TRUE(call.proposedName.endsWith(QStringLiteral(".jpg")));
        // The proposed name is the prefix, then 13 millisecond digits, then ".jpg": for banner_
        // that is 7 + 13 + 4 = 24 characters.
        EXPECT_EQ(call.proposedName.size(), c.prefix.size() + 13 + 4); // milliseconds of this era
        EXPECT_EQ(call.filter.extensions, c.extensions);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), result);
    }
    // The snack bar is read after the loop, so it shows the message from the last save.
    SnackBar* snack = SnackBar::current(window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Đã tải về máy thành công!"));
}

} // namespace
} // namespace velantis::test

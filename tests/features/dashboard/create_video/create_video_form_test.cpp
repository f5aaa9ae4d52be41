// The create-video form as drawn, with the dashboard's own hooks (snack bars, the resume dialog, the
// pages) over a window holding a page stack, and recording fakes behind the tool.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "core/theme/app_theme.h"
#include "features/credits/credit_screen.h"
#include "features/dashboard/create_video/fake_create_video_services.h"
#include "features/dashboard/tools/create_video/choice_tile.h"
#include "features/dashboard/tools/create_video/create_video_hooks.h"
#include "features/dashboard/tools/create_video/create_video_panel.h"
#include "features/dashboard/tools/create_video/resume_dialog.h"
#include "features/dashboard/tools/create_video/switch_row.h"
#include "features/video_preview/video_preview_screen.h"
#include "platform/paths.h"
#include "support/fake_file_dialogs.h"
#include "support/sandbox_clip.h"
#include "support/screenshot.h"
#include "support/test_images.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/apply_theme.h"
#include "ui/chip.h"
#include "ui/navigator.h"
#include "ui/snack_bar.h"
#include "ui/upload_tile.h"

namespace velantis::test {
namespace {

// An image picker that answers at once with no file, handed to the hooks in place of a real one.
QCoro::Task<std::optional<FileDialogs::PickedFile>> noPick(QWidget*, FileDialogs::ImageOptions)
{
    co_return std::nullopt;
}

// The window mirrors the dashboard's layout: a Navigator whose first page is a scroll area, and a
// padded host inside it holding the panel. The tool is wired to recording fakes and to hooks built
// for that scroll area. Snack bars, the resume dialog and pushed screens all end up under window,
// where the tests look for them.
class CreateVideoForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTheme(*qApp, AppTheme::lightTheme());
        // Assets are read from the source tree so the preset tiles have pictures to show.
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
        CreditService::instance().resetForTest();
        // Known prices: the 150 for 1080p is the figure the short-balance message quotes.
        CreditService::instance().videoCost720p = 100;
        CreditService::instance().videoCost1080p = 150;
        window = new QWidget;
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* host = new QWidget;
        auto* hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(28, 28, 28, 28);
        scroll->setWidget(host);
        navigator = new Navigator(scroll, window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        // The tool is a child of window, so deleting window in TearDown also removes the tool and
        // the panel before the fakes they use are destroyed with the fixture.
        tool = new CreateVideoTool(CreateVideoHooks::forScreen(scroll, &noPick), fake.services(), window);
        panel = new CreateVideoPanel(*tool, host);
        hostLayout->addWidget(panel);
        window->resize(1060, 1500);
        window->show();
        // An ASSERT inside SetUp stops the test before its body if the window never shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kWaitMs));
        settle();
    }
    // Undoes what SetUp changed globally: the credit prices, the theme's application stylesheet
    // and the path override. The next test starts from defaults.
    void TearDown() override
    {
        delete window;
        CreditService::instance().resetForTest();
        qApp->setStyleSheet(QString());
        Paths::reset();
    }

    // Thirty rounds of delivering posted events and processing the rest let chains of queued calls
    // and resumed coroutines run out without waiting on real time. Work that waits on a worker
    // thread still needs qWaitFor.
    static void settle()
    {
        for (int i = 0; i < 30; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // gtest's ASSERT returns only from this helper, so a hidden widget stops the click but the
    // test goes on; the failure is still recorded.
    void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    // Beyond settling, a real 50 ms pause before the grab lets pending paints reach the window.
    void shoot(const QString& name)
    {
        settle();
        QTest::qWait(50);
        EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR), name));
    }

    VirtualClock clock;
    // Declared after clock, so clock already exists when the scope begins, and it outlives the
    // scope when members are destroyed in reverse order.
    ScopedClock scopedClock{clock};
    FakeFileDialogs dialogs;
    FakeCreateVideoServices fake;
    QWidget* window = nullptr;
    Navigator* navigator = nullptr;
    CreateVideoTool* tool = nullptr;
    CreateVideoPanel* panel = nullptr;
};

// The surcharge is 20 per second past the base length: 15 seconds over a base of 8 is 7 × 20 =
// 140. A length at or below the base carries no badge, and 0 is shown as the base length itself,
// 10 or 8.
TEST_F(CreateVideoForm, TheLengthRowShowsTheSurchargeBeyondTheBaseLength)
{
    struct Case {
        qint64 seconds;
        qint64 base;
        QString shown;
        QString badge; // "" when none
    };
    for (const Case& c :
         {Case{8, 8, QStringLiteral("8 giây"), QString()},
          Case{15, 8, QStringLiteral("15 giây"), QStringLiteral("+140 xu")},
          Case{3, 8, QStringLiteral("3 giây"), QString()}, Case{0, 10, QStringLiteral("10 giây"), QString()},
          Case{0, 8, QStringLiteral("8 giây"), QString()}}) {
        SCOPED_TRACE(c.seconds);
        // The base length lives in the credit service, so each case sets it before changing the
        // tool.
        CreditService::instance().baseDurationSeconds = c.base;
        tool->update([&] { tool->durationSeconds = c.seconds; });
        EXPECT_EQ(panel->durationValue()->text(), c.shown);
        // The fourth summary value repeats the length row's text.
        EXPECT_EQ(panel->infoValues()[3]->text(), c.shown);
        EXPECT_EQ(panel->surchargeBadge()->isVisible(), !c.badge.isEmpty());
        if (!c.badge.isEmpty()) {
            EXPECT_EQ(panel->surchargeBadge()->text(), c.badge);
        }
        // The slider follows the length as shown, so for 0 it sits at the base length, not at 0.
        EXPECT_EQ(panel->durationSlider()->value(), c.shown.split(' ').first().toInt());
    }
    CreditService::instance().baseDurationSeconds = 8;
    // Moving the slider writes back to the tool, and the badge follows: 12 against a base of 8 is
    // 4 × 20 = 80.
    panel->durationSlider()->setValue(12);
    EXPECT_EQ(tool->durationSeconds, 12);
    EXPECT_EQ(panel->surchargeBadge()->text(), QStringLiteral("+80 xu"));
}

// Each tile, chip and switch writes its tool field and updates its line in the summary, and none
// of them calls a service.
TEST_F(CreateVideoForm, ChoicesSwitchesAndChipsWriteTheirFields)
{
    // The first scenario starts selected and shows its picture from the assets.
    EXPECT_TRUE(panel->scenarioTiles()[0]->isSelected());
    EXPECT_TRUE(panel->scenarioTiles()[0]->hasPicture());
    click(panel->scenarioTiles()[2]);
    EXPECT_EQ(tool->backgroundId, QStringLiteral("bedroom"));
    EXPECT_TRUE(panel->scenarioTiles()[2]->isSelected());
    EXPECT_FALSE(panel->scenarioTiles()[0]->isSelected());
    EXPECT_EQ(panel->infoValues()[0]->text(), QStringLiteral("Walk & Turn"));
    click(panel->modelTiles()[1]);
    EXPECT_EQ(tool->modelId, QStringLiteral("model_2"));
    EXPECT_EQ(panel->infoValues()[1]->text(), QStringLiteral("Mẫu 2"));

    click(panel->qualityChips()[0]);
    EXPECT_EQ(tool->resolution, QStringLiteral("720p"));
    EXPECT_EQ(panel->infoValues()[2]->text(), QStringLiteral("9:16 — HD"));
    click(panel->qualityChips()[1]);
    EXPECT_EQ(panel->infoValues()[2]->text(), QStringLiteral("9:16 — Full HD"));

    // Sound starts on and the bust option off, so each click flips them.
    click(panel->audioRow());
    EXPECT_FALSE(tool->generateAudio);
    EXPECT_EQ(panel->audioRow()->line(), QStringLiteral("Video không có âm thanh"));
    click(panel->bustRow());
    EXPECT_TRUE(tool->enhanceBust);
    EXPECT_EQ(panel->bustRow()->line(), QStringLiteral("Model sẽ có vòng 1 đầy đặn hơn"));

    // Every run makes one video: only "1" is selected and no chip reacts.
    for (Chip* chip : panel->countChips())
        click(chip);
    EXPECT_EQ(tool->videoCount, 1);
    // The four count chips keep "1" selected whatever is clicked.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel->countChips()[i]->isSelected(), i == 0);
    EXPECT_TRUE(fake.calls.isEmpty());
}

// Writes a real picture, so the own-model tile has a file to read back after the pick.
TEST_F(CreateVideoForm, OwnTilesPickAPictureAndATapOnTheSelectedOneGoesBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("me.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(solidPng({40, 60}, Qt::magenta));
    file.close();

    // A cancelled pick leaves the preset selected and the advanced card closed.
    dialogs.queueOpenFile(std::nullopt);
    click(panel->ownModelTile());
    EXPECT_EQ(tool->modelId, QStringLiteral("model_1"));
    EXPECT_FALSE(panel->advancedCard()->isVisible());

    dialogs.queueOpenFile(picture);
    click(panel->ownModelTile());
    // The picture is checked on a worker before it is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->modelId == QStringLiteral("custom"); }, test::kWaitMs));
    // The comparison relies on solidPng giving the same bytes for the same size and colour as the
    // file written above.
    EXPECT_EQ(tool->customModelImage, solidPng({40, 60}, Qt::magenta));
    EXPECT_TRUE(panel->ownModelTile()->isSelected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->ownModelTile()->hasPicture(); }, test::kWaitMs))
        << "the picture, read on a worker";
    // With only the model custom, the card shows the character block and hides the scene block.
    EXPECT_TRUE(panel->advancedCard()->isVisible());
    // The card reaches its full height over time, so its size is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->advancedCard()->height() > 100; }, test::kWaitMs));
    EXPECT_TRUE(panel->characterBlock()->isVisible());
    EXPECT_FALSE(panel->sceneBlock()->isVisible());
    panel->characterText()->setPlainText(QStringLiteral("Cô gái tóc ngắn"));
    EXPECT_EQ(tool->customCharacterController, QStringLiteral("Cô gái tóc ngắn"));

    // A preset keeps the own picture, but the own tile asks again instead of selecting it.
    click(panel->modelTiles()[1]);
    EXPECT_EQ(tool->modelId, QStringLiteral("model_2"));
    EXPECT_TRUE(tool->customModelImage.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->advancedCard()->isVisible(); }, test::kWaitMs));
    // The third pick is cancelled, so model_2 stays selected and the own picture stays unused.
    dialogs.queueOpenFile(std::nullopt);
    click(panel->ownModelTile());
    EXPECT_EQ(tool->modelId, QStringLiteral("model_2"));
    EXPECT_EQ(dialogs.calls().size(), 3);

    // A scenario other than the first is chosen before the own scene, so the reset below shows
    // where it goes.
    click(panel->scenarioTiles()[3]);
    dialogs.queueOpenFile(picture);
    click(panel->ownSceneTile());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tool->backgroundId == QStringLiteral("custom"); }, test::kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->advancedCard()->height() > 100; }, test::kWaitMs));
    EXPECT_TRUE(panel->sceneBlock()->isVisible());
    // The selected own tile goes back to the first scenario, not to the one chosen before.
    click(panel->ownSceneTile());
    EXPECT_EQ(tool->backgroundId, QStringLiteral("maychaybo"));
    // Unlike the model, where picking a preset kept the own picture, tapping the selected own
    // scene tile drops the scene picture.
    EXPECT_FALSE(tool->customBackgroundImage.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->advancedCard()->isVisible(); }, test::kWaitMs));
    EXPECT_EQ(tool->customCharacterController, QStringLiteral("Cô gái tóc ngắn")) << "hiding keeps the texts";
}

// The preview shows the clothing photo until a composite is cached, then the composite. The save
// button appears only with a composite and writes its bytes under the same ".jpg" rule as the
// gallery, but offers only jpg.
TEST_F(CreateVideoForm, ThePreviewShowsTheCompositeAndSavesItAsJpg)
{
    const QByteArray photo = solidPng({90, 160}, Qt::darkGreen);
    const QByteArray composite = solidPng({160, 90}, Qt::darkRed);
    tool->update([&] {
        tool->clothingImage = photo;
        tool->clothingFileName = QStringLiteral("ao-dai.png");
    });
    // The tiles read their pictures on a worker.
    const auto decoded = [&] {
        return QTest::qWaitFor([&] { return !panel->previewArea()->isDecoding(); }, test::kWaitMs);
    };
    ASSERT_TRUE(decoded());
    EXPECT_TRUE(panel->previewArea()->hasImage());
    EXPECT_EQ(panel->previewArea()->image().size(), QSize(90, 160));
    EXPECT_FALSE(panel->savePreviewButton()->isVisible());
    EXPECT_EQ(panel->fileNameLabel()->text(), QStringLiteral("ao-dai.png"));

    tool->update([&] { tool->cachedComposite = composite; });
    ASSERT_TRUE(decoded());
    EXPECT_EQ(panel->previewArea()->image().size(), QSize(160, 90));
    ASSERT_TRUE(panel->savePreviewButton()->isVisible());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QString chosen;
        QString written;
    };
    // A name without an extension, or with uppercase ".JPG", gets ".jpg" added; lowercase ".jpg"
    // is kept.
    for (const Case& c :
         {Case{"plain", "plain.jpg"}, Case{"upper.JPG", "upper.JPG.jpg"}, Case{"ok.jpg", "ok.jpg"}}) {
        SCOPED_TRACE(c.chosen.toStdString());
        dialogs.queueSaveFile(dir.filePath(c.chosen));
        click(panel->savePreviewButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath(c.written)); }, test::kWaitMs));
        QFile written(dir.filePath(c.written));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The composite's PNG bytes are written unchanged, whatever extension the file ends up
        // with.
        EXPECT_EQ(written.readAll(), composite);
        ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(window) != nullptr; }, test::kWaitMs));
        EXPECT_EQ(SnackBar::current(window)->text(), QStringLiteral("Đã lưu ảnh!"));
        // Dismissed so the next round waits for its own bar.
        SnackBar::current(window)->dismiss();
        settle();
    }
    const FakeFileDialogs::Call& call = dialogs.calls().last();
    EXPECT_EQ(call.title, QStringLiteral("Lưu ảnh đã xử lý"));
    EXPECT_TRUE(call.proposedName.startsWith("velantis_") && call.proposedName.endsWith(".jpg"));
    EXPECT_EQ(call.filter.extensions, QStringList({"jpg"}));
    // A cancelled save writes nothing and shows no bar; the folder still holds only the three
    // files from the loop.
    dialogs.queueSaveFile(std::nullopt);
    click(panel->savePreviewButton());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(SnackBar::current(window), nullptr);

    // Clearing the photo touches no cache; without a composite the preview is empty.
    click(panel->clearButton());
    EXPECT_FALSE(tool->clothingImage.has_value());
    EXPECT_EQ(panel->fileNameLabel()->text(), QString());
    ASSERT_TRUE(decoded());
    EXPECT_EQ(panel->previewArea()->image().size(), QSize(160, 90));
    tool->update([&] { tool->cachedComposite.reset(); });
    EXPECT_FALSE(panel->previewArea()->hasImage());
    EXPECT_EQ(panel->previewArea()->text(), QStringLiteral("Chưa có ảnh"));
    // With neither photo nor composite, the clear button hides as well.
    EXPECT_FALSE(panel->clearButton()->isVisible());
}

// Walks the checks a press passes through. No photo gives a gold bar and no service call. A
// balance short of the price gives a persistent red bar whose button opens the credit store. A
// failed video opens the resume dialog.
TEST_F(CreateVideoForm, TheButtonsSnackBarsAndPagesOfARun)
{
    click(panel->generateButton());
    ASSERT_NE(SnackBar::current(window), nullptr);
    EXPECT_EQ(SnackBar::current(window)->text(), QStringLiteral("Vui lòng chọn ảnh quần áo trước!"));
    EXPECT_EQ(SnackBar::current(window)->kind(), SnackBar::Kind::Gold);
    EXPECT_TRUE(fake.calls.isEmpty());

    tool->update([&] { tool->clothingImage = solidPng({30, 40}); });
    // 10 is short of the 150 set for 1080p in SetUp, the resolution the message prices.
    fake.credits = 10;
    click(panel->generateButton());
    SnackBar* shortBar = SnackBar::current(window);
    ASSERT_NE(shortBar, nullptr);
    EXPECT_EQ(shortBar->text(), QStringLiteral("Không đủ xu! Cần 150 xu. Bấm để nạp thêm."));
    EXPECT_EQ(shortBar->kind(), SnackBar::Kind::Red);
    EXPECT_TRUE(shortBar->isPersistent());
    ASSERT_NE(shortBar->actionButton(), nullptr);
    EXPECT_EQ(shortBar->actionButton()->text(), QStringLiteral("Nạp xu"));
    // The bar's button pushes the credit store as a full page onto the navigator. Popping it
    // returns to the form for the next step.
    click(shortBar->actionButton());
    auto* store = qobject_cast<CreditScreen*>(navigator->top());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->mode(), CreditScreen::Mode::Page);
    navigator->pop(store);
    settle();

    // A failed video: the dialog, then "Tiếp tục" runs again and the preview page opens.
    fake.credits = 1000;
    // failNext makes the next call of that name fail with the given message.
    fake.failNext[QStringLiteral("generateVideo")] = QStringLiteral("video: poll timeout/failed");
    click(panel->generateButton());
    auto* dialog = window->findChild<ResumeDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // The dialog cannot be closed by clicking outside it.
    EXPECT_FALSE(dialog->isBarrierDismissible());
    ASSERT_NE(dialog->completedLabel(), nullptr);
    EXPECT_EQ(dialog->completedLabel()->text(), QStringLiteral("Đã hoàn thành: build prompt (bước 4/5)"));
    EXPECT_EQ(dialog->failedStepLabel()->text(), QStringLiteral("Lỗi: tạo video"));
    EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("video: poll timeout/failed"));
    // The face swap cached before the failure is already the preview, so its save button shows
    // while the dialog is open.
    EXPECT_TRUE(panel->savePreviewButton()->isVisible()) << "the cached face swap is in the preview";
    click(dialog->continueButton());
    auto* preview = qobject_cast<VideoPreviewScreen*>(navigator->top());
    ASSERT_NE(preview, nullptr);
    // Continuing took exactly one charge, and the composite cache is empty once the run ended.
    EXPECT_EQ(fake.charges.size(), 1);
    EXPECT_FALSE(tool->cachedComposite.has_value());
}

// A charge that could not be confirmed leaves the video made and perhaps paid for: the preview opens
// and the charge is told in the neutral dark bar, not in the red of a failure.
TEST_F(CreateVideoForm, AnUnconfirmedChargeIsToldAsANotice)
{
    tool->update([&] { tool->clothingImage = solidPng({30, 40}); });
    fake.chargeOutcome = ChargeOutcome::NotConfirmed;
    // A video the preview can play: one it cannot would replace the notice with its own error.
    const test::SandboxClip clip;
    // The fake hands out the sandbox clip's path as the stored video, so the preview page opens on
    // a file it can play.
    fake.videoFile = clip.path();
    click(panel->generateButton());
    // The bar is read as it comes: on a loaded machine opening the preview may outlast its 4 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(window) != nullptr; }, test::kWaitMs));
    SnackBar* bar = SnackBar::current(window);
    EXPECT_EQ(
        bar->text(),
        QStringLiteral("Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng."));
    EXPECT_EQ(bar->kind(), SnackBar::Kind::Neutral);
    EXPECT_FALSE(bar->isPersistent());
    const QImage drawn = bar->grab().toImage();
    // The bar's top row, sampled at mid-width 3 pixels down, is the neutral dark grey 0x323232
    // rather than a failure colour.
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 3), QColor(0xFF323232));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return qobject_cast<VideoPreviewScreen*>(navigator->top()); }, test::kWaitMs));
}

// Sets every field in one update, so the form is drawn with both own choices open, a long file
// name and a surcharge. It then captures the resume dialog at a shorter window height.
TEST_F(CreateVideoForm, Screenshots)
{
    tool->update([&] {
        tool->clothingImage = solidPng({300, 420}, QColor(0xC0, 0x6C, 0x84));
        tool->clothingFileName = QStringLiteral("vay-hoa-mua-he-rat-dai-ten-tep-anh.png");
        tool->cachedComposite = solidPng({270, 480}, QColor(0x55, 0x6B, 0x8D));
        tool->durationSeconds = 12;
        tool->modelId = QStringLiteral("custom");
        tool->customModelImage = solidPng({60, 90}, QColor(0xE0, 0xB0, 0x90));
        tool->backgroundId = QStringLiteral("custom");
    });
    // The advanced card grows past 200 only when both the character and scene blocks are open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->advancedCard()->height() > 200; }, test::kWaitMs));
    QTest::qWait(350);
    shoot(QStringLiteral("create_video_form"));

    const CreateVideoTool::ResumePrompt prompt{QStringLiteral("Đã hoàn thành: ghép mặt (bước 3/5)"),
                                               QStringLiteral("Lỗi: ghép mặt"),
                                               QStringLiteral("video: poll timeout/failed")};
    window->resize(1060, 800);
    // The answer is kept in a variable while the screenshot is taken. Rejecting the dialog
    // afterwards closes it, so the test ends with nothing open.
    auto answer = ResumeDialog::ask(navigator, prompt);
    settle();
    shoot(QStringLiteral("create_video_resume_dialog"));
    window->findChild<ResumeDialog*>()->reject();
    settle();
}

} // namespace
} // namespace velantis::test

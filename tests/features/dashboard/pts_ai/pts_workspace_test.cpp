// The photo workspace driven as a user would, against the one-click fake on the virtual clock: the
// controls, picking and its refusals, the run and its failures, the brush and its mask, the compare
// view and the pinch.
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QScopeGuard>
#include <QSlider>
#include <QUrl>
#include <QWindow>

#include "core/account/credit_service.h"
#include "features/dashboard/pts_ai/pts_fixture.h"
#include "features/dashboard/tools/pts_ai/pts_action_button.h"
#include "features/dashboard/tools/pts_ai/pts_bar_button.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_mask.h"
#include "features/dashboard/tools/pts_ai/pts_picture.h"
#include "features/dashboard/tools/pts_ai/pts_workspace_top_bar.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/chip.h"

namespace velantis::test {
namespace {

// The test photo's left and right halves get these colours, so a pixel's colour tells which half
// of the photo it came from.
const QColor kLeft(200, 40, 40);
const QColor kRight(40, 40, 200);

// The boxes a widget was asked to repaint, as its paint events give them.
class PaintLog final : public QObject {
public:
    // Records the bounding box of each paint event the widget gets; the filter returns false so
    // the widget still paints.
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }

    // The union of every box logged; an empty rect when none was.
    QRect united() const
    {
        QRect all;
        for (const QRect& box : boxes)
            all |= box;
        return all;
    }

    QList<QRect> boxes;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            boxes.append(static_cast<QPaintEvent*>(event)->region().boundingRect());
        return false;
    }
};

// photo() is a 400 × 300 picture in two halves; result() is one colour throughout, so any pixel of
// it reads dark green.
class PtsWorkspace : public PtsFixture {
protected:
    QByteArray photo() const { return picture({400, 300}, kLeft, kRight); }
    QByteArray result() const { return picture({400, 300}, Qt::darkGreen, Qt::darkGreen, "BMP"); }
    PtsWorkspaceTopBar& bar(PtsAiWorkspaceState& workspace) const { return *page(workspace).topBar(); }

    // Drags on the canvas through `points` (widget coordinates) with the left button.
    void drag(PtsCanvas* canvas, const QList<QPointF>& points)
    {
        // The press and release go through QTest; each move is built as a QMouseEvent carrying the
        // held left button, and is sent straight to the canvas.
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, points.first().toPoint());
        for (qsizetype i = 1; i < points.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, points.at(i), canvas->mapToGlobal(points.at(i)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, points.last().toPoint());
        // settle lets the repaints from the drag finish before the caller reads the canvas.
        settle();
    }

    // The widget point over a pixel of the photo.
    static QPointF over(PtsCanvas* canvas, const QPointF& pixel, const QSizeF& photo)
    {
        // A photo pixel goes to a content point over the current photoRect, then through toWidget
        // for zoom and pan, so the same pixel is reached at any view.
        return canvas->toWidget(PtsMask::fromImage(pixel, canvas->photoRect(), photo));
    }
};

TEST_F(PtsWorkspace, ASliderHoldsRealsAndShowsTheRoundedValue)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("color_grade"));
    QSlider* contrast = page(workspace).sidebar()->slider("contrast");
    ASSERT_NE(contrast, nullptr);
    EXPECT_EQ(page(workspace).sidebar()->sliderValue("contrast")->text(), QStringLiteral("0"));
    // The slider holds hundredths: -1240 is stored as -12.4, while the label and the prompt show
    // it rounded, -12.
    contrast->setValue(-1240);
    settle();
    EXPECT_DOUBLE_EQ(workspace.ctrl.value("contrast").toDouble(), -12.4);
    EXPECT_EQ(page(workspace).sidebar()->sliderValue("contrast")->text(), QStringLiteral("-12"));
    EXPECT_TRUE(workspace.buildPrompt().contains(QStringLiteral("Contrast: -12.")));
}

TEST_F(PtsWorkspace, PresetChipsShowOneChoiceAndATapMovesIt)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    // Collects the texts of the warmth chips that are selected; exactly one is expected before and
    // after the click.
    const auto selected = [&] {
        QStringList texts;
        for (Chip* chip : page(workspace).sidebar()->chips("warmth"))
            if (chip->isSelected())
                texts.append(chip->text());
        return texts;
    };
    EXPECT_EQ(selected(), QStringList({"Tự nhiên"}));
    QTest::mouseClick(page(workspace).sidebar()->chips("warmth").first(), Qt::LeftButton);
    settle();
    EXPECT_EQ(selected(), QStringList({"Ấm"}));
    EXPECT_TRUE(workspace.buildPrompt().contains(QStringLiteral("Color warmth: Ấm.")));
}

TEST_F(PtsWorkspace, ActionButtonTakesAPressOnlyWithWhatTheToolNeeds)
{
    const PtsTool& relight = *findPtsTool(QStringLiteral("relight"));
    const PtsTool& inpaint = *findPtsTool(QStringLiteral("inpaint"));
    const PtsTool& text = *findPtsTool(QStringLiteral("text_to_image"));
    struct Case {
        const PtsTool& tool;
        bool processing;
        bool photo;
        QString description;
        bool enabled;
    };
    // Relight needs only a photo; inpaint needs a photo and a description that is not blank (" \n"
    // is blank); text_to_image needs only a description; a run in progress refuses every tool.
    const std::vector<Case> cases{
        {relight, false, false, "", false},   {relight, false, true, "", true},
        {relight, true, true, "", false},     {inpaint, false, true, " \n", false},
        {inpaint, false, false, "mũ", false}, {inpaint, false, true, "mũ", true},
        {text, false, false, "", false},      {text, false, false, " x ", true},
        {text, true, false, "x", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(PtsAiWorkspaceState::canProcess(test.tool, test.processing, test.photo, test.description),
                  test.enabled)
            << test.tool.id.toStdString() << " " << test.processing << test.photo
            << test.description.toStdString();

    // The button follows typing.
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("text_to_image"));
    PtsActionButton* action = page(workspace).sidebar()->actionButton();
    EXPECT_FALSE(action->isActive());
    // Two spaces alone leave the description blank, so the button stays off; one letter turns it
    // on.
    QTest::keyClicks(page(workspace).sidebar()->descriptionField(), QStringLiteral("  "));
    EXPECT_FALSE(action->isActive());
    QTest::keyClicks(page(workspace).sidebar()->descriptionField(), QStringLiteral("a"));
    EXPECT_TRUE(action->isActive());
    EXPECT_EQ(action->text(), QStringLiteral("Áp dụng AI"));
}

TEST_F(PtsWorkspace, ButtonsWithoutTheirActionFadeOutDuringARunAndBackAfter)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    oneClick.answers["processPtsAi"] = result();
    PtsBarButton* upload = bar(workspace).upload();
    PtsActionButton* action = page(workspace).sidebar()->actionButton();
    // A point of each fill, and a point of the background beside it.
    const QPoint uploadFill(6, upload->height() / 2);
    const QPoint uploadBeside(-4, upload->height() / 2);
    const QPoint actionFill(action->width() / 2, 3);
    const QPoint actionBeside(action->width() / 2, -4);
    // Blends fill over background channel by channel at the given opacity, as a faded button would
    // be drawn.
    const auto over = [](const QColor& fill, const QColor& background, qreal opacity) {
        return QColor::fromRgbF(float(fill.redF() * opacity + background.redF() * (1 - opacity)),
                                float(fill.greenF() * opacity + background.greenF() * (1 - opacity)),
                                float(fill.blueF() * opacity + background.blueF() * (1 - opacity)));
    };
    // Close enough: every channel within 2.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    ASSERT_TRUE(looksSettled());
    const QColor uploadFull = drawnAt(upload, uploadFill);
    const QColor actionFull = drawnAt(action, actionFill);
    EXPECT_EQ(uploadFull, QColor(0xFFF5F5F5));

    oneClick.hold("processPtsAi");
    workspace.process();
    ASSERT_TRUE(workspace.processing);
    EXPECT_FALSE(upload->isActive());
    EXPECT_FALSE(action->isActive());
    // Straight after the press the fade has not yet drawn a step, so both buttons still show their
    // full colours.
    EXPECT_EQ(drawnAt(upload, uploadFill), uploadFull) << "the fade starts from the full look";
    EXPECT_EQ(drawnAt(action, actionFill), actionFull);

    ASSERT_TRUE(looksSettled());
    // Once settled the upload fill is drawn at 0.4 opacity over its background and the action at
    // 0.5.
    EXPECT_TRUE(near(drawnAt(upload, uploadFill), over(uploadFull, drawnAt(upload, uploadBeside), 0.4)))
        << drawnAt(upload, uploadFill).name().toStdString();
    EXPECT_TRUE(near(drawnAt(action, actionFill), over(actionFull, drawnAt(action, actionBeside), 0.5)))
        << drawnAt(action, actionFill).name().toStdString();

    oneClick.release("processPtsAi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.processing; }, test::kWaitMs));
    ASSERT_TRUE(looksSettled());
    EXPECT_EQ(drawnAt(upload, uploadFill), uploadFull);
    EXPECT_EQ(drawnAt(action, actionFill), actionFull);
}

TEST_F(PtsWorkspace, TextToImageHasNoDropZoneNorUploadAndShowsItsResultAlone)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("text_to_image"));
    EXPECT_FALSE(workspace.showsDropZone());
    EXPECT_FALSE(bar(workspace).upload()->isVisible());
    workspace.setDescription(QStringLiteral(" cô gái "));
    oneClick.answers["processPtsAi"] = result();
    runTool(workspace);
    // text_to_image sends an empty first image; the note begins with the trimmed description
    // followed by ". Style:".
    EXPECT_EQ(oneClick.lastImages.first(), QByteArray());
    EXPECT_TRUE(oneClick.lastNote.startsWith(QStringLiteral("cô gái. Style:")));
    EXPECT_TRUE(workspace.compareMode);
    // compareMode is on, yet with no photo there is nothing to compare against, so only the result
    // shows.
    EXPECT_FALSE(workspace.showsCompare());
    EXPECT_TRUE(bar(workspace).compare()->isVisible());
}

TEST_F(PtsWorkspace, ANewPickResetsTheRunButKeepsTheSettingsAndRedoKeepsTheView)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("inpaint"));
    EXPECT_TRUE(workspace.showsDropZone());
    givePhoto(workspace, photo());
    ASSERT_TRUE(workspace.inputBytes);
    EXPECT_EQ(workspace.photoSize, QSize(400, 300));
    EXPECT_TRUE(page(workspace).sidebar()->brushTools()->isVisible());
    workspace.setDescription(QStringLiteral("thêm mũ"));
    workspace.setBrushSize(50);
    workspace.setEraseMode(true);
    // An erasing stroke of size 50; erase is switched back off afterwards, and neither setting
    // goes with the redo below.
    drag(page(workspace).canvas(), {{300, 300}, {320, 310}});
    workspace.setEraseMode(false);
    oneClick.answers["processPtsAi"] = result();
    runTool(workspace);
    ASSERT_TRUE(workspace.resultBytes);
    EXPECT_FALSE(page(workspace).sidebar()->brushTools()->isVisible());
    // Zoom 2 and pan (10, 5), kept through the redo and dropped by the new pick.
    workspace.pinch(2, {10, 5});

    // "Làm lại": photo, zoom and pan stay; the brush comes back.
    QTest::mouseClick(bar(workspace).redo(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(workspace.resultBytes);
    EXPECT_FALSE(workspace.compareMode);
    EXPECT_TRUE(workspace.strokes.isEmpty());
    EXPECT_TRUE(workspace.inputBytes);
    EXPECT_EQ(workspace.zoom, 2);
    EXPECT_EQ(workspace.pan, QPointF(10, 5));
    EXPECT_TRUE(page(workspace).sidebar()->brushTools()->isVisible());

    // A new pick after a result: result, strokes, compare, zoom and pan go; the rest stays.
    drag(page(workspace).canvas(), {{300, 300}});
    runTool(workspace);
    // The fake dialog answers the next open with this file; the upload click loads it
    // asynchronously, so the wait is on the new size.
    dialogs.queueOpenFile(
        writeFile(QStringLiteral("second.png"), picture({200, 200}, Qt::yellow, Qt::yellow)));
    QTest::mouseClick(bar(workspace).upload(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.photoSize == QSize(200, 200); }, test::kWaitMs));
    settle();
    EXPECT_FALSE(workspace.resultBytes);
    EXPECT_TRUE(workspace.strokes.isEmpty());
    EXPECT_FALSE(workspace.compareMode);
    EXPECT_EQ(workspace.zoom, 1);
    EXPECT_EQ(workspace.pan, QPointF());
    EXPECT_EQ(workspace.description(), QStringLiteral("thêm mũ"));
    EXPECT_EQ(workspace.brushSize, 50);
}

TEST_F(PtsWorkspace, PickRefusalsChangeNothing)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    const QByteArray first = *workspace.inputBytes;

    // Padded with zeros to exactly kLargestPhoto bytes; the limit case below expects it still to
    // load as 50 × 50.
    QByteArray atLimit = picture({50, 50}, Qt::yellow, Qt::yellow);
    atLimit.append(QByteArray(PtsAiWorkspaceState::kLargestPhoto - atLimit.size(), '\0'));
    struct Case {
        QString name;
        QByteArray bytes;
        QString message; // "" : taken
    };
    // One byte past the limit, bytes that are no image, and a .gif name even with PNG content are
    // refused; exactly the limit is taken; it comes last, so each refusal compares against the
    // first photo.
    const std::vector<Case> cases{
        {"big.png", atLimit + QByteArray(1, '\0'), "Ảnh quá lớn (tối đa 20MB)"},
        {"broken.png", QByteArray(3000, 'z'), "Không đọc được ảnh (PNG, JPG, WEBP)"},
        {"photo.gif", picture({40, 40}, Qt::red, Qt::red, "PNG"), "Không đọc được ảnh (PNG, JPG, WEBP)"},
        {"limit.png", atLimit, ""},
    };
    for (const Case& test : cases) {
        // Any earlier snack is dismissed first, so snackText reads only this case's message.
        if (SnackBar* old = SnackBar::current(window))
            old->dismiss();
        settle();
        givePhoto(workspace, test.bytes, test.name);
        EXPECT_EQ(snackText(), test.message) << test.name.toStdString();
        if (test.message.isEmpty()) {
            EXPECT_EQ(workspace.inputBytes->size(), PtsAiWorkspaceState::kLargestPhoto);
            EXPECT_EQ(workspace.photoSize, QSize(50, 50));
        } else {
            // A refusal keeps the previous photo's bytes and size.
            EXPECT_EQ(*workspace.inputBytes, first) << test.name.toStdString();
            EXPECT_EQ(workspace.photoSize, QSize(400, 300));
        }
    }
    // Only when a snack is still shown, it must be of the Midnight kind.
    if (SnackBar* bar = SnackBar::current(window)) {
        EXPECT_EQ(bar->kind(), SnackBar::Kind::Midnight);
    }
}

TEST_F(PtsWorkspace, ALocalFileDroppedOnTheDropZoneIsLoaded)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("remove_bg"));
    PtsCanvas* canvas = page(workspace).canvas();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(
        writeFile(QStringLiteral("drop.jpg"), picture({120, 90}, kLeft, kLeft, "JPEG")))});
    const QPointF at = canvas->dropZoneRect().center();
    // The drop lands at the zone's centre; colours are read 30 units in from its top-left corner.
    const QPoint inside = (canvas->dropZoneRect().topLeft() + QPointF(30, 30)).toPoint();
    const QColor plain = drawnAt(canvas, inside);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // While the file is held over it, the zone is tinted in the tool's colour; left, it is plain again.
    EXPECT_TRUE(canvas->dropHovered());
    const QColor tool(catalogue().workspace()->tool.gradientFirst);
    const QColor held = drawnAt(canvas, inside);
    EXPECT_NE(held, plain);
    // The held tint's hue lies within 20 degrees of the tool's first gradient colour.
    EXPECT_LT(std::abs(held.hue() - tool.hue()), 20);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(canvas, &leave);
    settle();
    EXPECT_EQ(drawnAt(canvas, inside), plain);
    // The leave above ended the hover, so a fresh enter precedes the drop; the file then loads
    // asynchronously, hence the wait.
    QCoreApplication::sendEvent(canvas, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.inputBytes.has_value(); }, test::kWaitMs));
    EXPECT_EQ(workspace.photoSize, QSize(120, 90));
    EXPECT_FALSE(workspace.showsDropZone());
}

TEST_F(PtsWorkspace, ChecksBeforeTheRunSendNothing)
{
    struct Case {
        const char* tool;
        bool photo;
        QString description;
        std::function<void(FakeOneClick&)> set;
        QString message;
    };
    // Four refusals before the run: no photo, a blank description, 9 credits for a price of 10,
    // and a failed balance read; each shows its message and never calls processPtsAi.
    const std::vector<Case> cases{
        {"relight", false, "", [](FakeOneClick&) {}, "Vui lòng tải ảnh lên trước"},
        {"inpaint", true, "  ", [](FakeOneClick&) {}, "Vui lòng nhập mô tả"},
        {"relight", true, "", [](FakeOneClick& f) { f.credits = 9, f.prices["pts_relight"] = 10; },
         "Không đủ xu! Cần 10 xu."},
        {"relight", true, "", [](FakeOneClick& f) { f.failures["getCredits"] = "offline"; },
         "Mất kết nối mạng - kiểm tra internet"},
    };
    for (const Case& test : cases) {
        // Each case starts from no failures, no prices and 1000 credits, and then applies its own
        // change.
        oneClick.failures.clear();
        oneClick.prices.clear();
        oneClick.credits = 1000;
        test.set(oneClick);
        PtsAiWorkspaceState& workspace = openTool(QLatin1String(test.tool));
        if (test.photo)
            givePhoto(workspace, photo());
        workspace.setDescription(test.description);
        // runTask lets process end, refusal included, before the snack is read.
        runTask(workspace.process());
        settle();
        EXPECT_EQ(snackText(), test.message) << test.tool;
        EXPECT_EQ(oneClick.count("processPtsAi"), 0) << test.tool;
        EXPECT_FALSE(workspace.processing);
        // The tool is closed so the next case opens on a fresh workspace.
        catalogue().closeTool();
        settle();
    }
}

TEST_F(PtsWorkspace, ADoublePressRunsOnceAlsoDuringTheBalanceRead)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    oneClick.answers["processPtsAi"] = result();
    // Holding getCredits keeps the run inside the balance read; canProcess is already false there,
    // so the second process is ignored.
    oneClick.hold("getCredits");
    workspace.process();
    EXPECT_FALSE(workspace.canProcess());
    workspace.process();
    // processPtsAi is held before the balance read is let go, so the run then stays at the service
    // call.
    oneClick.hold("processPtsAi");
    oneClick.release("getCredits");
    settle();
    ASSERT_TRUE(workspace.processing);
    // Both a direct process and a click on the button during the run are ignored.
    workspace.process();
    QTest::mouseClick(page(workspace).sidebar()->actionButton(), Qt::LeftButton);
    oneClick.release("processPtsAi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.processing; }, test::kWaitMs));
    // One balance read, one service call and one charge for all the presses.
    EXPECT_EQ(oneClick.count("getCredits"), 1);
    EXPECT_EQ(oneClick.count("processPtsAi"), 1);
    EXPECT_EQ(oneClick.count("deductForPtsAi"), 1);
}

TEST_F(PtsWorkspace, ProgressFollowsTheClockUntilTheResultShowsInTheCompareView)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    // The price is changed on the fake and configChanges is emitted, so the sidebar's credit line
    // shows 7.
    oneClick.prices["pts_relight"] = 7;
    emit CreditService::instance().configChanges();
    settle();
    EXPECT_EQ(page(workspace).sidebar()->creditLine()->isVisible(), true);
    EXPECT_TRUE(
        page(workspace).sidebar()->creditLine()->text().contains(QStringLiteral("Tiêu 7 xu mỗi lần xử lý")));
    oneClick.answers["processPtsAi"] = result();
    oneClick.hold("processPtsAi");
    workspace.process();
    settle();
    ASSERT_TRUE(workspace.processing);
    EXPECT_EQ(workspace.progress.text, QStringLiteral("Đang phân tích..."));
    EXPECT_FALSE(bar(workspace).upload()->isActive());
    EXPECT_EQ(page(workspace).sidebar()->actionButton()->text(), QStringLiteral("Đang xử lý..."));
    // Five ticks give 30 %; 40 more, 45 in all, give 92 %.
    clock.advance(PtsProgress::kTick * 5);
    EXPECT_EQ(workspace.progress.percentText(), QStringLiteral("30%"));
    EXPECT_EQ(workspace.progress.text, QStringLiteral("AI đang xử lý..."));
    clock.advance(PtsProgress::kTick * 40);
    EXPECT_EQ(workspace.progress.percentText(), QStringLiteral("92%"));

    oneClick.release("processPtsAi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.processing; }, test::kWaitMs));
    settle();
    // Of the calls containing "PtsAi", the service call comes first and the charge after it, with
    // the tool id, its name and the user.
    EXPECT_EQ(oneClick.calls.filter(QStringLiteral("PtsAi")),
              QStringList({"processPtsAi(relight)", "deductForPtsAi(relight,Đổi Ánh Sáng,user-1)"}));
    EXPECT_EQ(oneClick.gallery, QStringList({"pts_relight"}));
    // After the run the progress timer is gone, progress is at 1 and the split starts at the
    // middle.
    EXPECT_EQ(workspace.progressTimer, nullptr);
    EXPECT_TRUE(workspace.compareMode);
    EXPECT_EQ(workspace.compareSplit, 0.5);
    EXPECT_TRUE(workspace.showsCompare());
    EXPECT_EQ(workspace.progress.value, 1);
    EXPECT_EQ(snackText(), QString());
    EXPECT_TRUE(bar(workspace).upload()->isActive());
    EXPECT_EQ(page(workspace).sidebar()->actionButton()->text(), QStringLiteral("Tạo lại"));
    for (PtsBarButton* button : {bar(workspace).compare(), bar(workspace).redo(), bar(workspace).download()})
        EXPECT_TRUE(button->isVisible());
}

TEST_F(PtsWorkspace, FailuresKeepWhatWasShownAndAFailedSaveStillShowsThePaidResult)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    oneClick.answers["processPtsAi"] = result();
    runTool(workspace);
    // The first result is kept to show that a failed run leaves it in place.
    const QByteArray first = *workspace.resultBytes;

    struct Case {
        const char* name;
        std::function<void(FakeOneClick&)> set;
        QString message;
        bool newResult;
    };
    // A 4999-byte answer is refused as too small, the service can fail, the charge can be refused
    // on a locked account, and the save can fail; only the failed save shows the new result, after
    // it was charged.
    const std::vector<Case> cases{
        {"too small", [](FakeOneClick& f) { f.answers["processPtsAi"] = QByteArray(4999, 'r'); },
         "Lỗi: Exception: Kết quả không hợp lệ, thử lại nhé", false},
        {"service", [](FakeOneClick& f) { f.failures["processPtsAi"] = "Máy chủ đang bận"; },
         "Lỗi: Exception: Máy chủ đang bận", false},
        {"locked", [](FakeOneClick& f) { f.deductResult = ChargeOutcome::Refused, f.locked = true; },
         "Lỗi: Tài khoản đã bị khóa", false},
        {"save", [](FakeOneClick& f) { f.failures["saveToGallery"] = "disk full"; },
         "Lỗi: Exception: disk full", true},
    };
    for (const Case& test : cases) {
        oneClick.failures.clear();
        // Every case starts from a 5000-byte answer, which passes the size check where 4999 does
        // not, a paid charge and an unlocked account.
        oneClick.answers["processPtsAi"] = QByteArray(5000, 'n');
        oneClick.deductResult = ChargeOutcome::Paid;
        oneClick.locked = false;
        test.set(oneClick);
        const int charges = oneClick.count("deductForPtsAi");
        // compareMode is turned off first, so the save case shows that its run turned it back on.
        workspace.setState([&] { workspace.compareMode = false; });
        runTool(workspace);
        EXPECT_EQ(snackText(), test.message) << test.name;
        EXPECT_FALSE(workspace.processing);
        ASSERT_TRUE(workspace.resultBytes);
        if (test.newResult) {
            EXPECT_EQ(*workspace.resultBytes, QByteArray(5000, 'n')) << test.name;
            EXPECT_TRUE(workspace.compareMode);
        } else {
            EXPECT_EQ(*workspace.resultBytes, first) << test.name;
            // A failed run puts the progress back to 0.
            EXPECT_EQ(workspace.progress.value, 0);
        }
        // A result refused or not returned charges nothing.
        if (QString(test.name) == "too small" || QString(test.name) == "service") {
            EXPECT_EQ(oneClick.count("deductForPtsAi"), charges) << test.name;
        }
    }
}

TEST_F(PtsWorkspace, RedoingSendsThePhotoAgainNotTheLastResult)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    const QByteArray bytes = photo();
    givePhoto(workspace, bytes);
    oneClick.answers["processPtsAi"] = result();
    runTool(workspace);
    oneClick.answers["processPtsAi"] = QByteArray(6000, 's');
    runTool(workspace);
    EXPECT_EQ(oneClick.count("processPtsAi"), 2);
    // The second run sends the photo's own bytes, not the first result.
    EXPECT_EQ(oneClick.lastImages.first(), bytes);
    EXPECT_EQ(*workspace.resultBytes, QByteArray(6000, 's'));
}

TEST_F(PtsWorkspace, AWorkspaceClosedMidRunStillChargesAndSaves)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    oneClick.answers["processPtsAi"] = result();
    oneClick.hold("processPtsAi");
    workspace.process();
    settle();
    // The back button closes the workspace while the service call is held.
    QTest::mouseClick(find<QWidget>(QStringLiteral("backButton")), Qt::LeftButton);
    settle();
    ASSERT_EQ(catalogue().workspace(), nullptr);
    oneClick.release("processPtsAi");
    settle();
    // After the release the closed run still charges once and saves to the gallery, with no snack.
    EXPECT_EQ(oneClick.count("deductForPtsAi"), 1);
    EXPECT_EQ(oneClick.gallery, QStringList({"pts_relight"}));
    EXPECT_EQ(snackText(), QString());
}

TEST_F(PtsWorkspace, StrokesStayOnTheirPixelsAcrossZoomPanAndResizeAndReachTheService)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("inpaint"));
    const QByteArray bytes = photo();
    givePhoto(workspace, bytes);
    const QSizeF size(400, 300);
    PtsCanvas* canvas = page(workspace).canvas();

    // A first stroke from pixel (100, 100) to (110, 100).
    drag(canvas, {over(canvas, {100, 100}, size), over(canvas, {110, 100}, size)});
    // The clear button shows once any stroke exists.
    EXPECT_FALSE(
        page(workspace).sidebar()->findChild<QWidget*>(QStringLiteral("clearStrokesButton"))->isHidden());
    // Zoom 2 with pan (40, -30); over uses the new view, so the second stroke still starts at
    // pixel (300, 200).
    workspace.pinch(2, {40, -30});
    drag(canvas, {over(canvas, {300, 200}, size)});
    ASSERT_EQ(workspace.strokes.size(), 2);
    // Both starts are within half a pixel of the photo pixels aimed at, whatever the view was.
    EXPECT_NEAR(workspace.strokes[0].points[0].x(), 100, 0.5);
    EXPECT_NEAR(workspace.strokes[0].points[0].y(), 100, 0.5);
    EXPECT_NEAR(workspace.strokes[1].points[0].x(), 300, 0.5);
    EXPECT_NEAR(workspace.strokes[1].points[0].y(), 200, 0.5);
    // The brush is measured before the zoom: 30 units over the photo fitted at this size.
    EXPECT_NEAR(workspace.strokes[1].size, 30 * canvas->imageUnitsPerContentUnit(), 0.01);

    // The window changes size before the run: the strokes stay in the photo's pixels.
    window->resize(1000, 700);
    settle();
    // An erasing stroke of 40 at (300, 200) after the resize, over the second stroke.
    workspace.setBrushSize(40);
    workspace.setEraseMode(true);
    drag(canvas, {over(canvas, {300, 200}, size)});
    workspace.setDescription(QStringLiteral("thêm mũ"));
    oneClick.answers["processPtsAi"] = result();
    runTool(workspace);

    // The sent picture has the mask applied: painted pixels are white, the erased spot and
    // untouched corners keep the photo's colours.
    const QImage sent = QImage::fromData(oneClick.lastImages.first());
    ASSERT_EQ(sent.size(), QSize(400, 300));
    EXPECT_EQ(QColor(sent.pixel(105, 100)), QColor(Qt::white));
    EXPECT_EQ(QColor(sent.pixel(300, 200)), kRight) << "erased";
    EXPECT_EQ(QColor(sent.pixel(20, 20)), kLeft);
    EXPECT_EQ(QColor(sent.pixel(380, 280)), kRight);
}

TEST_F(PtsWorkspace, APhonesPortraitPhotoStandsUprightAndIsMaskedWhereDrawn)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("inpaint"));
    // Stored 400 x 300 with its left half red; the tag turns it clockwise: red on top, blue below.
    const QByteArray bytes = withOrientation(picture({400, 300}, kLeft, kRight, "JPEG"), 6);
    givePhoto(workspace, bytes, QStringLiteral("phone.jpg"));
    // photoSize follows the orientation tag: the stored 400 × 300 stands as 300 × 400.
    ASSERT_EQ(workspace.photoSize, QSize(300, 400));
    EXPECT_EQ(workspace.photoImage.size(), QSize(300, 400));
    PtsCanvas* canvas = page(workspace).canvas();
    // The photo is shown upright: its width to height is 3 to 4.
    EXPECT_NEAR(canvas->photoRect().width() / canvas->photoRect().height(), 0.75, 0.01);
    const QRectF shown = canvas->photoRect();
    const QImage drawn = canvas->grab().toImage();
    // Reads the canvas grab at a fraction of the shown photo rect, mapped through toWidget.
    const auto drawnAtContent = [&](double x, double y) {
        return drawn.pixelColor(
            canvas->toWidget(QPointF(shown.left() + shown.width() * x, shown.top() + shown.height() * y))
                .toPoint());
    };
    // Red in the upper part and blue in the lower, as the turned photo stands.
    EXPECT_GT(drawnAtContent(0.5, 0.2).red(), 150);
    EXPECT_GT(drawnAtContent(0.5, 0.8).blue(), 150);

    // Without strokes the bytes go as they came, tag included.
    workspace.setDescription(QStringLiteral("thêm mũ"));
    oneClick.answers["processPtsAi"] = result();
    runTool(workspace);
    // Without strokes the bytes sent are exactly the picked bytes.
    EXPECT_EQ(oneClick.lastImages.first(), bytes);

    // Redo drops the result so the brush can be used again.
    QTest::mouseClick(bar(workspace).redo(), Qt::LeftButton);
    settle();
    const QSizeF size(300, 400);
    // The stroke is aimed at pixel (250, 50) of the upright photo.
    drag(canvas, {over(canvas, {250, 50}, size)});
    runTool(workspace);
    const QImage sent = QImage::fromData(oneClick.lastImages.first());
    // The masked picture sent stays upright, 300 × 400, with the stroke white at (250, 50) and the
    // photo's colours elsewhere.
    ASSERT_EQ(sent.size(), QSize(300, 400));
    EXPECT_EQ(QColor(sent.pixel(250, 50)), QColor(Qt::white));
    EXPECT_GT(QColor(sent.pixel(50, 50)).red(), 150);
    EXPECT_GT(QColor(sent.pixel(150, 350)).blue(), 150);
}

TEST_F(PtsWorkspace, AMaskThatCannotBeAppliedIsNeitherSentNorCharged)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("inpaint"));
    givePhoto(workspace, photo());
    const QSizeF size(400, 300);
    drag(page(workspace).canvas(), {over(page(workspace).canvas(), {100, 100}, size)});
    workspace.setDescription(QStringLiteral("xóa vết bẩn"));
    oneClick.answers["processPtsAi"] = result();
    // The photo, shown, is then past the bound for a whole decode, as a stitched panorama may be.
    PtsPicture::setLargestPixels(400 * 300 - 1);
    // The guard puts the bound back even if an ASSERT below returns early.
    const auto restore = qScopeGuard([] { PtsPicture::setLargestPixels(PtsPicture::kLargestPixels); });
    runTool(workspace);

    // The refusal comes before the service call and the charge: the credits stay at 1000, nothing
    // is saved and the stroke stays.
    EXPECT_EQ(snackText(), QStringLiteral("Không áp dụng được vùng chọn lên ảnh này, chưa trừ xu"));
    EXPECT_EQ(oneClick.count("processPtsAi"), 0);
    EXPECT_EQ(oneClick.count("deductForPtsAi"), 0);
    EXPECT_EQ(oneClick.credits, 1000);
    EXPECT_TRUE(oneClick.gallery.isEmpty());
    EXPECT_FALSE(workspace.resultBytes);
    EXPECT_FALSE(workspace.processing);
    EXPECT_EQ(workspace.strokes.size(), 1) << "kept for another try";
}

TEST_F(PtsWorkspace, BrushToolsOnlyForTheBrushToolWithAPhotoAndNoResult)
{
    PtsAiWorkspaceState& relight = openTool(QStringLiteral("relight"));
    // Relight has no brush tools at all; inpaint has them, hidden until a photo is given.
    EXPECT_EQ(page(relight).sidebar()->brushTools(), nullptr);
    catalogue().closeTool();
    settle();
    PtsAiWorkspaceState& inpaint = openTool(QStringLiteral("inpaint"));
    EXPECT_FALSE(page(inpaint).sidebar()->brushTools()->isVisible());
    givePhoto(inpaint, photo());
    EXPECT_TRUE(page(inpaint).sidebar()->brushTools()->isVisible());
    auto* clear = page(inpaint).sidebar()->findChild<QWidget*>(QStringLiteral("clearStrokesButton"));
    EXPECT_FALSE(clear->isVisible());
    // A single press leaves a stroke of one point.
    drag(page(inpaint).canvas(), {{400, 300}});
    ASSERT_EQ(inpaint.strokes.size(), 1);
    EXPECT_EQ(inpaint.strokes.first().points.size(), 1);
    EXPECT_TRUE(clear->isVisible());
    QTest::mouseClick(page(inpaint).sidebar()->findChild<QWidget*>(QStringLiteral("eraseModeButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(inpaint.eraseMode);
    // The slider holds hundredths: 8040 is 80.4, shown as "80px".
    page(inpaint).sidebar()->findChild<QSlider*>(QStringLiteral("brushSizeSlider"))->setValue(8040);
    settle();
    EXPECT_EQ(page(inpaint).sidebar()->findChild<QLabel*>(QStringLiteral("brushSizeValue"))->text(),
              QStringLiteral("80px"));
    QTest::mouseClick(clear, Qt::LeftButton);
    settle();
    EXPECT_TRUE(inpaint.strokes.isEmpty());
}

TEST_F(PtsWorkspace, TheDividerFollowsThePointerAtZoomTwoAndStopsAtTheEdges)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    oneClick.answers["processPtsAi"] = result();
    runTool(workspace);
    ASSERT_TRUE(workspace.showsCompare());
    // Zoom 2 with pan (-60, 0); the drag below starts on the divider itself.
    workspace.pinch(2, {-60, 0});
    PtsCanvas* canvas = page(workspace).canvas();
    const double start = canvas->dividerX();
    const double y = canvas->height() / 2.0;
    // The divider follows the pointer's x only: 100 units along, the 20-unit wander up and down
    // ignored.
    drag(canvas, {{start, y}, {start + 50, y + 20}, {start + 100, y}});
    EXPECT_NEAR(canvas->dividerX(), start + 100, 0.5);
    EXPECT_EQ(workspace.pan, QPointF(-60, 0)) << "the drag moves the divider, not the canvas";

    // Far past either edge the split stops at 0.98 and 0.02.
    drag(canvas, {{start, y}, {start + 5000, y}});
    EXPECT_DOUBLE_EQ(workspace.compareSplit, 0.98);
    drag(canvas, {{start, y}, {start - 9000, y}});
    EXPECT_DOUBLE_EQ(workspace.compareSplit, 0.02);

    // Switched off and on, the divider keeps its place.
    workspace.toggleCompare();
    workspace.toggleCompare();
    EXPECT_DOUBLE_EQ(workspace.compareSplit, 0.02);
}

TEST_F(PtsWorkspace, APinchCompoundsWithinOneGestureUpToFive)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    PtsCanvas* canvas = page(workspace).canvas();
    // Sends one native gesture event to the canvas at a widget point with the given value.
    const auto gesture = [&](Qt::NativeGestureType type, double value, QPointF at) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  canvas->mapToGlobal(at), value, QPointF(), 1);
        QCoreApplication::sendEvent(canvas, &event);
    };
    gesture(Qt::BeginNativeGesture, 0, {100, 100});
    gesture(Qt::ZoomNativeGesture, 1.0, {100, 100}); // factor 2 since the start
    gesture(Qt::ZoomNativeGesture, 0.0, {110, 90});  // still 2 since the start
    gesture(Qt::EndNativeGesture, 0, {110, 90});
    EXPECT_DOUBLE_EQ(workspace.zoom, 4);
    // The gesture ends at zoom 4, and the pan follows its point from (100, 100) to (110, 90), that
    // is (10, -10).
    EXPECT_EQ(workspace.pan, QPointF(10, -10));
    workspace.pinch(2, {});
    // Zoom stops at 5 above and 0.3 below: 4 × 2 stays at 5 and 5 × 0.01 becomes 0.3.
    EXPECT_DOUBLE_EQ(workspace.zoom, 5);
    workspace.pinch(0.01, {});
    EXPECT_DOUBLE_EQ(workspace.zoom, 0.3);
}

TEST_F(PtsWorkspace, AStrokeKeepsItsBeginningsSizeAndModeAndItsMovesTouchNeitherSidebarNorWholeCanvas)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("inpaint"));
    givePhoto(workspace, photo());
    PtsCanvas* canvas = page(workspace).canvas();
    auto* sizeLabel = page(workspace).sidebar()->findChild<QLabel*>(QStringLiteral("brushSizeValue"));
    const QSizeF size(400, 300);
    // Image pixels per content unit, read before any stroke and at zoom 1.
    const double scale = canvas->imageUnitsPerContentUnit();
    PaintLog painted(canvas);

    // beginStroke and extendStroke take photo pixels directly, not widget points.
    workspace.beginStroke({100, 100});
    settle();
    // Changed mid-stroke: the stroke keeps what it began with, and the sidebar is not shown again
    // until the stroke ends.
    workspace.brushSize = 80;
    workspace.eraseMode = true;
    // Boxes are cleared so only the moves' repaints are logged.
    painted.boxes.clear();
    // Ten moves, x from 110 to 200, plus the start make the 11 points checked below.
    for (int x = 110; x <= 200; x += 10) {
        workspace.extendStroke({double(x), 100});
        settle();
    }
    // The label still shows 30px during the stroke; it shows 80 only once the stroke ends.
    EXPECT_EQ(sizeLabel->text(), QStringLiteral("30px"));
    ASSERT_FALSE(painted.boxes.isEmpty());
    // The stroke's span grown by 30 on each side must hold every repainted box.
    const QRectF reach = QRectF(over(canvas, {100, 100}, size), over(canvas, {200, 100}, size))
                             .normalized()
                             .adjusted(-30, -30, 30, 30);
    EXPECT_TRUE(reach.contains(painted.united())) << "a move repaints its segment, not the canvas";
    // No box reaches a quarter of the canvas width.
    for (const QRect& box : painted.boxes)
        EXPECT_LT(box.width(), canvas->width() / 4);

    // The stroke half drawn shows; once finished it stays where it was drawn.
    const QPointF middle = over(canvas, {150, 100}, size);
    // The unfinished stroke already shows, lighter than the photo under it.
    EXPECT_GT(qGray(drawnAt(canvas, middle.toPoint()).rgb()), qGray(kLeft.rgb()));
    workspace.endStroke();
    settle();
    ASSERT_EQ(workspace.strokes.size(), 1);
    // The finished stroke keeps the size and mode it began with, 30 × scale and not erasing.
    EXPECT_NEAR(workspace.strokes[0].size, 30 * scale, 0.01);
    EXPECT_FALSE(workspace.strokes[0].erase);
    EXPECT_EQ(workspace.strokes[0].points.size(), 11);
    EXPECT_EQ(sizeLabel->text(), QStringLiteral("80px"));
    const QColor stroked = drawnAt(canvas, middle.toPoint());
    EXPECT_GT(qGray(stroked.rgb()), qGray(kLeft.rgb()));

    // The next stroke takes the new size and mode; cleared, both go from the picture.
    drag(canvas, {over(canvas, {100, 250}, size), over(canvas, {150, 250}, size)});
    ASSERT_EQ(workspace.strokes.size(), 2);
    // The next stroke takes the new size, 80 × scale, and erase.
    EXPECT_NEAR(workspace.strokes[1].size, 80 * scale, 0.01);
    EXPECT_TRUE(workspace.strokes[1].erase);
    // Where the erasing stroke lies the canvas is drawn darker in grey than the photo.
    EXPECT_LT(qGray(drawnAt(canvas, over(canvas, {120, 258}, size).toPoint()).rgb()), qGray(kLeft.rgb()));
    workspace.clearStrokes();
    settle();
    // Cleared, both spots show the plain photo colour again.
    EXPECT_EQ(drawnAt(canvas, middle.toPoint()), kLeft);
    EXPECT_EQ(drawnAt(canvas, over(canvas, {120, 258}, size).toPoint()), kLeft);
}

TEST_F(PtsWorkspace, FinishedStrokesKeepTheirLookAndAreDrawnOnceWhateverTheView)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("inpaint"));
    givePhoto(workspace, photo());
    PtsCanvas* canvas = page(workspace).canvas();
    const QSizeF size(400, 300);
    // Settles, waits until the stroke layer is done, settles again and grabs as RGB32, so grabs
    // compare pixel by pixel.
    const auto grabbed = [&] {
        settle();
        EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->strokesSettled(); }, test::kWaitMs));
        settle();
        return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // How many pixels of `box` differ by more than `tolerance` in a channel between two pictures, the
    // second looked at `shift` further.
    const auto differing = [](const QImage& a, const QImage& b, const QRect& box, int tolerance,
                              const QPoint& shift = {}) {
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x + shift.x(), y + shift.y());
                count += std::abs(qRed(p) - qRed(q)) > tolerance ||
                         std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                         std::abs(qBlue(p) - qBlue(q)) > tolerance;
            }
        return count;
    };

    // A first stroke across pixels 60 to 200 on row 100.
    drag(canvas, {over(canvas, {60, 100}, size), over(canvas, {200, 100}, size)});
    // An erasing stroke across the first one, grabbed while drawn and once finished: no change of
    // place, width, softness or colour where it crosses the first.
    workspace.setEraseMode(true);
    // An erasing stroke going down x 130 to y 180, crossing the first.
    workspace.beginStroke({120, 40});
    for (int y = 60; y <= 180; y += 20)
        workspace.extendStroke({130, double(y)});
    const QImage drawing = grabbed();
    workspace.endStroke();
    const QImage finished = grabbed();
    const QRect whole = canvas->rect();
    // While drawn and once finished the canvas is the same within 2 in every channel.
    EXPECT_EQ(differing(drawing, finished, whole, 2), 0);
    // Two strokes drawn on the UI thread so far, one for each stroke.
    EXPECT_EQ(canvas->strokesDrawnHere(), 2);

    // A pan carries the strokes with the photo, pixel for pixel; back, the picture is the same.
    const QRect photo = canvas->photoRect().toAlignedRect().adjusted(3, 3, -3, -3) & whole;
    workspace.panBy({30, 20});
    const QImage panned = grabbed();
    // After a pan of (30, 20) each pixel is found 30 right and 20 down; the box is shrunk by that
    // much so the shifted reads stay on the canvas.
    EXPECT_EQ(differing(finished, panned, photo & whole.adjusted(0, 0, -30, -20), 0, {30, 20}), 0);
    workspace.panBy({-30, -20});
    EXPECT_EQ(differing(finished, grabbed(), whole, 0), 0);

    // Zoomed in, a stroke is as wide as the zoom makes it: 22 units off its line is past its 15-unit
    // half width at zoom 1, within its 30 at zoom 2.
    const auto beside = [&] { return over(canvas, {180, 100}, size).toPoint() + QPoint(0, 22); };
    // At zoom 1, 22 units beside the line is plain photo.
    EXPECT_EQ(QColor(finished.pixel(beside())), kLeft);
    workspace.pinch(2, {});
    // At zoom 2 the same spot lies within the stroke, lighter by more than 40.
    EXPECT_GT(qGray(grabbed().pixel(beside())), qGray(kLeft.rgb()) + 40);
    // Back at zoom 1, and after a resize and back, the picture is the one drawn at first.
    workspace.pinch(0.5, {});
    EXPECT_EQ(differing(finished, grabbed(), whole, 0), 0);
    window->resize(1000, 700);
    grabbed();
    window->resize(1280, 720);
    // After zoom and resize and back, the picture is pixel for pixel the first one.
    EXPECT_EQ(differing(finished, grabbed(), whole, 0), 0);
    EXPECT_EQ(canvas->strokesDrawnHere(), 2)
        << "no view change draws a finished stroke again on the UI thread";

    // Zoomed five times in a larger window the layer holds only the part in view and around it: a pan
    // far past that still shows the strokes where they lie.
    window->resize(1600, 1000);
    workspace.pinch(5, {});
    grabbed();
    // The pan that brings pixel (100, 100) to the canvas centre at zoom 5.
    const QPointF target = QRectF(canvas->rect()).center() - over(canvas, {100, 100}, size);
    workspace.panBy({std::round(target.x()), std::round(target.y())});
    const QImage far = grabbed();
    // The stroke shows at pixel (100, 100) after the far pan, while 30 pixels below it the photo
    // is plain.
    EXPECT_GT(qGray(far.pixel(over(canvas, {100, 100}, size).toPoint())), qGray(kLeft.rgb()) + 40);
    EXPECT_EQ(QColor(far.pixel(over(canvas, {100, 130}, size).toPoint())), kLeft);
    // The far pan needed at least one stroke drawn again on the UI thread.
    EXPECT_GT(canvas->strokesDrawnHere(), 2) << "the pan went past the part held";

    // Cleared, the strokes go from the picture.
    workspace.clearStrokes();
    // Cleared, the spot shows the photo colour.
    EXPECT_EQ(QColor(grabbed().pixel(over(canvas, {100, 100}, size).toPoint())), kLeft);
    window->resize(1280, 720);
}

TEST_F(PtsWorkspace, TheDividerAndTheProgressRepaintOnlyWhatTheyChange)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    PtsCanvas* canvas = page(workspace).canvas();
    PaintLog painted(canvas);

    oneClick.answers["processPtsAi"] = result();
    oneClick.hold("processPtsAi");
    workspace.process();
    settle();
    ASSERT_TRUE(workspace.processing);
    painted.boxes.clear();
    // Three ticks during a held run; only the repaints they cause are logged.
    clock.advance(PtsProgress::kTick * 3);
    settle();
    ASSERT_FALSE(painted.boxes.isEmpty());
    // A 340 × 260 box centred on the canvas must hold every box the ticks repaint.
    const QRect card(canvas->rect().center() - QPoint(170, 125), QSize(340, 260));
    EXPECT_TRUE(card.contains(painted.united())) << "a tick repaints the progress card";

    oneClick.release("processPtsAi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.resultImage.isNull(); }, test::kWaitMs));
    settle();
    ASSERT_TRUE(workspace.showsCompare());
    const double start = canvas->dividerX();
    const double y = canvas->height() / 2.0;
    painted.boxes.clear();
    // Two steps of 6 units, 12 in all, from the divider.
    drag(canvas, {{start, y}, {start + 6, y}, {start + 12, y}});
    ASSERT_FALSE(painted.boxes.isEmpty());
    // The repaint is under 80 wide yet reaches at least 16 units left of the start and 16 right of
    // the end.
    EXPECT_LT(painted.united().width(), 80) << "the divider repaints the strip it crosses";
    EXPECT_LE(painted.united().left(), int(start) - 16);
    EXPECT_GE(painted.united().right(), int(start) + 12 + 16);
    // Left of the divider the photo shows (its left half), right of it the result.
    EXPECT_EQ(drawnAt(canvas, QPoint(int(canvas->dividerX()) - 30, int(y))), kLeft);
    EXPECT_EQ(drawnAt(canvas, QPoint(int(canvas->dividerX()) + 30, int(y))), QColor(Qt::darkGreen));
}

TEST_F(PtsWorkspace, ThePulseRunsOnlyWhileItsCircleCanBeSeen)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    PtsCanvas* canvas = page(workspace).canvas();
    // Grabs the part of the window under a box given in canvas coordinates.
    const auto circle = [&](const QRect& box) {
        return window->grab(QRect(canvas->mapTo(window, box.topLeft()), box.size())).toImage();
    };
    // Waits until the pulse value has moved by more than 0.05, then tells whether the grabbed
    // circle changed.
    const auto breathes = [&](const QRect& box) {
        const QImage first = circle(box);
        const double from = workspace.pulse;
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(workspace.pulse - from) > 0.05; }, test::kWaitMs));
        return circle(box) != first;
    };
    // A box inset into the drop zone around its circle.
    const QRect dropCircle = canvas->dropZoneRect().adjusted(140, 40, -140, -170).toAlignedRect();
    EXPECT_TRUE(workspace.pulseRunning());
    EXPECT_TRUE(breathes(dropCircle));

    // Minimised, the pulse stops; shown again, it runs.
    window->windowHandle()->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace.pulseRunning(); }, test::kWaitMs)) << "minimised";
    window->windowHandle()->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.pulseRunning(); }, test::kWaitMs)) << "shown again";

    // A photo hides the drop zone: an idle page does not pulse.
    givePhoto(workspace, photo());
    // With a photo there is no drop zone and no run, so nothing pulses.
    EXPECT_FALSE(workspace.pulseRunning());

    oneClick.answers["processPtsAi"] = result();
    oneClick.hold("processPtsAi");
    workspace.process();
    settle();
    EXPECT_TRUE(workspace.pulseRunning());
    // A box around the progress card's circle, above the card's centre.
    const QRect cardCircle(canvas->rect().center() + QPoint(-40, -105 + 20), QSize(80, 80));
    EXPECT_TRUE(breathes(cardCircle)) << "the progress card pulses during a run";
    // A hidden workspace stops the pulse; shown again, it starts.
    catalogue().workspace()->hide();
    EXPECT_FALSE(workspace.pulseRunning()) << "hidden";
    catalogue().workspace()->show();
    EXPECT_TRUE(workspace.pulseRunning());

    oneClick.release("processPtsAi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.processing; }, test::kWaitMs));
    // After the run there is neither drop zone nor progress card, so the pulse stops.
    EXPECT_FALSE(workspace.pulseRunning());
}

TEST_F(PtsWorkspace, DownloadAddsACopyAndSaysWhenItFails)
{
    PtsAiWorkspaceState& workspace = openTool(QStringLiteral("relight"));
    givePhoto(workspace, photo());
    oneClick.answers["processPtsAi"] = result();
    runTool(workspace);
    QTest::mouseClick(bar(workspace).download(), Qt::LeftButton);
    QTest::mouseClick(bar(workspace).download(), Qt::LeftButton);
    settle();
    // The run saved once and the two downloads add one copy each: three entries.
    EXPECT_EQ(oneClick.gallery.size(), 3);
    EXPECT_EQ(snackText(), QString());
    oneClick.failures["saveToGallery"] = "disk full";
    QTest::mouseClick(bar(workspace).download(), Qt::LeftButton);
    settle();
    // A failed save shows its error in the snack.
    EXPECT_EQ(snackText(), QStringLiteral("Lỗi: Exception: disk full"));
}

} // namespace
} // namespace velantis::test

// The workflow tab end to end against the sandbox: a saved workflow written by the operator is opened
// from "Bộ chế tác của tôi" and run through the program's own services (done cards, the result
// dialog, both pictures in the gallery), then saved, cleared, opened again and deleted; a graph whose
// pictures are picked in the property panel runs through try-on into a video the panel plays; a run
// ended while its paid step is at work looks ended at once, for its user and for the next, and its
// charge is told to its user, also after leaving the tab or signing out and in again; a paid step whose
// node left the canvas keeps its result in its library and says where; a run ended before its paid
// step's work began starts no image task and charges nothing.
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "core/app/env_loader.h"
#include "core/library/image_gallery_service.h"
#include "core/library/video_storage_service.h"
#include "core/workflow/wf_media_kind.h"
#include "core/workflow/wf_node_executor.h"
#include "core/workflow/wf_product_services.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"
#include "core/workflow/wf_step_charge.h"
#include "core/workflow/workflow_service.h"
#include "features/dashboard/dashboard_app_fixture.h"
#include "features/dashboard/dashboard_screen_state.h"
#include "features/dashboard/dashboard_tools.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/workflow/my_workflows_sheet.h"
#include "features/dashboard/tools/workflow/wf_inline_player.h"
#include "features/dashboard/tools/workflow/wf_name_dialog.h"
#include "features/dashboard/tools/workflow/wf_node_preview.h"
#include "features/dashboard/tools/workflow/wf_property_panel.h"
#include "features/dashboard/tools/workflow/wf_result_dialog.h"
#include "features/dashboard/tools/workflow/wf_run_sheet.h"
#include "features/dashboard/tools/workflow/wf_status_bar.h"
#include "features/dashboard/tools/workflow/wf_top_bar.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"
#include "platform/paths.h"
#include "support/debug_console.h"
#include "support/fake_file_dialogs.h"
#include "support/run_task.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "tools/sandbox/image_task_service.h"
#include "tools/sandbox/sandbox.h"
#include "ui/app_button.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"
#include "ui/modal_dialog.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

QJsonObject text(const QString& value)
{
    return {{"stringValue", value}};
}

QJsonObject number(double value)
{
    return {{"doubleValue", value}};
}

QJsonObject savedNode(const char* uid, const char* type, double x, double y, QJsonObject extra = {})
{
    extra.insert("uid", text(QString::fromLatin1(uid)));
    extra.insert("bpId", text(QString::fromLatin1(type)));
    extra.insert("x", number(x));
    extra.insert("y", number(y));
    return {{"mapValue", QJsonObject{{"fields", extra}}}};
}

QJsonObject wire(const char* from, const char* to)
{
    return {{"mapValue", QJsonObject{{"fields", QJsonObject{{"from", text(QString::fromLatin1(from))},
                                                            {"to", text(QString::fromLatin1(to))}}}}}};
}

class WorkflowSandbox : public DashboardAppFixture {
protected:
    void beforeSignIn() override
    {
        ASSERT_TRUE(documents.isValid());
        Paths::setOverride(Paths::Kind::Documents, documents.path());
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
        ImageGalleryService::instance().resetForTests();
        EnvLoader::instance().parseEnv(QStringLiteral("CLOUDINARY_API_BASE_URL=%1\n"
                                                      "CLOUDINARY_CLOUD_NAME=sandbox\n"
                                                      "CLOUDINARY_UPLOAD_PRESET=unsigned\n"
                                                      "ZARVO_BASE_URL=%1/zarvo/api/v1/developer\n"
                                                      "ZARVO_API_KEY=tasks-key\n"
                                                      "KESTROVA_BASE_URL=%1/kestrova/v1\n"
                                                      "KESTROVA_API_KEY=gateway-key\n"
                                                      // The stock photos the dashboard loads as it
                                                      // opens: no failure snack over the builder's.
                                                      "PEXELS_BASE_URL=%1\n"
                                                      "PEXELS_API_KEY=stock-key\n")
                                           .arg(sandbox->origin()));
        executor.install(WfRunEngine::instance());
        WorkflowService::setBaseUrlForTest(session.documentsBaseUrl());
    }

    void TearDown() override
    {
        DashboardAppFixture::TearDown();
        ImageGalleryService::instance().resetForTests();
        EnvLoader::instance().resetForTest();
    }

    QString workflowsPath() const { return QStringLiteral("users/") + uid + QStringLiteral("/workflows"); }

    WorkflowBuilderScreen* builder() const { return window.findChild<WorkflowBuilderScreen*>(); }

    template <class T> T* waitFor()
    {
        T* found = nullptr;
        const bool seen = QTest::qWaitFor(
            [&] {
                found = window.findChild<T*>();
                return found && found->isVisible();
            },
            kWaitMs);
        return seen ? found : nullptr;
    }

    void click(QWidget* parent, const QString& name)
    {
        auto* button = parent->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens "Bộ chế tác của tôi" and waits for the sheet.
    MyWorkflowsSheet* openSheet()
    {
        click(builder(), QStringLiteral("wfMyWorkflowsButton"));
        return waitFor<MyWorkflowsSheet>();
    }

    QStringList galleryNames()
    {
        QStringList names;
        for (const QFileInfo& file : runTask(ImageGalleryService::instance().getAllImages()))
            names.append(file.fileName());
        return names;
    }

    void setCredits(int credits)
    {
        ASSERT_TRUE(session.put(QStringLiteral("users/") + session.uid(),
                                QStringLiteral(R"({"credits":{"integerValue":"%1"},)"
                                               R"("initialized":{"booleanValue":true}})")
                                    .arg(credits)));
    }

    qint64 credits() const
    {
        return session.fields(QStringLiteral("users/") + session.uid())
            .value_or(QVariantMap())
            .value(QStringLiteral("credits"))
            .toLongLong();
    }

    WfRunPill* runPill() const { return builder()->findChild<WfRunPill*>(QStringLiteral("wfRunButton")); }

    // Whether the pill draws itself in the idle gold, not in the running grey nor on the way between.
    bool drawnIdle() const
    {
        const QImage drawn = runPill()->grab().toImage();
        const QColor fill = drawn.pixelColor(drawn.width() / 2, 5);
        return fill.red() - fill.blue() > 100;
    }

    // Tạo Ảnh AI and Tạo Video AI cost 5 xu each.
    void priceImageGeneration()
    {
        ASSERT_TRUE(session.put(QStringLiteral("config/credit_costs"),
                                QStringLiteral(R"({"wfGenImageCost":{"integerValue":"5"},)"
                                               R"("wfGenVideoCost":{"integerValue":"5"}})")));
        clock.advance(std::chrono::seconds(5));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return CreditService::instance().wfGenImageCost == 5 &&
                       CreditService::instance().wfGenVideoCost == 5;
            },
            kWaitMs));
    }

    // Ảnh Chính and a Prompt Văn Bản into Tạo Ảnh AI, whose image task's first status poll the
    // sandbox holds until releaseHeld(): the paid step stays at work meanwhile.
    void addHeldImageGraph()
    {
        WfState& graph = WfState::instance();
        auto picture = WfNode::create(*WfBlueprint::byId(QStringLiteral("upload_clothing")), {40, 40});
        picture->outputBytes = solidPng({90, 160}, Qt::red);
        auto prompt = WfNode::create(*WfBlueprint::byId(QStringLiteral("text_prompt")), {40, 300});
        prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("Áo đỏ trên nền biển"));
        auto image = WfNode::create(*WfBlueprint::byId(QStringLiteral("gen_image")), {340, 200});
        for (const auto& node : {picture, prompt, image})
            graph.addNode(node);
        graph.addConnection({picture->uid, image->uid});
        graph.addConnection({prompt->uid, image->uid});
        sandbox::Fault hold;
        hold.hold = true;
        sandbox->injectFault(
            QString::fromLatin1(sandbox::ImageTaskService::kBasePath) + QStringLiteral("/status/"), hold);
    }

    // Ảnh Chính into Tạo Video AI, whose video job's first status poll the sandbox holds until
    // releaseHeld().
    void addHeldVideoGraph()
    {
        WfState& graph = WfState::instance();
        auto picture = WfNode::create(*WfBlueprint::byId(QStringLiteral("upload_clothing")), {40, 40});
        picture->outputBytes = solidPng({90, 160}, Qt::red);
        auto video = WfNode::create(*WfBlueprint::byId(QStringLiteral("gen_video")), {340, 200});
        video->config.insert(QStringLiteral("videoPrompt"), QStringLiteral("Người mẫu đi dạo trên phố"));
        graph.addNode(picture);
        graph.addNode(video);
        graph.addConnection({picture->uid, video->uid});
        sandbox::Fault hold;
        hold.hold = true;
        sandbox->injectFault(QStringLiteral("/kestrova/v1/jobs/"), hold);
    }

    // The ids of the video library's workflow videos.
    static QStringList workflowVideos()
    {
        QStringList ids;
        for (const QVariantMap& entry : runTask(VideoStorageService::instance().listVideos())) {
            const QString id = entry.value(QStringLiteral("video_id")).toString();
            if (id.startsWith(QStringLiteral("wf_")))
                ids.append(id);
        }
        return ids;
    }

    // Runs everything through the pill and the sheet.
    void pressRun()
    {
        QTest::mouseClick(runPill(), Qt::LeftButton);
        WfRunSheet* runSheet = waitFor<WfRunSheet>();
        ASSERT_NE(runSheet, nullptr);
        QTest::mouseClick(runSheet->tiles()[0], Qt::LeftButton);
    }

    // Runs everything and waits until the held request is out: the paid step is at work.
    void runUntilHeld()
    {
        ASSERT_NO_FATAL_FAILURE(pressRun());
        ASSERT_TRUE(QTest::qWaitFor([this] { return sandbox->requestsAwaitingRelease() == 1; }, kWaitMs))
            << WfRunEngine::instance().statusText().toStdString();
        ASSERT_TRUE(runPill()->isRunning());
    }

    void openWorkflowTab()
    {
        dashboard()->state()->showTab(ToolTab::workflow);
        ASSERT_TRUE(QTest::qWaitFor([this] { return builder() != nullptr; }, kWaitMs));
    }

    // Waits until the builder shows a snack bar, and gives its text ("" when none came).
    QString snackShown() const
    {
        if (!QTest::qWaitFor([this] { return builder() && SnackBar::current(builder()); }, kWaitMs))
            return QString();
        return SnackBar::current(builder())->text();
    }

    QTemporaryDir documents;
    WfProductServices services;
    WfNodeExecutor executor{WfState::instance(), services};
};

TEST_F(WorkflowSandbox, OpenRunSaveClearOpenAndDeleteFromTheScreen)
{
    ASSERT_TRUE(session.put(
        QStringLiteral("users/") + uid,
        QStringLiteral(R"({"credits":{"integerValue":"100"},"initialized":{"booleanValue":true}})")));
    const QByteArray garment = solidPng({90, 160}, Qt::red);
    const QJsonArray nodes{
        savedNode("clothing", "upload_clothing", 40, 40,
                  {{"imageBase64", text(QString::fromLatin1(garment.toBase64()))}}),
        savedNode("model", "select_model", 40, 300),
        savedNode("scene", "select_background", 40, 440),
        savedNode("tryon", "tryon", 340, 200),
        savedNode("out", "output_image", 620, 200),
    };
    const QJsonArray wires{wire("clothing", "tryon"), wire("model", "tryon"), wire("scene", "tryon"),
                           wire("tryon", "out")};
    ASSERT_TRUE(session.put(
        workflowsPath() + QStringLiteral("/w1"),
        QJsonObject{{"name", text(QStringLiteral("Thử đồ"))},
                    {"updatedAt", QJsonObject{{"timestampValue", "2025-01-01T00:00:00Z"}}},
                    {"nodes", QJsonObject{{"arrayValue", QJsonObject{{"values", nodes}}}}},
                    {"connections", QJsonObject{{"arrayValue", QJsonObject{{"values", wires}}}}}}));

    dashboard()->state()->showTab(ToolTab::workflow);
    ASSERT_TRUE(QTest::qWaitFor([this] { return builder() != nullptr; }, kWaitMs));
    WfState& graph = WfState::instance();

    MyWorkflowsSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->list().size(), 1);
    click(sheet, QStringLiteral("myWorkflowOpen"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph.persistNodes().size() == 5; }, kWaitMs));
    EXPECT_EQ(graph.currentWorkflowName(), QStringLiteral("Thử đồ"));
    EXPECT_EQ(graph.node(QStringLiteral("clothing"))->outputBytes, garment);

    builder()->state()->showRunOptions();
    WfRunSheet* runSheet = waitFor<WfRunSheet>();
    ASSERT_NE(runSheet, nullptr);
    QTest::mouseClick(runSheet->tiles()[0], Qt::LeftButton);
    WfResultDialog* result = waitFor<WfResultDialog>();
    ASSERT_NE(result, nullptr) << WfRunEngine::instance().statusText().toStdString();
    for (const auto& node : graph.persistNodes())
        EXPECT_TRUE(node->done && !node->error) << node->uid.toStdString();
    EXPECT_NE(result->findChild<QWidget*>(QStringLiteral("wfResultSaved")), nullptr);
    result->reject();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const QStringList names = galleryNames().filter(QStringLiteral("wf-"));
            return names.filter(QStringLiteral("wf-tryon")).size() == 1 &&
                   names.filter(QStringLiteral("wf-output")).size() == 1;
        },
        kWaitMs))
        << galleryNames().join(',').toStdString();

    // Saved under a new name: the same document is updated.
    click(builder(), QStringLiteral("wfSaveButton"));
    WfNameDialog* name = waitFor<WfNameDialog>();
    ASSERT_NE(name, nullptr);
    name->field()->setText(QStringLiteral("  Thử đồ 2  "));
    QTest::mouseClick(name->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return session.fields(workflowsPath() + QStringLiteral("/w1"))
                       .value_or(QVariantMap())
                       .value("name") == QStringLiteral("Thử đồ 2");
        },
        kWaitMs));
    EXPECT_EQ(graph.currentWorkflowId(), QStringLiteral("w1"));

    click(builder(), QStringLiteral("wfClearButton"));
    EXPECT_TRUE(graph.persistNodes().isEmpty());
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    click(sheet, QStringLiteral("myWorkflowOpen"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph.persistNodes().size() == 5; }, kWaitMs));

    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    click(sheet, QStringLiteral("myWorkflowDelete"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->list().isEmpty(); }, kWaitMs));
    EXPECT_FALSE(session.fields(workflowsPath() + QStringLiteral("/w1")).has_value());
    EXPECT_EQ(graph.persistNodes().size(), 5) << "deleting leaves the open graph";
}

TEST_F(WorkflowSandbox, PicturesPickedInThePanelRunThroughTryonIntoAVideoThePanelPlays)
{
    ASSERT_TRUE(session.put(
        QStringLiteral("users/") + uid,
        QStringLiteral(R"({"credits":{"integerValue":"1000"},"initialized":{"booleanValue":true}})")));
    dashboard()->state()->showTab(ToolTab::workflow);
    ASSERT_TRUE(QTest::qWaitFor([this] { return builder() != nullptr; }, kWaitMs));
    WorkflowBuilderScreenState& screen = *builder()->state();
    WfState& graph = WfState::instance();

    auto node = [&](const char* type, QPointF at) {
        auto made = WfNode::create(*WfBlueprint::byId(QString::fromLatin1(type)), at);
        graph.addNode(made);
        return made;
    };
    const auto clothing = node("upload_clothing", {40, 40});
    const auto model = node("upload_model", {40, 300});
    const auto scene = node("upload_bg", {40, 560});
    const auto tryon = node("tryon", {320, 300});
    const auto video = node("gen_video", {600, 300});
    const auto output = node("output_video", {880, 300});
    for (const auto& [from, to] :
         {std::pair{clothing, tryon}, {model, tryon}, {scene, tryon}, {tryon, video}, {video, output}})
        graph.addConnection({from->uid, to->uid});

    // Each picture through the upload area and the scripted open-file dialog; the WEBP comes back as JPEG.
    QImage person(120, 200, QImage::Format_RGB32);
    person.fill(QColor(230, 190, 160));
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(person.save(&buffer, "WEBP"));
    const QList<std::pair<std::shared_ptr<WfNode>, std::pair<QString, QByteArray>>> picks{
        {clothing, {QStringLiteral("ao.png"), solidPng({90, 160}, Qt::red)}},
        {model, {QStringLiteral("nguoi_mau.webp"), webp}},
        {scene, {QStringLiteral("nen.jpg"), solidJpeg({160, 90}, Qt::darkCyan)}},
    };
    FakeFileDialogs dialogs;
    for (const auto& [upload, file] : picks) {
        const QString path = documents.filePath(file.first);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(file.second);
        written.close();
        screen.setState([&] { screen.selectedUid = upload->uid; });
        dialogs.queueOpenFile(path);
        click(screen.propertyPanel(), upload->uid + QStringLiteral("_uploadArea"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return upload->filePath == path; }, kWaitMs))
            << file.first.toStdString();
    }
    EXPECT_TRUE(model->outputBytes->startsWith("\xFF\xD8\xFF"));

    screen.showRunOptions();
    WfRunSheet* runSheet = waitFor<WfRunSheet>();
    ASSERT_NE(runSheet, nullptr);
    QTest::mouseClick(runSheet->tiles()[0], Qt::LeftButton);
    WfResultDialog* result = waitFor<WfResultDialog>();
    ASSERT_NE(result, nullptr) << WfRunEngine::instance().statusText().toStdString();
    result->reject();
    for (const auto& each : graph.persistNodes())
        EXPECT_TRUE(each->done && !each->error) << each->uid.toStdString();
    ASSERT_TRUE(video->outputBytes.has_value());
    EXPECT_TRUE(WfMediaKind::isNonImageData(*video->outputBytes)) << "a video, not a picture";
    EXPECT_EQ(output->outputBytes, video->outputBytes);

    // The video node's panel holds the inline player of its bytes, and offers "Xem Video".
    for (const auto& shown : {video, output}) {
        screen.setState([&] { screen.selectedUid = shown->uid; });
        WfNodePreview* preview = screen.propertyPanel()->preview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->look(), WfNodePreview::Look::Video);
        ASSERT_NE(preview->player(), nullptr);
        EXPECT_EQ(preview->player()->videoBytes(), *video->outputBytes);
    }
    screen.setState([&] { screen.selectedUid = video->uid; });
    // The panels of the nodes shown before go once the event loop turns.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* watch =
        screen.propertyPanel()->findChild<QAbstractButton*>(video->uid + QStringLiteral("_showVideo"));
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->isVisible());
    // The service's clip plays inline, looping, and "Xem Video" plays it full screen until closed.
    WfInlinePlayer* inline_ = screen.propertyPanel()->preview()->player();
    // Its source opens on the media thread after the teardown of the players shown before: a few
    // hundred milliseconds here, several seconds on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inline_->isReady(); }, kWaitMs));
    watch->click();
    ModalDialog* full = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (full = window.findChild<ModalDialog*>(QStringLiteral("wfVideoDialog"))) != nullptr; },
        kWaitMs));
    auto* view = full->findChild<MediaPlayerView*>(QStringLiteral("wfVideoView"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->player(), nullptr);
    EXPECT_TRUE(view->player()->isLoaded());
    full->findChild<QAbstractButton*>(QStringLiteral("wfVideoClose"))->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !window.findChild<ModalDialog*>(QStringLiteral("wfVideoDialog")); }, kWaitMs));
}

// "Xóa tất cả" while Tạo Ảnh AI is at work: the pill and the status bar are idle in the frame drawn
// next, the status names the step that may still be paid for, a run press waits for it, and when it
// comes back its charge is taken once and told; a step that fails takes and tells nothing.
TEST_F(WorkflowSandbox, ARunClearedDuringItsPaidStepLooksStoppedAtOnceAndTellsItsCharge)
{
    struct Case {
        const char* label;
        bool stepFails;
        qint64 creditsAfter;
        QStringList snacks;
    };
    const Case cases[] = {
        {"the step comes back",
         false,
         40,
         {QStringLiteral("Đã trừ 5 xu cho Tạo Ảnh AI (đã chạy trước khi dừng). Ảnh đã lưu vào Ảnh Xử Lý.")}},
        {"the step fails", true, 45, {}},
    };
    dashboard()->state()->showTab(ToolTab::workflow);
    ASSERT_TRUE(QTest::qWaitFor([this] { return builder() != nullptr; }, kWaitMs));
    WorkflowBuilderScreenState& screen = *builder()->state();
    WfRunEngine& engine = WfRunEngine::instance();
    auto* imageTasks = sandbox->service<sandbox::ImageTaskService>();
    // Read when the charge is told, after the screen has shown its snack.
    QStringList snacks;
    QObject::connect(&engine, &WfRunEngine::stoppedStepCharged, builder(), [&] {
        const SnackBar* snack = SnackBar::current(builder());
        snacks.append(snack ? snack->text() : QStringLiteral("(no snack)"));
    });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(priceImageGeneration());
        ASSERT_NO_FATAL_FAILURE(setCredits(45));
        snacks.clear();
        WfState::instance().clearAll();
        if (c.stepFails) {
            ASSERT_TRUE(imageTasks->failNextTask());
        }
        addHeldImageGraph();
        ASSERT_TRUE(drawnIdle());
        const qsizetype tasksBefore = imageTasks->tasks().size();
        ASSERT_NO_FATAL_FAILURE(runUntilHeld());

        click(builder(), QStringLiteral("wfClearButton"));

        // No event has been handled since: this is what the next frame shows.
        EXPECT_TRUE(drawnIdle());
        EXPECT_FALSE(screen.statusBar()->showsIndicators());
        EXPECT_EQ(screen.statusBar()->text(), QStringLiteral("Đã dừng: workflow đã thay đổi. Bước đang chạy "
                                                             "(Tạo Ảnh AI) nếu hoàn tất sẽ được tính xu."));

        screen.addNode(*WfBlueprint::byId(QStringLiteral("text_prompt")), {60, 60});
        QTest::mouseClick(runPill(), Qt::LeftButton);
        EXPECT_EQ(screen.statusBar()->text(),
                  QStringLiteral("Đang chờ bước trước kết thúc, vui lòng thử lại sau giây lát."));
        EXPECT_FALSE(engine.isRunning());
        for (const WfRunSheet* sheet : window.findChildren<WfRunSheet*>()) {
            EXPECT_FALSE(sheet->isVisible()) << "no run options while the step is at work";
        }

        sandbox->releaseHeld();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isWindingDown(); }, kWaitMs));
        EXPECT_EQ(credits(), c.creditsAfter);
        EXPECT_EQ(snacks, c.snacks);
        EXPECT_EQ(imageTasks->tasks().size(), tasksBefore + 1) << "the refused press started nothing";
        EXPECT_TRUE(drawnIdle());
        EXPECT_FALSE(engine.isRunning());
    }
}

// User B signs out while the paid step of B's run is at work and A signs in: A's workflow tab opens
// idle, with no status, and B's step when it comes back charges nobody.
TEST_F(WorkflowSandbox, ASessionStartedDuringAnotherUsersRunOpensIdle)
{
    ASSERT_NO_FATAL_FAILURE(priceImageGeneration());
    ASSERT_NO_FATAL_FAILURE(setCredits(45));
    const QString userB = session.uid();
    dashboard()->state()->showTab(ToolTab::workflow);
    ASSERT_TRUE(QTest::qWaitFor([this] { return builder() != nullptr; }, kWaitMs));
    addHeldImageGraph();
    ASSERT_NO_FATAL_FAILURE(runUntilHeld());

    session.signOut();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboard() == nullptr; }, kWaitMs));
    session.signIn(QStringLiteral("another@example.org"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dashboard() != nullptr; }, kWaitMs));
    dashboard()->state()->showTab(ToolTab::workflow);
    ASSERT_TRUE(QTest::qWaitFor([this] { return builder() != nullptr; }, kWaitMs));

    EXPECT_FALSE(runPill()->isRunning());
    EXPECT_TRUE(drawnIdle());
    EXPECT_TRUE(builder()->state()->statusText().isEmpty());
    EXPECT_FALSE(builder()->state()->statusBar()->isVisible());

    // A's first run starts at once, though B's step is still out, and ends on its own.
    WfRunEngine& engine = WfRunEngine::instance();
    QStringList statuses;
    QObject::connect(&engine, &WfRunEngine::statusTextChanged, builder(),
                     [&](const QString& text) { statuses.append(text); });
    QSignalSpy runningChanges(&engine, &WfRunEngine::runningChanged);
    auto prompt = WfNode::create(*WfBlueprint::byId(QStringLiteral("text_prompt")), {40, 40});
    prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("Áo khoác xanh"));
    WfState::instance().addNode(prompt);
    ASSERT_NO_FATAL_FAILURE(pressRun());
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->done; }, kWaitMs)) << statuses.join('|').toStdString();
    EXPECT_TRUE(statuses.contains(QStringLiteral("Workflow hoàn tất!"))) << statuses.join('|').toStdString();
    EXPECT_FALSE(statuses.contains(WfRunEngine::waitForStepsText()));
    EXPECT_EQ(sandbox->requestsAwaitingRelease(), 1) << "B's step is still out";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isRunning() && statuses.last().isEmpty(); }, kWaitMs));
    statuses.clear();
    runningChanges.clear();

    // B's step comes back: it charges nobody, and its run's end leaves A's screen as it was.
    DebugConsole console;
    sandbox->releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !console.lines().filter(QStringLiteral("gen_image error, run stopped")).isEmpty(); },
        kWaitMs));
    // The rest of B's run's end, its status clearing included.
    QTest::qWait(50);
    EXPECT_EQ(session.fields(QStringLiteral("users/") + userB).value_or(QVariantMap()).value("credits"), 45);
    EXPECT_TRUE(statuses.isEmpty()) << statuses.join('|').toStdString();
    EXPECT_EQ(runningChanges.count(), 0);
    EXPECT_TRUE(builder()->state()->statusText().isEmpty());
    EXPECT_FALSE(runPill()->isRunning());
    EXPECT_TRUE(prompt->done);
    EXPECT_EQ(WfState::instance().node(prompt->uid), prompt);
}

// "Xóa tất cả" while Tạo Ảnh AI still waits for its balance read: once the read comes back the step
// starts no image task and charges nothing, and the stop names no step that may be paid for.
TEST_F(WorkflowSandbox, AClearBeforeThePaidStepsWorkBeganStartsNoImageTaskAndChargesNothing)
{
    ASSERT_NO_FATAL_FAILURE(priceImageGeneration());
    ASSERT_NO_FATAL_FAILURE(setCredits(45));
    ASSERT_NO_FATAL_FAILURE(openWorkflowTab());
    WorkflowBuilderScreenState& screen = *builder()->state();
    WfRunEngine& engine = WfRunEngine::instance();
    auto* imageTasks = sandbox->service<sandbox::ImageTaskService>();
    auto image = WfNode::create(*WfBlueprint::byId(QStringLiteral("gen_image")), {340, 200});
    image->config.insert(QStringLiteral("promptExtra"), QStringLiteral("Áo đỏ trên nền biển"));
    WfState::instance().addNode(image);
    sandbox::Fault hold;
    hold.hold = true;
    sandbox->injectFault(SandboxSession::requestPath(QStringLiteral("users/") + session.uid()), hold);
    const qsizetype tasksBefore = imageTasks->tasks().size();

    ASSERT_NO_FATAL_FAILURE(runUntilHeld());
    click(builder(), QStringLiteral("wfClearButton"));
    EXPECT_EQ(screen.statusBar()->text(), WfRunEngine::graphChangedText());
    sandbox->releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isWindingDown(); }, kWaitMs));
    // The sandbox had time to see a task that would have been created.
    QTest::qWait(50);

    EXPECT_EQ(imageTasks->tasks().size(), tasksBefore);
    EXPECT_EQ(credits(), 45);
    EXPECT_TRUE(session.collection(session.userDoc() + QStringLiteral("/transactions")).isEmpty());
    EXPECT_EQ(SnackBar::current(builder()), nullptr) << "no charge to tell";
    EXPECT_FALSE(engine.isRunning());
}

// Cleared during its paid step, the run is left for another tool: when the step comes back its charge
// waits for the tab, is told when the tab is entered again, and only once.
TEST_F(WorkflowSandbox, AChargeThatCameBackWhileTheTabWasLeftIsToldOnceWhenItIsEnteredAgain)
{
    ASSERT_NO_FATAL_FAILURE(priceImageGeneration());
    ASSERT_NO_FATAL_FAILURE(setCredits(45));
    ASSERT_NO_FATAL_FAILURE(openWorkflowTab());
    addHeldImageGraph();
    ASSERT_NO_FATAL_FAILURE(runUntilHeld());
    click(builder(), QStringLiteral("wfClearButton"));
    dashboard()->state()->showTab(ToolTab::videoHistory);
    ASSERT_TRUE(QTest::qWaitFor([this] { return builder() == nullptr; }, kWaitMs));

    sandbox->releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([] { return !WfRunEngine::instance().isWindingDown(); }, kWaitMs));
    EXPECT_EQ(credits(), 40);

    ASSERT_NO_FATAL_FAILURE(openWorkflowTab());
    EXPECT_EQ(
        snackShown(),
        QStringLiteral("Đã trừ 5 xu cho Tạo Ảnh AI (đã chạy trước khi dừng). Ảnh đã lưu vào Ảnh Xử Lý."));
    SnackBar::current(builder())->dismiss();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    dashboard()->state()->showTab(ToolTab::videoHistory);
    ASSERT_TRUE(QTest::qWaitFor([this] { return builder() == nullptr; }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(openWorkflowTab());
    QTest::qWait(50);
    EXPECT_EQ(SnackBar::current(builder()), nullptr) << "told once";
}

// A paid step whose node leaves the canvas while it is at work (its run cleared, another workflow
// opened, its user signed out and in again, or the node deleted while the run goes on), for a picture
// or a video: when it comes back its result is in its library once, it is charged once, and its snack
// names the library as the sidebar does.
TEST_F(WorkflowSandbox, APaidStepWhoseNodeLeftTheCanvasKeepsItsResultInItsLibraryAndTellsWhere)
{
    enum class Leave { clear, openAnother, signOutAndIn, deleteNode };
    struct Case {
        const char* label;
        Leave leave;
        bool video;
        QString snack;
    };
    const QString pictureStopped =
        QStringLiteral("Đã trừ 5 xu cho Tạo Ảnh AI (đã chạy trước khi dừng). Ảnh đã lưu vào Ảnh Xử Lý.");
    const Case cases[] = {
        {"Xóa tất cả", Leave::clear, false, pictureStopped},
        {"another workflow opened", Leave::openAnother, false, pictureStopped},
        {"its user signs out and in again", Leave::signOutAndIn, false, pictureStopped},
        {"the node deleted, the run goes on", Leave::deleteNode, false,
         QStringLiteral("Đã trừ 5 xu cho Tạo Ảnh AI (đã chạy trước khi bị xóa). Ảnh đã lưu vào Ảnh Xử Lý.")},
        {"a video step, Xóa tất cả", Leave::clear, true,
         QStringLiteral("Đã trừ 5 xu cho Tạo Video AI (đã chạy trước khi dừng). Video đã lưu vào Video Đã "
                        "Tạo.")},
    };
    // The libraries as the sidebar names them.
    ASSERT_EQ(WfStepCharge::libraryName(WfStepCharge::Library::gallery),
              DashboardTools::forTab(ToolTab::aiImages).title);
    ASSERT_EQ(WfStepCharge::libraryName(WfStepCharge::Library::videoLibrary),
              DashboardTools::forTab(ToolTab::videoHistory).title);
    ASSERT_TRUE(session.put(
        workflowsPath() + QStringLiteral("/w2"),
        QJsonObject{
            {"name", text(QStringLiteral("Bộ khác"))},
            {"updatedAt", QJsonObject{{"timestampValue", "2025-01-01T00:00:00Z"}}},
            {"nodes", QJsonObject{{"arrayValue",
                                   QJsonObject{{"values", QJsonArray{savedNode("note", "note", 40, 40)}}}}}},
            {"connections", QJsonObject{{"arrayValue", QJsonObject{}}}}}));
    const QString userB = session.uid();
    WfRunEngine& engine = WfRunEngine::instance();
    // What the window shows once a charge is told: queued, so that the screen has shown it first.
    QStringList snacks;
    QObject::connect(
        &engine, &WfRunEngine::stoppedStepCharged, &window,
        [&] {
            const SnackBar* snack = SnackBar::current(&window);
            snacks.append(snack ? snack->text() : QStringLiteral("(no snack)"));
        },
        Qt::QueuedConnection);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(priceImageGeneration());
        ASSERT_NO_FATAL_FAILURE(setCredits(45));
        ASSERT_NO_FATAL_FAILURE(openWorkflowTab());
        WfState::instance().clearAll();
        snacks.clear();
        const qsizetype picturesBefore = galleryNames().filter(QStringLiteral("wf-gen-image")).size();
        const qsizetype videosBefore = workflowVideos().size();
        const qsizetype historyBefore =
            session.collection(session.userDoc() + QStringLiteral("/transactions")).size();
        if (c.video)
            addHeldVideoGraph();
        else
            addHeldImageGraph();
        const std::shared_ptr<WfNode> step = WfState::instance().persistNodes().last();
        ASSERT_NO_FATAL_FAILURE(runUntilHeld());

        switch (c.leave) {
        case Leave::clear:
            click(builder(), QStringLiteral("wfClearButton"));
            break;
        case Leave::openAnother: {
            MyWorkflowsSheet* sheet = openSheet();
            ASSERT_NE(sheet, nullptr);
            click(sheet, QStringLiteral("myWorkflowOpen"));
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return WfState::instance().currentWorkflowName() == QStringLiteral("Bộ khác"); },
                kWaitMs));
            break;
        }
        case Leave::signOutAndIn:
            session.signOut();
            ASSERT_TRUE(QTest::qWaitFor([this] { return dashboard() == nullptr; }, kWaitMs));
            ASSERT_EQ(session.signIn(QStringLiteral("shop@example.org")), userB);
            ASSERT_TRUE(QTest::qWaitFor([this] { return dashboard() != nullptr; }, kWaitMs));
            ASSERT_NO_FATAL_FAILURE(openWorkflowTab());
            EXPECT_TRUE(WfState::instance().persistNodes().isEmpty());
            break;
        case Leave::deleteNode:
            builder()->state()->setState([&] { builder()->state()->selectedUid = step->uid; });
            builder()->state()->deleteSelected();
            EXPECT_TRUE(engine.isRunning()) << "the run goes on";
            break;
        }
        ASSERT_EQ(WfState::instance().node(step->uid), nullptr);

        sandbox->releaseHeld();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks.isEmpty(); }, kWaitMs))
            << engine.statusText().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isRunning() && !engine.isWindingDown(); }, kWaitMs));
        QTest::qWait(50);

        EXPECT_EQ(snacks, QStringList{c.snack}) << "told once";
        EXPECT_FALSE(builder()->state()->statusText().contains(QStringLiteral("Chưa xác nhận")));
        EXPECT_EQ(credits(), 40);
        EXPECT_EQ(session.collection(session.userDoc() + QStringLiteral("/transactions")).size(),
                  historyBefore + 1);
        EXPECT_EQ(galleryNames().filter(QStringLiteral("wf-gen-image")).size(),
                  picturesBefore + (c.video ? 0 : 1));
        EXPECT_EQ(workflowVideos().size(), videosBefore + (c.video ? 1 : 0));
        EXPECT_FALSE(runPill()->isRunning());
        if (SnackBar* snack = SnackBar::current(&window))
            snack->dismiss();
    }
}

} // namespace
} // namespace velantis::test

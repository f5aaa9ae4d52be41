// The workflow screen's property panel driven as a user would: typing, lists, tiles, tabs, the file
// and gallery pickers, AI expansion against a loopback chat service, the preview and the wires, with
// the unsaved flag watched on the virtual clock.
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

#include "core/app/env_loader.h"
#include "core/generation/groq_service.h"
#include "core/workflow/wf_image_source.h"
#include "core/workflow/wf_open_controller.h"
#include "core/workflow/wf_save_controller.h"
#include "features/dashboard/tools/workflow/upload_gallery_grid.h"
#include "features/dashboard/tools/workflow/wf_bound_dropdown.h"
#include "features/dashboard/tools/workflow/wf_bound_text_area.h"
#include "features/dashboard/tools/workflow/wf_inline_player.h"
#include "features/dashboard/tools/workflow/wf_node_config_view.h"
#include "features/dashboard/tools/workflow/wf_node_connections.h"
#include "features/dashboard/tools/workflow/wf_node_preview.h"
#include "features/dashboard/tools/workflow/wf_panel_actions.h"
#include "features/dashboard/tools/workflow/wf_preset_tile.h"
#include "features/dashboard/tools/workflow/wf_property_panel.h"
#include "features/dashboard/tools/workflow/wf_result_dialog.h"
#include "features/dashboard/tools/workflow/wf_status_bar.h"
#include "features/dashboard/tools/workflow/wf_upload_area.h"
#include "features/dashboard/workflow/workflow_screen_fixture.h"
#include "platform/http_client.h"
#include "support/fake_file_dialogs.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"
#include "support/test_images.h"
#include "support/variant_match.h"
#include "support/wait_bound.h"
#include "ui/chip.h"
#include "ui/elided_label.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

using test::sameVariant;
using test::WorkflowScreenFixture;

// Builds a chat-completion reply body with one choice at index 0 whose message is the assistant's
// content. For example, chatAnswer("  longer  ") gives
// {"choices":[{"index":0,"message":{"role":"assistant","content":"  longer  "}}]}. The tests
// expect the stored text to be "longer", so the padding shows that the expansion trims the answer
// before writing it.
QJsonDocument chatAnswer(const QString& content)
{
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    return QJsonDocument(
        QJsonObject{{"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}}}}});
}

// Encodes the image into memory in the named format. If no writer for that format is available,
// QImage::save fails and the returned array stays empty; the WEBP test relies on that to stop
// early.
QByteArray encoded(const QImage& image, const char* format)
{
    // The buffer writes straight into this array, so after save() returns, the array holds the
    // encoded file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Fixture for driving the property panel. It adds a temporary folder for files the fake pickers
// return, and a scripted chat server that exists only in tests that call startChat.
class WfPropertyPanelTest : public WorkflowScreenFixture {
protected:
    void SetUp() override
    {
        WorkflowScreenFixture::SetUp();
        // writeFile and the size-cap test put their files in this folder, so a test must stop here
        // if the folder could not be made.
        ASSERT_TRUE(files.isValid());
    }

    void TearDown() override
    {
        // The base fixture is torn down first. The chat-related singletons are reset only after
        // the screen that used them is gone.
        WorkflowScreenFixture::TearDown();
        // chat is non-null only after startChat, which changed the environment and GroqService
        // keys, so only those tests need the reset.
        if (chat) {
            EnvLoader::instance().resetForTest();
            GroqService::resetForTesting();
        }
    }

    // Looked up through the screen state on every call rather than cached, so a panel rebuilt by a
    // selection change is always the one used.
    WfPropertyPanel* panel() const { return state().propertyPanel(); }

    // Writes the selection inside setState so the panel reacts as it would to a real change of
    // state. A null node clears the selection, which hides the panel slot.
    void select(const std::shared_ptr<WfNode>& node)
    {
        state().setState(
            [&] { state().selectedUid = node ? std::optional<QString>(node->uid) : std::nullopt; });
    }

    // The panel names each control "<uid>_<key>". For example, uid "p" and key "prompt" give
    // "p_prompt". findChild searches all descendants and returns null when no child of type T has
    // that name, so a rebuilt panel's old controls stop matching once they are deleted.
    template <class T = QWidget> T* control(const std::shared_ptr<WfNode>& node, const QString& key) const
    {
        return panel()->findChild<T*>(node->uid + QLatin1Char('_') + key);
    }

    // Empty when no snack bar is showing on the screen, so waits such as "!snack().isEmpty()"
    // detect the first message.
    QString snack() const
    {
        SnackBar* bar = SnackBar::current(screen);
        return bar ? bar->text() : QString();
    }

    // A tap on a card at zoom 1 and no pan: what the canvas hands its controller.
    void tapCard(const std::shared_ptr<WfNode>& node)
    {
        // At zoom 1 with no pan, canvas coordinates equal graph coordinates. An offset of (40, 30)
        // from the node's top-left corner therefore lands inside its card: a node at (100, 100) is
        // pressed at (140, 130).
        const QPointF at = node->position + QPointF(40, 30);
        mouse(canvas(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(canvas(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    // Sends one key click per character using its Latin-1 code. Characters outside Latin-1 would
    // map to 0, so only ASCII text is typed through here.
    void typeInto(QWidget* field, const QString& text)
    {
        for (const QChar character : text)
            QTest::keyClick(field, character.toLatin1());
    }

    // Writes the bytes under the temporary folder and returns the full path for the fake dialog to
    // hand back. The QFile closes when it leaves scope, so the bytes are on disk before any pick
    // reads them.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        // A failed open is recorded as a test failure but does not stop the caller; the pick that
        // follows would then fail on its own checks.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The chat service on loopback, GroqService pointed at it with one key.
    void startChat()
    {
        // The server answers on loopback over plain HTTP, which the HTTP client must be told to
        // allow. DuringAnOpen turns this permission off again at its end.
        chat = std::make_unique<test::ScriptedHttpServer>();
        HttpClient::instance().setAllowLoopbackHttp(true);
        // Clears any keys GroqService already holds, so only the key parsed below is used.
        GroqService::resetForTesting(QStringList());
        EnvLoader::instance().resetForTest();
        // The base URL ends in /openai/v1 on the loopback origin, and a single numbered key is
        // given. Every expansion request therefore reaches this server.
        EnvLoader::instance().parseEnv(QStringLiteral("GROQ_BASE_URL=") + chat->origin() +
                                       QStringLiteral("/openai/v1\nGROQ_API_KEY_1=key\n"));
        // Default reply for every request: the padded answer "  longer  ". A test replaces it with
        // setReply when it needs a failure or another text.
        chat->setReply(
            [](const LocalHttpRequest&) { return LocalHttpResponse::json(200, chatAnswer("  longer  ")); });
    }

    // Returns the content of the first message in the request's JSON body, which the tests compare
    // with GroqService's video and image system prompts. A missing field yields an empty string.
    static QString systemPromptOf(const LocalHttpRequest& request)
    {
        return request.json()
            .object()
            .value("messages")
            .toArray()
            .at(0)
            .toObject()
            .value("content")
            .toString();
    }

    void finish(const std::shared_ptr<WfNode>& node)
    {
        graph().notifyNodeChanged();
        ASSERT_TRUE(QTest::qWaitFor([&] { return node->outputBytes.has_value(); }, test::kWaitMs));
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir files;
    // Null until startChat. TearDown also uses it as the sign that the environment and GroqService
    // need resetting.
    std::unique_ptr<test::ScriptedHttpServer> chat;
};

TEST_F(WfPropertyPanelTest, BackspaceInAPromptEditsTheTextAndAfterATapOnTheCanvasDeleteRemovesTheNode)
{
    showScreen();
    const auto prompt = add("text_prompt", {100, 100});
    // Set before the node is selected, so the panel's field is built showing "abc".
    prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("abc"));
    // With nothing selected, the panel slot is hidden.
    EXPECT_FALSE(state().panelSlot()->isVisible());
    tapCard(prompt);
    ASSERT_EQ(state().selectedUid, prompt->uid);
    ASSERT_TRUE(state().panelSlot()->isVisible());
    // The panel slot opens at a fixed width of 248.
    EXPECT_EQ(state().panelSlot()->width(), 248);

    auto* field = control<WfBoundTextArea>(prompt, QStringLiteral("prompt"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // The caret is at the end of "abc", so Backspace removes the "c". Delete then has nothing to
    // its right and changes no text.
    field->moveCursor(QTextCursor::End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // While the field has the focus, Delete stays in the field and must not reach the screen,
    // where it would remove the selected node.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    // Each edit is written to the node's config at once: "abc" becomes "ab".
    EXPECT_EQ(prompt->config.value(QStringLiteral("prompt")), QStringLiteral("ab"));
    EXPECT_TRUE(graph().hasNode(prompt->uid));
    EXPECT_EQ(QApplication::focusWidget(), field);

    // A tap on the empty canvas takes the keys back (and ends the selection); a tap on the card
    // selects it again, and Delete now removes it.
    mouse(canvas(), QEvent::MouseButtonPress, {700, 500}, Qt::LeftButton, Qt::LeftButton);
    mouse(canvas(), QEvent::MouseButtonRelease, {700, 500}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(QApplication::focusWidget(), screen);
    EXPECT_FALSE(state().panelSlot()->isVisible());
    tapCard(prompt);
    ASSERT_EQ(state().selectedUid, prompt->uid);
    // With the screen focused and the node selected, Delete now removes the node, and the emptied
    // selection hides the panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_FALSE(graph().hasNode(prompt->uid));
    EXPECT_FALSE(state().panelSlot()->isVisible());
}

TEST_F(WfPropertyPanelTest, AListFillsAnAbsentKeyOnItsFirstDisplayAndKeepsAnUnknownValue)
{
    showScreen();
    // Shown below. Its sibling untouched is never selected, so the two can be compared.
    const auto video = add("gen_video", {100, 100});
    const auto untouched = add("gen_video", {100, 300});
    const auto image = add("gen_image", {400, 100});
    // A value that none of the model list's entries matches.
    image->config.insert(QStringLiteral("model"), QStringLiteral("mystery-model"));
    const auto angles = add("multi_angle", {400, 300});
    angles->config.insert(QStringLiteral("angleMode"), QStringLiteral("single"));
    // Left without angleMode, so the list fills in its default of grid when it is first displayed.
    const auto grid = add("multi_angle", {700, 300});

    // The first display of a node writes each visible list's default into any absent key: duration
    // "3", aspectRatio "9:16" and quality "720p".
    select(video);
    EXPECT_EQ(video->config.value(QStringLiteral("duration")), QStringLiteral("3"));
    EXPECT_EQ(video->config.value(QStringLiteral("aspectRatio")), QStringLiteral("9:16"));
    EXPECT_EQ(video->config.value(QStringLiteral("quality")), QStringLiteral("720p"));
    // The audio check box shows checked for an absent key but writes nothing. Only lists fill keys
    // at display.
    EXPECT_FALSE(video->config.contains(QStringLiteral("generateAudio")));
    EXPECT_TRUE(control<QAbstractButton>(video, QStringLiteral("generateAudio"))->isChecked());
    // The list shows a label rather than the stored value: "3" is shown as "3s" and "720p" as "HD
    // 720p".
    EXPECT_EQ(control<QComboBox>(video, QStringLiteral("duration"))->currentText(), QStringLiteral("3s"));
    EXPECT_EQ(control<QComboBox>(video, QStringLiteral("quality"))->currentText(), QStringLiteral("HD 720p"));
    EXPECT_EQ(control<QComboBox>(video, QStringLiteral("aspectRatio"))->count(), 3);
    // Defaults are written only by a panel that shows the node, so a node that is never selected
    // runs with whatever execution assumes for absent keys.
    EXPECT_TRUE(untouched->config.isEmpty()) << "a node never shown keeps execution's values";

    select(image);
    // An unknown stored model makes the list show its first entry without overwriting the stored
    // value. Only absent keys are filled, as aspectRatio "1:1" shows.
    EXPECT_EQ(control<QComboBox>(image, QStringLiteral("model"))->currentText(),
              QStringLiteral("nano-banana-2 (nhanh)"));
    EXPECT_EQ(image->config.value(QStringLiteral("model")), QStringLiteral("mystery-model"));
    EXPECT_EQ(image->config.value(QStringLiteral("aspectRatio")), QStringLiteral("1:1"));

    select(angles);
    auto* pose = control<QComboBox>(angles, QStringLiteral("pose"));
    ASSERT_NE(pose, nullptr);
    EXPECT_TRUE(pose->isVisible());
    // The stored pose is the English value, while the list shows its Vietnamese label, so value
    // and label differ.
    EXPECT_EQ(angles->config.value(QStringLiteral("pose")), QStringLiteral("Front facing, hands at sides"));
    EXPECT_EQ(pose->currentText(), QStringLiteral("Đứng thẳng, tay xuôi"));
    EXPECT_EQ(control<QLabel>(angles, QStringLiteral("angleExplanation"))->text(),
              QStringLiteral(
                  "Đầu vào: Ảnh người mẫu + Ảnh quần áo\nKết quả: 1 ảnh chụp full body theo tư thế chọn"));

    select(grid);
    // In grid mode the pose list is hidden, and a hidden list fills nothing.
    EXPECT_FALSE(control<QComboBox>(grid, QStringLiteral("pose"))->isVisible());
    EXPECT_FALSE(grid->config.contains(QStringLiteral("pose"))) << "the hidden pose list writes nothing";
    EXPECT_EQ(grid->config.value(QStringLiteral("angleMode")), QStringLiteral("grid"));
    // Switching to single shows the pose list, which then fills its key.
    control<WfBoundDropdown>(grid, QStringLiteral("angleMode"))->choose(1);
    EXPECT_TRUE(control<QComboBox>(grid, QStringLiteral("pose"))->isVisible());
    EXPECT_EQ(grid->config.value(QStringLiteral("pose")), QStringLiteral("Front facing, hands at sides"));

    // flush runs pending events and the virtual clock. The defaults and the pick still leave the
    // graph clean, and nothing queued a wait on the clock.
    flush();
    EXPECT_FALSE(graph().hasUnsavedChanges());
    EXPECT_TRUE(clock.waits().empty()) << "no list restarts the unsaved timer";
}

TEST_F(WfPropertyPanelTest, TwoPromptNodesKeepTheirOwnTexts)
{
    showScreen();
    const auto first = add("text_prompt", {100, 100});
    first->config.insert(QStringLiteral("prompt"), QStringLiteral("alpha"));
    const auto second = add("text_prompt", {100, 300});
    second->config.insert(QStringLiteral("prompt"), QStringLiteral("beta"));

    select(first);
    auto* field = control<QPlainTextEdit>(first, QStringLiteral("prompt"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    // Typed at the end of "alpha": " one" gives "alpha one".
    typeInto(field, QStringLiteral(" one"));
    EXPECT_EQ(first->config.value(QStringLiteral("prompt")), QStringLiteral("alpha one"));

    select(second);
    // Selecting another node makes new controls. flush lets the old ones be deleted, so that the
    // name lookup below returns null for the first node.
    flush();
    EXPECT_EQ(control<QPlainTextEdit>(first, QStringLiteral("prompt")), nullptr)
        << "a new node gets new fields";
    auto* other = control<QPlainTextEdit>(second, QStringLiteral("prompt"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->toPlainText(), QStringLiteral("beta"));
    other->setFocus();
    other->moveCursor(QTextCursor::End);
    typeInto(other, QStringLiteral("!"));

    // The first node's field is rebuilt from its config and shows "alpha one", so typing in one
    // node's field never reaches another node.
    select(first);
    EXPECT_EQ(control<QPlainTextEdit>(first, QStringLiteral("prompt"))->toPlainText(),
              QStringLiteral("alpha one"));
    EXPECT_EQ(second->config.value(QStringLiteral("prompt")), QStringLiteral("beta!"));
    // Typed edits do not mark the graph as unsaved.
    flush();
    EXPECT_FALSE(graph().hasUnsavedChanges());
}

TEST_F(WfPropertyPanelTest, FiftyKeystrokesDuringARunKeepFocusAndCaret)
{
    showScreen();
    // Each node started by the run waits on an entry of gates until the test resolves it, so the
    // run stays live while keys are typed.
    holdRuns();
    const auto prompt = add("text_prompt", {100, 100});
    prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("hello"));
    std::shared_ptr<WfNode> previous = prompt;
    // Chains the prompt into six notes, one after another, so the run has a new level to start
    // each time a gate is released.
    for (int i = 0; i < 6; ++i) {
        const auto next = add("note", {400.0 + 20 * i, 100.0 + 90 * i});
        graph().addConnection({previous->uid, next->uid});
        previous = next;
    }
    select(prompt);
    // The run is started with the prompt still selected, so every level that starts re-syncs a
    // panel whose field is being typed in.
    WfRunEngine::instance().runWorkflow(false);
    ASSERT_TRUE(WfRunEngine::instance().isRunning());

    auto* field = control<QPlainTextEdit>(prompt, QStringLiteral("prompt"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTextCursor caret = field->textCursor();
    // The caret sits at 2, between "he" and "llo".
    caret.setPosition(2);
    field->setTextCursor(caret);
    int released = 0;
    // Gates are released at keys 4, 9, ..., 49, up to 10 chances, but never past the gates created
    // so far. Each release finishes a node and starts the next level, which adds a gate.
    for (int key = 0; key < 50; ++key) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        // Every fifth keystroke a waiting node finishes and the next level starts.
        if (key % 5 == 4 && released < gates->size()) {
            (*gates)[released++].resolve(true);
            flush();
        }
    }
    EXPECT_GE(released, 6) << "the run moved on while typing";
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The caret moved one place per key from 2: 2 + 50 = 52. A panel sync that reset the caret
    // would have scattered the x's.
    EXPECT_EQ(field->textCursor().position(), 52);
    // The expected text is "he", fifty x's, then "llo". Both the field and the config must show
    // it.
    const QString typed = QStringLiteral("he") + QString(50, QLatin1Char('x')) + QStringLiteral("llo");
    EXPECT_EQ(field->toPlainText(), typed);
    EXPECT_EQ(prompt->config.value(QStringLiteral("prompt")), typed);
}

TEST_F(WfPropertyPanelTest, AnExpansionLandsInTheNodeThatAskedAndSaysWhatHappened)
{
    startChat();
    // Holds every request without an answer until release(), so the selection can change while the
    // expansion waits.
    chat->hold();
    showScreen();
    const auto video = add("gen_video", {100, 100});
    video->config.insert(QStringLiteral("videoPrompt"), QStringLiteral("walk"));
    const auto prompt = add("text_prompt", {100, 300});
    prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("hello"));

    select(video);
    QTest::mouseClick(control<QAbstractButton>(video, QStringLiteral("videoPrompt_expand")), Qt::LeftButton);
    // The working message appears at the click, before the server is reached.
    EXPECT_EQ(snack(), QStringLiteral("✨ AI đang mở rộng prompt..."));
    // Another node is shown before the answer comes back. The answer must still land in the video
    // node's config, not in the panel that is now shown.
    select(prompt);
    // The request must have arrived before it is released, or release() would have nothing to
    // answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->requests().size() == 1; }, test::kWaitMs));
    chat->release();
    // The padded answer is trimmed to "longer" and written into the key that asked.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return video->config.value(QStringLiteral("videoPrompt")) == QStringLiteral("longer"); },
        test::kWaitMs));
    EXPECT_EQ(snack(), QStringLiteral("✨ Prompt đã được AI mở rộng!"));
    // A videoPrompt expansion sends the video system prompt as the first message.
    EXPECT_EQ(systemPromptOf(chat->requests()[0]), GroqService::videoSystemPrompt());
    // The shown node's field is untouched by the other node's answer.
    EXPECT_EQ(control<QPlainTextEdit>(prompt, QStringLiteral("prompt"))->toPlainText(),
              QStringLiteral("hello"));

    // The shown node's field takes the answer; any other node asks for an image prompt.
    QTest::mouseClick(control<QAbstractButton>(prompt, QStringLiteral("prompt_expand")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control<QPlainTextEdit>(prompt, QStringLiteral("prompt"))->toPlainText() == "longer"; },
        test::kWaitMs));
    EXPECT_EQ(systemPromptOf(chat->requests()[1]), GroqService::imageSystemPrompt());

    // A failure leaves the text and says why, without the printed form's prefix.
    chat->setReply([](const LocalHttpRequest&) { return LocalHttpResponse::text(500, "{}"); });
    // Set straight in the config, so the check below shows the failure left this exact value
    // alone.
    prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("short"));
    QTest::mouseClick(control<QAbstractButton>(prompt, QStringLiteral("prompt_expand")), Qt::LeftButton);
    // The message begins with the failure prefix and carries the reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snack().startsWith(QStringLiteral("❌ AI expand thất bại: ")); },
                                test::kWaitMs));
    // The reason is shown without the "Exception: " text an exception's printed form would
    // include.
    EXPECT_FALSE(snack().contains(QStringLiteral("Exception: "))) << snack().toStdString();
    EXPECT_EQ(prompt->config.value(QStringLiteral("prompt")), QStringLiteral("short"));

    // An answer that comes after the screen went is still written, without a message.
    chat->setReply([](const LocalHttpRequest&) { return LocalHttpResponse::json(200, chatAnswer("late")); });
    chat->hold();
    QTest::mouseClick(control<QAbstractButton>(prompt, QStringLiteral("prompt_expand")), Qt::LeftButton);
    // Requests so far: the video, the prompt, the failure, and this one, four in all. Waiting for
    // the fourth ensures it is held on the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->requests().size() == 4; }, test::kWaitMs));
    // The screen is deleted while its request is held. It is set to null so nothing later uses the
    // deleted object.
    delete screen;
    screen = nullptr;
    chat->release();
    // With no screen left, the answer is still written to the node, and no snack bar is shown.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return prompt->config.value(QStringLiteral("prompt")) == QStringLiteral("late"); },
        test::kWaitMs));
    // Applying an expansion answer does not mark the graph as unsaved.
    EXPECT_FALSE(graph().hasUnsavedChanges()) << "an expansion leaves the unsaved flag alone";
}

TEST_F(WfPropertyPanelTest, AnEmptyTextIsNotSentForExpansion)
{
    startChat();
    showScreen();
    const auto prompt = add("text_prompt", {100, 100});
    select(prompt);
    QTest::mouseClick(control<QAbstractButton>(prompt, QStringLiteral("prompt_expand")), Qt::LeftButton);
    // An empty prompt gets a hint and no request.
    EXPECT_EQ(snack(), QStringLiteral("Nhập ít nhất vài từ để AI mở rộng"));
    // Gives any request that was wrongly sent 50 ms to reach the server, so the empty check below
    // means something.
    QTest::qWait(50);
    EXPECT_TRUE(chat->requests().isEmpty());

    // Blanks are words enough to send.
    typeInto(control<QWidget>(prompt, QStringLiteral("prompt")), QStringLiteral("  "));
    QTest::mouseClick(control<QAbstractButton>(prompt, QStringLiteral("prompt_expand")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->requests().size() == 1; }, test::kWaitMs));
}

TEST_F(WfPropertyPanelTest, TypingDuringAnExpansionKeepsTheTypedTextAndTheButtonWaitsDisabled)
{
    startChat();
    // The request stays unanswered, so the button's waiting state and typing during the wait can
    // both be observed.
    chat->hold();
    showScreen();
    const auto prompt = add("text_prompt", {100, 100});
    prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("hello"));
    const auto note = add("note", {400, 100});
    select(prompt);
    auto* field = control<QPlainTextEdit>(prompt, QStringLiteral("prompt"));
    auto* expand = control<QAbstractButton>(prompt, QStringLiteral("prompt_expand"));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // Recorded so the check at the next line can show that giving focus back to the field does not
    // scroll the panel.
    const int scrolled = panel()->body()->verticalScrollBar()->value();
    QTest::mouseClick(expand, Qt::LeftButton);
    // The button is disabled while its expansion is waiting.
    EXPECT_FALSE(expand->isEnabled());
    // Clicking took focus to the button. The panel hands it back to the field so typing can go on.
    EXPECT_EQ(QApplication::focusWidget(), field) << "the field takes the focus the button had";
    EXPECT_EQ(panel()->body()->verticalScrollBar()->value(), scrolled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->requests().size() == 1; }, test::kWaitMs));

    // Asked again while it waits, it sends nothing; a panel made anew shows the wait too.
    WfPanelActions::aiExpandPrompt(&state(), prompt, QStringLiteral("prompt"));
    // Selecting the note and then the prompt rebuilds the panel. The pending state is kept outside
    // the panel, so the new button is disabled too.
    select(note);
    select(prompt);
    flush();
    field = control<QPlainTextEdit>(prompt, QStringLiteral("prompt"));
    expand = control<QAbstractButton>(prompt, QStringLiteral("prompt_expand"));
    EXPECT_FALSE(expand->isEnabled());
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    // Typed during the wait: the config becomes "hello world".
    typeInto(field, QStringLiteral(" world"));
    EXPECT_EQ(prompt->config.value(QStringLiteral("prompt")), QStringLiteral("hello world"));

    // The answer belongs to "hello", but the text is now "hello world". The typed text wins and
    // the answer is dropped with a message.
    chat->release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return snack() == QStringLiteral("Đã giữ nội dung bạn vừa nhập; kết quả AI không được chèn"); },
        test::kWaitMs));
    EXPECT_EQ(prompt->config.value(QStringLiteral("prompt")), QStringLiteral("hello world"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("hello world"));
    // The button is enabled again once the answer is handled, even though it was dropped.
    EXPECT_TRUE(expand->isEnabled());
    EXPECT_EQ(chat->requests().size(), 1);

    // Pressed from the keyboard, the button hands the focus to its field while it waits; an answer
    // to the text still held is written.
    expand->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(expand->hasFocus());
    QTest::keyClick(expand, Qt::Key_Space);
    EXPECT_FALSE(expand->isEnabled());
    // The focus moves to the field as soon as the button is disabled.
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The text did not change while this request waited, so the answer "longer" is written.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return field->toPlainText() == QStringLiteral("longer"); }, test::kWaitMs));
    EXPECT_EQ(snack(), QStringLiteral("✨ Prompt đã được AI mở rộng!"));
    EXPECT_TRUE(expand->isEnabled());
}

TEST_F(WfPropertyPanelTest, AnExpandedPromptWrapsInItsFieldWithoutASideBarAndShowsWholeLines)
{
    startChat();
    const QString base = QStringLiteral(
        "Photorealistic editorial photo of a model wearing a linen shirt, shot on Sony A7IV with an 85mm "
        "f/1.2 lens, soft rim lighting, bokeh background, 8K detail, reference "
        "https://example.com/lookbook/summer-linen-collection-front-view-001.jpg");
    QString answer;
    chat->setReply(
        [&answer](const LocalHttpRequest&) { return LocalHttpResponse::json(200, chatAnswer(answer)); });
    showScreen();
    const auto prompt = add("text_prompt", {100, 100});
    select(prompt);
    auto* const field = control<QPlainTextEdit>(prompt, QStringLiteral("prompt"));
    // Answers of every length up to a few words more: for some of them the side bar that comes with
    // the answer narrows the lines enough to push the last word onto a line of its own.
    for (int extra = 0; extra < 16; ++extra) {
        answer = base + QStringLiteral(" ok").repeated(extra);
        SCOPED_TRACE(extra);
        // Reset to a short text that fits without a scroll bar, so every pass starts with
        // full-width lines.
        field->setPlainText(QStringLiteral("linen shirt"));
        flush();
        ASSERT_FALSE(field->verticalScrollBar()->isVisible());
        QTest::mouseClick(control<QAbstractButton>(prompt, QStringLiteral("prompt_expand")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->toPlainText() == answer; }, test::kWaitMs));
        // Lets the field finish its layout after the answer is set, before its scroll bars are
        // read.
        flush();

        EXPECT_FALSE(field->horizontalScrollBar()->isVisible());
        // The answer is taller than the field, so a vertical range exists while the horizontal one
        // stays 0.
        EXPECT_GT(field->verticalScrollBar()->maximum(), 0) << "more lines than the field shows";
        // The caret's line, the last, shows whole, and so does the first line below the field's margin of
        // 2 (the margin itself may show the descenders of the line above, as any text field scrolled to a
        // line in the middle of its text does).
        const QRect view = field->viewport()->rect();
        // The caret sits at the end of the answer, and the field has scrolled so its line ends
        // within the viewport.
        EXPECT_LE(field->cursorRect().bottom(), view.bottom());
        // The point (4, 3) lies just below the 2-pixel margin; the line found there must not start
        // above the viewport's top.
        EXPECT_GE(field->cursorRect(field->cursorForPosition(QPoint(4, 3))).top(), 0);
        // Every line fits the width: nothing lies beside the view.
        EXPECT_EQ(field->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(WfPropertyPanelTest, AWebpPickIsStoredAsJpegWithItsPathAndTheLineShowsItsName)
{
    // Stands in for the file dialogs: it records each call and returns queued paths.
    test::FakeFileDialogs dialogs;
    // Captures the log messages so the conversion lines can be checked.
    test::LogCapture log;
    showScreen();
    const auto upload = add("upload_clothing", {100, 100});
    select(upload);
    auto* area = control<WfUploadArea>(upload, QStringLiteral("uploadArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->look(), WfUploadArea::Look::Empty);
    // The empty upload area is 80 high, and the file name line is hidden.
    EXPECT_EQ(area->height(), 80);
    EXPECT_FALSE(control<QWidget>(upload, QStringLiteral("fileName"))->isVisible());

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    const QByteArray webp = encoded(picture, "WEBP");
    // Empty bytes mean the image plug-in for WEBP is missing, and the rest of the test could not
    // run.
    ASSERT_FALSE(webp.isEmpty()) << "the WEBP plug-in is installed";
    // A name with non-ASCII letters and a space, to check that the line shows it unchanged.
    const QString path = writeFile(QStringLiteral("áo khoác.webp"), webp);
    // The next open-file dialog returns this path; the click on the area opens that dialog.
    dialogs.queueOpenFile(path);
    QTest::mouseClick(area, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->outputBytes.has_value(); }, test::kWaitMs));

    ASSERT_EQ(dialogs.calls().size(), 1);
    // The dialog's filter offers six picture extensions.
    EXPECT_EQ(dialogs.calls()[0].filter.extensions,
              (QStringList{"jpg", "jpeg", "png", "webp", "bmp", "gif"}));
    // Bytes beginning FF D8 FF are a JPEG, so the WEBP was converted, while filePath keeps the
    // picked .webp path.
    EXPECT_TRUE(upload->outputBytes->startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(upload->filePath, path);
    // The conversion keeps the 64 by 48 size.
    EXPECT_EQ(QImage::fromData(*upload->outputBytes).size(), QSize(64, 48));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Workflow: converting .webp → JPEG...")));
    // The second log line reports the stored JPEG's byte count.
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Workflow: converted to JPEG %1 bytes").arg(upload->outputBytes->size())));
    EXPECT_EQ(control<ElidedLabel>(upload, QStringLiteral("fileName"))->text(),
              QStringLiteral("áo khoác.webp"));
    // With a file chosen, the area grows to 130.
    EXPECT_EQ(area->height(), 130);
    // The picture look is set once the stored bytes are decoded, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->look() == WfUploadArea::Look::Picture; }, test::kWaitMs));

    // A PNG is stored as read; a cancelled dialog changes nothing.
    const QByteArray png = test::solidPng({30, 20}, Qt::blue);
    dialogs.queueOpenFile(writeFile(QStringLiteral("b.PNG"), png));
    QTest::mouseClick(area, Qt::LeftButton);
    // A PNG is stored byte for byte, without conversion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->outputBytes == png; }, test::kWaitMs));
    // Nothing is queued, so this dialog returns no file, and the node, its name line and the
    // unsaved flag stay as they were.
    QTest::mouseClick(area, Qt::LeftButton);
    flush();
    EXPECT_EQ(upload->outputBytes, png);
    EXPECT_EQ(control<ElidedLabel>(upload, QStringLiteral("fileName"))->text(), QStringLiteral("b.PNG"));
    EXPECT_FALSE(graph().hasUnsavedChanges());
}

TEST_F(WfPropertyPanelTest, AFileOverTheWorkflowPictureCapIsRefusedBeforeItIsRead)
{
    test::FakeFileDialogs dialogs;
    showScreen();
    const auto upload = add("upload_model", {100, 100});
    upload->outputBytes = test::solidPng({10, 10});
    select(upload);

    const QString large = files.filePath(QStringLiteral("large.png"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is filled with zeros to one byte over the cap, and the pick is refused from the
        // size alone.
        ASSERT_TRUE(file.resize(WfImageSource::kMaxBytes + 1));
    }
    dialogs.queueOpenFile(large);
    QTest::mouseClick(control<QAbstractButton>(upload, QStringLiteral("uploadArea")), Qt::LeftButton);
    // The refusal comes back as a snack message; the node keeps its old bytes and has no path.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, test::kWaitMs));
    EXPECT_EQ(snack(), QStringLiteral("Ảnh quá lớn (tối đa 25MB)"));
    EXPECT_EQ(upload->outputBytes, test::solidPng({10, 10}));
    EXPECT_FALSE(upload->filePath.has_value());

    // At the cap exactly it is taken: a picture padded up to it.
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A real PNG, then zero padding up to exactly kMaxBytes, so the size check is hit at its
        // limit.
        file.write(test::solidPng({20, 20}, Qt::green));
        ASSERT_TRUE(file.resize(WfImageSource::kMaxBytes));
    }
    dialogs.queueOpenFile(large);
    QTest::mouseClick(control<QAbstractButton>(upload, QStringLiteral("uploadArea")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->filePath == large; }, test::kWaitMs));
    // The whole file, padding included, is stored.
    EXPECT_EQ(upload->outputBytes->size(), WfImageSource::kMaxBytes);
    // The padding after the PNG still decodes to a picture.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return control<WfUploadArea>(upload, QStringLiteral("uploadArea"))->look() ==
                   WfUploadArea::Look::Picture;
        },
        test::kWaitMs));
}

TEST_F(WfPropertyPanelTest, AGalleryChoiceReplacesTheFileAndSetsTheUnsavedFlagTwoSecondsLater)
{
    showScreen();
    const auto upload = add("upload_bg", {100, 100});
    upload->outputBytes = test::solidPng({10, 10});
    // A stored file path, which a gallery choice must clear.
    upload->filePath = QStringLiteral("/photos/nen.png");
    select(upload);
    auto* local = control<Chip>(upload, QStringLiteral("uploadTab0"));
    auto* gallery = control<Chip>(upload, QStringLiteral("uploadTab1"));
    EXPECT_TRUE(local->isSelected());
    // Showing the tabs writes no _uploadTab; an absent key selects the local tab.
    EXPECT_FALSE(upload->config.contains(QStringLiteral("_uploadTab"))) << "written only by a tap";
    // The gallery grid does not exist until its tab is chosen.
    EXPECT_EQ(panel()->configView()->galleryGrid(), nullptr);

    QTest::mouseClick(gallery, Qt::LeftButton);
    // The tap stores the tab as the int 1, shows the grid and hides the upload area.
    EXPECT_EQ(upload->config.value(QStringLiteral("_uploadTab")), 1);
    EXPECT_TRUE(gallery->isSelected());
    ASSERT_NE(panel()->configView()->galleryGrid(), nullptr);
    EXPECT_TRUE(panel()->configView()->galleryGrid()->isVisible());
    EXPECT_FALSE(control<QWidget>(upload, QStringLiteral("uploadArea"))->isVisible());
    flush();
    // Switching tabs changes node config but does not mark the graph as unsaved.
    EXPECT_FALSE(graph().hasUnsavedChanges()) << "a tab is no edit of the graph";

    // A gallery choice of 5 * 1024 + 300 = 5420 bytes replaces the file and clears its path.
    panel()->configView()->chooseGalleryImage(QByteArray(5 * 1024 + 300, 'x'));
    EXPECT_EQ(upload->outputBytes->size(), 5 * 1024 + 300);
    EXPECT_FALSE(upload->filePath.has_value());
    EXPECT_FALSE(graph().hasUnsavedChanges());
    // The unsaved flag is not set at once. A single 2-second wait is queued on the virtual clock,
    // and flush runs it, which sets the flag.
    EXPECT_EQ(clock.waitSeconds(), (std::vector<long long>{2}));
    flush();
    EXPECT_TRUE(graph().hasUnsavedChanges());

    // A guarded pointer, so the check below can see the grid deleted.
    const QPointer<UploadGalleryGrid> firstGrid = panel()->configView()->galleryGrid();
    QTest::mouseClick(local, Qt::LeftButton);
    EXPECT_EQ(upload->config.value(QStringLiteral("_uploadTab")), 0);
    // 5420 bytes shown in whole KB: 5420 / 1024 is about 5.3, shown as 5 KB. With no path, the
    // line names no file.
    EXPECT_EQ(control<ElidedLabel>(upload, QStringLiteral("fileName"))->text(),
              QStringLiteral("Ảnh đã tải (5 KB)"));
    EXPECT_EQ(control<WfUploadArea>(upload, QStringLiteral("uploadArea"))->look(), WfUploadArea::Look::File);
    // Leaving the tab drops the grid, so coming back lists what was saved meanwhile.
    EXPECT_EQ(panel()->configView()->galleryGrid(), nullptr);
    // Grids are deleted later, so posted deletions are run before checking.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstGrid.isNull());
    // Choosing the gallery tab again builds a new grid.
    QTest::mouseClick(gallery, Qt::LeftButton);
    ASSERT_NE(panel()->configView()->galleryGrid(), nullptr);
    EXPECT_TRUE(panel()->configView()->galleryGrid()->isVisible());

    // Any other stored tab shows the tabs alone.
    upload->config.insert(QStringLiteral("_uploadTab"), 2);
    // The node-changed signal re-syncs the panel: neither chip is selected, and neither the upload
    // area nor the grid is shown.
    graph().notifyNodeChanged();
    EXPECT_FALSE(local->isSelected());
    EXPECT_FALSE(gallery->isSelected());
    EXPECT_FALSE(control<QWidget>(upload, QStringLiteral("uploadArea"))->isVisible());
    EXPECT_EQ(panel()->configView()->galleryGrid(), nullptr);
}

TEST_F(WfPropertyPanelTest, PanelEditsLeaveTheUnsavedFlagAlone)
{
    startChat();
    test::FakeFileDialogs dialogs;
    showScreen();
    const auto video = add("gen_video", {100, 100});
    const auto scene = add("select_background", {100, 300});
    const auto upload = add("upload_clothing", {400, 100});
    upload->outputBytes = test::solidPng({10, 10});
    // The one wire, removed last from the video node's panel.
    graph().addConnection({upload->uid, video->uid});
    const QString file = writeFile(QStringLiteral("a.png"), test::solidPng({12, 12}));

    // One row per kind of edit. run makes the edit as a user would, and done says when it has
    // landed.
    struct Edit {
        const char* name;
        std::shared_ptr<WfNode> node;
        std::function<void()> run;
        std::function<bool()> done;
    };
    // Every row is checked for the same outcome: the graph is not marked unsaved, and no wait is
    // queued.
    const QList<Edit> edits{
        {"list", video, [&] { control<WfBoundDropdown>(video, "quality")->choose(1); },
         [&] { return video->config.value("quality") == QStringLiteral("1080p"); }},
        {"text", video, [&] { typeInto(control<QWidget>(video, "endImageUrl"), "https"); },
         [&] { return video->config.value("endImageUrl") == QStringLiteral("https"); }},
        {"check box", video,
         [&] { QTest::mouseClick(control<QAbstractButton>(video, "generateAudio"), Qt::LeftButton); },
         [&] { return video->config.value("generateAudio") == false; }},
        {"expansion", video,
         [&] {
             // The expansion needs text to send.
             video->config.insert("videoPrompt", "walk");
             QTest::mouseClick(control<QAbstractButton>(video, "videoPrompt_expand"), Qt::LeftButton);
         },
         [&] { return video->config.value("videoPrompt") == QStringLiteral("longer"); }},
        {"tile", scene,
         [&] { QTest::mouseClick(control<QAbstractButton>(scene, "bgIndex_2"), Qt::LeftButton); },
         [&] { return scene->config.value("bgIndex") == 2; }},
        {"tab", upload,
         [&] { QTest::mouseClick(control<QAbstractButton>(upload, "uploadTab1"), Qt::LeftButton); },
         [&] { return upload->config.value("_uploadTab") == 1; }},
        {"tab back", upload,
         [&] { QTest::mouseClick(control<QAbstractButton>(upload, "uploadTab0"), Qt::LeftButton); },
         [&] { return upload->config.value("_uploadTab") == 0; }},
        {"file", upload,
         [&] {
             dialogs.queueOpenFile(file);
             QTest::mouseClick(control<QAbstractButton>(upload, "uploadArea"), Qt::LeftButton);
         },
         [&] { return upload->filePath == file; }},
        {"image removal", upload,
         [&] { QTest::mouseClick(control<QAbstractButton>(upload, "removeImage"), Qt::LeftButton); },
         [&] { return !upload->outputBytes; }},
        {"connection removal", video,
         [&] {
             QTest::mouseClick(panel()->findChild<QAbstractButton*>("wfConnectionRemove"), Qt::LeftButton);
         },
         [&] { return graph().persistConns().isEmpty(); }},
    };
    // Each edit selects its node afresh, waits for its effect, and runs pending events and the
    // clock before the flag is read.
    for (const Edit& edit : edits) {
        select(edit.node);
        edit.run();
        ASSERT_TRUE(QTest::qWaitFor(edit.done, test::kWaitMs)) << edit.name;
        flush();
        EXPECT_FALSE(graph().hasUnsavedChanges()) << edit.name;
    }
    // Unlike a gallery choice, none of these edits queued the 2-second timer.
    EXPECT_TRUE(clock.waits().empty());
}

// An open replaces the whole graph once its pictures are in: until then every control of the panel
// answers an attempt with "Đang tải workflow..." and writes nothing into the nodes about to go. The
// field being typed in keeps its focus and caret, and a list or check box shows the stored value
// again. A pick whose dialog was up when the open began is dropped too. Once the open is in, the panel
// shows the opened node as stored.
TEST_F(WfPropertyPanelTest, DuringAnOpenThePanelChangesNothingAndSaysItIsLoading)
{
    test::FakeFileDialogs dialogs;
    startChat();
    // A second scripted server, serving the saved workflow's picture. Every GET under /res/
    // answers "PIC" as image/png.
    test::ScriptedHttpServer host;
    host.route("GET", "/res/",
               [](const LocalHttpRequest&) { return LocalHttpResponse::text(200, "PIC", "image/png"); });
    // Points the picture host settings at that server.
    EnvLoader::instance().parseEnv(QStringLiteral("CLOUDINARY_API_BASE_URL=") + host.origin() +
                                   QStringLiteral("\nCLOUDINARY_CLOUD_NAME=sandbox\n"));
    showScreen();
    // Explicit uids, so that the saved nodes "p" and "u" below share uids with nodes on the
    // screen.
    const auto prompt = add("text_prompt", {100, 100}, QStringLiteral("p"));
    prompt->config.insert(QStringLiteral("prompt"), QStringLiteral("mine"));
    const auto upload = add("upload_clothing", {100, 300}, QStringLiteral("u"));
    upload->outputBytes = test::solidPng({10, 10});
    upload->filePath = QStringLiteral("/photos/a.png");
    const auto video = add("gen_video", {400, 100}, QStringLiteral("v"));
    const auto scene = add("select_background", {400, 300}, QStringLiteral("b"));
    graph().addConnection({upload->uid, video->uid});
    const QString file = writeFile(QStringLiteral("late.png"), test::solidPng({12, 12}, Qt::blue));

    // A pick whose dialog is up when the open begins.
    select(upload);
    // A held dialog stays open until release(), so this pick is still pending when the open
    // begins.
    dialogs.setHeld(true);
    dialogs.queueOpenFile(file);
    QTest::mouseClick(control<QAbstractButton>(upload, QStringLiteral("uploadArea")), Qt::LeftButton);
    // Dialogs after this one answer at once; the one already waiting stays until release().
    ASSERT_EQ(dialogs.waitingCount(), 1);
    dialogs.setHeld(false);

    SavedWorkflow workflow;
    workflow.id = QStringLiteral("w1");
    workflow.name = QStringLiteral("Đã lưu");
    // Two saved nodes. The upload node's picture is fetched from the host, and no connections are
    // saved.
    workflow.nodes = {{{"uid", "p"},
                       {"bpId", "text_prompt"},
                       {"x", 100},
                       {"y", 100},
                       {"config", QVariantMap{{"prompt", "đã lưu"}}}},
                      {{"uid", "u"},
                       {"bpId", "upload_clothing"},
                       {"x", 100},
                       {"y", 300},
                       {"config", QVariantMap{{"_uploadTab", 1}}},
                       {"imageUrl", host.origin() + "/res/u.png"}}};
    // The picture download is held, so the open stays in its loading phase for every attempt
    // below.
    host.hold();
    // The returned task is kept and run to its end after the attempts.
    QCoro::Task<void> opening = WfOpenController::instance().openWorkflow(workflow);
    // The first request to the host means the open has begun and is waiting on the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.requests().size() >= 1; }, test::kWaitMs));
    ASSERT_TRUE(WfOpenController::instance().isLoading());
    const QString loading = QStringLiteral("Đang tải workflow...");
    // The save controller's status text. Emitting on it puts another writer's text on the status
    // bar, so each attempt must put the loading text back.
    PendingStatus& saving = WfSaveController::instance().status();

    struct Attempt {
        const char* label;
        std::shared_ptr<WfNode> node;
        std::function<void()> run;
        // The control shows the stored value again, the focus and caret where they were.
        std::function<void()> shown;
    };
    // Each row selects its node afresh, which makes its controls anew.
    auto field = [&] { return control<QPlainTextEdit>(prompt, QStringLiteral("prompt")); };
    const Attempt attempts[] = {
        {"the dialog that was up answers", upload,
         [&] {
             // Answers the dialog held since before the open.
             dialogs.release();
             // The file is read and checked on workers before the pick would write.
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] { return state().statusBar()->text() == loading || upload->filePath == file; },
                 test::kWaitMs));
         },
         [] {}},
        {"typing", prompt,
         [&] {
             field()->setFocus();
             QTextCursor caret = field()->textCursor();
             // Caret at 2, inside "mine". The typed keys and Backspace must all be refused.
             caret.setPosition(2);
             field()->setTextCursor(caret);
             typeInto(field(), QStringLiteral("xyz"));
             QTest::keyClick(field(), Qt::Key_Backspace);
         },
         [&] {
             EXPECT_EQ(field()->toPlainText(), QStringLiteral("mine"));
             EXPECT_EQ(QApplication::focusWidget(), field());
             EXPECT_EQ(field()->textCursor().position(), 2);
         }},
        {"AI expansion", prompt,
         [&] {
             QTest::mouseClick(control<QAbstractButton>(prompt, QStringLiteral("prompt_expand")),
                               Qt::LeftButton);
         },
         [&] {
             // No expansion is pending for the key, and no request reached the chat server.
             EXPECT_FALSE(WfPanelActions::isExpanding(*prompt, QStringLiteral("prompt")));
             EXPECT_TRUE(chat->requests().isEmpty());
         }},
        {"tab", upload,
         [&] {
             QTest::mouseClick(control<QAbstractButton>(upload, QStringLiteral("uploadTab1")),
                               Qt::LeftButton);
         },
         [&] {
             // The gallery tab tap is refused; the local tab and its area stay shown.
             EXPECT_TRUE(control<Chip>(upload, QStringLiteral("uploadTab0"))->isSelected());
             EXPECT_TRUE(control<QWidget>(upload, QStringLiteral("uploadArea"))->isVisible());
         }},
        {"remove image", upload,
         [&] {
             QTest::mouseClick(control<QAbstractButton>(upload, QStringLiteral("removeImage")),
                               Qt::LeftButton);
         },
         [&] { EXPECT_TRUE(control<QWidget>(upload, QStringLiteral("fileName"))->isVisible()); }},
        {"pick image", upload,
         [&] {
             dialogs.queueOpenFile(file);
             QTest::mouseClick(control<QAbstractButton>(upload, QStringLiteral("uploadArea")),
                               Qt::LeftButton);
         },
         [&] { EXPECT_EQ(dialogs.calls().size(), 1) << "no dialog opens"; }},
        {"gallery image", upload, [&] { panel()->configView()->chooseGalleryImage(QByteArray("gallery")); },
         [] {}},
        {"dropdown", video,
         [&] {
             auto* list = control<WfBoundDropdown>(video, QStringLiteral("quality"));
             list->setFocus();
             // Down would move the list to its next entry; it is put back to index 0 with the
             // focus kept.
             QTest::keyClick(list, Qt::Key_Down);
         },
         [&] {
             EXPECT_EQ(control<WfBoundDropdown>(video, QStringLiteral("quality"))->currentIndex(), 0);
             EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(video, QStringLiteral("quality")));
         }},
        {"check box", video,
         [&] {
             QTest::mouseClick(control<QAbstractButton>(video, QStringLiteral("generateAudio")),
                               Qt::LeftButton);
         },
         [&] { EXPECT_TRUE(control<QAbstractButton>(video, QStringLiteral("generateAudio"))->isChecked()); }},
        {"wire removal", video,
         [&] {
             QTest::mouseClick(panel()->findChild<QAbstractButton*>(QStringLiteral("wfConnectionRemove")),
                               Qt::LeftButton);
         },
         [] {}},
        {"tile", scene,
         [&] {
             QTest::mouseClick(control<QAbstractButton>(scene, QStringLiteral("bgIndex_2")), Qt::LeftButton);
         },
         [&] { EXPECT_TRUE(control<WfPresetTile>(scene, QStringLiteral("bgIndex_0"))->isSelected()); }},
    };
    // Each attempt starts while the open is still loading.
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.label);
        ASSERT_TRUE(WfOpenController::instance().isLoading());
        select(attempt.node);
        // The controls of the node shown before are gone, so that names find this node's.
        flush();
        // Shown after the lists filled their absent keys at the first display.
        const QVariantMap config = attempt.node->config;
        const std::optional<QByteArray> bytes = attempt.node->outputBytes;
        const std::optional<QString> path = attempt.node->filePath;
        const QList<WfConnection> wires = graph().persistConns();
        // Another writer's text is newer on the line.
        emit saving.textChanged(QStringLiteral("Đang lưu workflow..."));
        // Another writer's text is showing, so the loading text checked after the attempt is new.
        ASSERT_NE(state().statusBar()->text(), loading);

        attempt.run();
        flush();
        EXPECT_EQ(state().statusBar()->text(), loading);

        attempt.shown();
        EXPECT_TRUE(sameVariant(attempt.node->config, config));
        EXPECT_EQ(attempt.node->outputBytes, bytes);
        EXPECT_EQ(attempt.node->filePath, path);
        EXPECT_EQ(graph().persistConns(), wires);
        // The nodes, in order and by identity, are the same four that were on the screen.
        EXPECT_EQ(graph().persistNodes(), (QList<std::shared_ptr<WfNode>>{prompt, upload, video, scene}));
        // Clears the save status again before the next attempt.
        emit saving.textChanged(QString());
    }

    select(prompt);
    host.release();
    // Releasing the held picture lets the open run to completion.
    test::runTask(std::move(opening));
    flush();
    // The open replaced the whole graph: two saved nodes, no connections, and the saved workflow
    // id.
    ASSERT_EQ(graph().persistNodes().size(), 2);
    const auto opened = graph().persistNodes()[0];
    EXPECT_EQ(opened->uid, QStringLiteral("p"));
    EXPECT_TRUE(sameVariant(opened->config, QVariantMap{{"prompt", "đã lưu"}}));
    EXPECT_TRUE(sameVariant(graph().persistNodes()[1]->config, QVariantMap{{"_uploadTab", 1}}));
    // The upload node takes the downloaded bytes "PIC" and has no file path.
    EXPECT_EQ(graph().persistNodes()[1]->outputBytes, QByteArray("PIC"));
    EXPECT_FALSE(graph().persistNodes()[1]->filePath);
    EXPECT_TRUE(graph().persistConns().isEmpty());
    EXPECT_EQ(graph().currentWorkflowId(), QStringLiteral("w1"));
    // The panel, still on uid "p", shows the opened node's stored text.
    EXPECT_EQ(control<QPlainTextEdit>(opened, QStringLiteral("prompt"))->toPlainText(),
              QStringLiteral("đã lưu"));
    // Turns loopback HTTP off again, since startChat allowed it.
    HttpClient::instance().setAllowLoopbackHttp(false);
}

TEST_F(WfPropertyPanelTest, TilesShowTheStoredIndexAndAnIndexOutsideSelectsNone)
{
    showScreen();
    const auto model = add("select_model", {100, 100});
    select(model);
    ASSERT_EQ(panel()->configView()->tiles().size(), 3);
    // With no modelIndex stored, tile 0 is selected, and showing the tiles writes nothing.
    EXPECT_TRUE(panel()->configView()->tiles()[0]->isSelected()) << "absent counts as 0";
    EXPECT_FALSE(model->config.contains(QStringLiteral("modelIndex"))) << "never written at display";
    QTest::mouseClick(panel()->configView()->tiles()[1], Qt::LeftButton);
    EXPECT_EQ(model->config.value(QStringLiteral("modelIndex")), 1);
    // A tap stores the index as an int.
    EXPECT_EQ(model->config.value(QStringLiteral("modelIndex")).typeId(), QMetaType::Int);
    EXPECT_TRUE(panel()->configView()->tiles()[1]->isSelected());
    EXPECT_FALSE(panel()->configView()->tiles()[0]->isSelected());

    const auto scene = add("select_background", {100, 300});
    select(scene);
    const QList<WfPresetTile*> tiles = panel()->configView()->tiles();
    ASSERT_EQ(tiles.size(), 4);
    // The preset pictures load after the tiles are built, so all four are waited for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(tiles.begin(), tiles.end(),
                               [](WfPresetTile* tile) { return tile->hasPicture(); });
        },
        test::kWaitMs))
        << "every preset picture is in the assets folder";
    struct Case {
        QVariant stored;
        int selected;
    };
    // Only an in-range whole number selects a tile: 7 and -1 are out of range, 2.0 selects tile 2,
    // and 1.5 and the string "1" select none.
    for (const Case& c : {Case{7, -1}, Case{3, 3}, Case{-1, -1}, Case{2.0, 2}, Case{1.5, -1},
                          Case{QStringLiteral("1"), -1}}) {
        scene->config.insert(QStringLiteral("bgIndex"), c.stored);
        graph().notifyNodeChanged();
        for (int i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i]->isSelected(), i == c.selected)
                << c.stored.toString().toStdString() << " tile " << i;
    }
}

TEST_F(WfPropertyPanelTest, AutoPoseShowsItsLastPoseOnceItRan)
{
    showScreen();
    const auto pose = add("auto_pose", {100, 100});
    select(pose);
    // Until a pose prompt is stored, a waiting placeholder is shown in place of the prompt.
    EXPECT_TRUE(control<QWidget>(pose, QStringLiteral("poseWaiting"))->isVisible());
    EXPECT_FALSE(control<QWidget>(pose, QStringLiteral("posePrompt"))->isVisible());
    // pose_prompt is written into the config, and the node-changed signal makes the panel show it.
    pose->config.insert(QStringLiteral("pose_prompt"), QStringLiteral("Turning slowly"));
    graph().notifyNodeChanged();
    EXPECT_FALSE(control<QWidget>(pose, QStringLiteral("poseWaiting"))->isVisible());
    EXPECT_EQ(control<QLabel>(pose, QStringLiteral("posePrompt"))->text(), QStringLiteral("Turning slowly"));
    // With no category stored, the chip reads dress; a stored category replaces it on the next
    // sync.
    EXPECT_EQ(control<Chip>(pose, QStringLiteral("category"))->text(), QStringLiteral("Loại: dress"));
    pose->config.insert(QStringLiteral("category"), QStringLiteral("shirt"));
    graph().notifyNodeChanged();
    EXPECT_EQ(control<Chip>(pose, QStringLiteral("category"))->text(), QStringLiteral("Loại: shirt"));
}

TEST_F(WfPropertyPanelTest, TheInlinePlayerIsKeptAcrossSyncsAndMadeAnewForNewBytes)
{
    showScreen();
    const auto video = add("gen_video", {100, 100});
    select(video);
    // With no output bytes, there is no preview and no show-video button.
    EXPECT_EQ(panel()->preview()->look(), WfNodePreview::Look::None);
    EXPECT_FALSE(control<QWidget>(video, QStringLiteral("showVideo"))->isVisible());

    // Bytes stored and the node-changed signal make the preview a video whose player holds those
    // bytes.
    video->outputBytes = QByteArray("first video bytes");
    graph().notifyNodeChanged();
    ASSERT_EQ(panel()->preview()->look(), WfNodePreview::Look::Video);
    WfInlinePlayer* player = panel()->preview()->player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->videoBytes(), QByteArray("first video bytes"));
    // The button to show the video stays hidden until the node is done.
    EXPECT_FALSE(control<QWidget>(video, QStringLiteral("showVideo"))->isVisible()) << "shown once done";
    // Ten syncs and flag changes with the same bytes must keep the same player.
    for (int i = 0; i < 10; ++i) {
        video->outputBytes = QByteArray("first video bytes");
        graph().notifyNodeChanged();
        emit WfRunEngine::instance().nodeFlagsChanged(video->uid);
    }
    EXPECT_EQ(panel()->preview()->player(), player);

    // New bytes and the done flag, announced through nodeFlagsChanged, replace the player with one
    // holding the new bytes.
    video->outputBytes = QByteArray("second video bytes");
    video->done = true;
    emit WfRunEngine::instance().nodeFlagsChanged(video->uid);
    ASSERT_NE(panel()->preview()->player(), nullptr);
    EXPECT_EQ(panel()->preview()->player()->videoBytes(), QByteArray("second video bytes"));
    // The old player is gone: one player remains under the panel.
    EXPECT_EQ(panel()->findChildren<WfInlinePlayer*>().size(), 1);
    EXPECT_TRUE(control<QWidget>(video, QStringLiteral("showVideo"))->isVisible());

    // Bytes no player opens end the full-screen flow with its message.
    QTest::mouseClick(control<QAbstractButton>(video, QStringLiteral("showVideo")), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return snack() == QStringLiteral("Không phát được video"); }, test::kWaitMs));

    // Bytes gone, player gone; the panel going takes the player with it.
    video->outputBytes.reset();
    graph().notifyNodeChanged();
    EXPECT_EQ(panel()->preview()->look(), WfNodePreview::Look::None);
    EXPECT_TRUE(panel()->findChildren<WfInlinePlayer*>().isEmpty());
    video->outputBytes = QByteArray("third video bytes");
    graph().notifyNodeChanged();
    ASSERT_NE(panel()->preview()->player(), nullptr);
    // Clearing the selection hides the panel slot, and after flush no player is left anywhere
    // under the window.
    select(nullptr);
    flush();
    EXPECT_TRUE(window.findChildren<WfInlinePlayer*>().isEmpty());
    EXPECT_FALSE(state().panelSlot()->isVisible());
}

TEST_F(WfPropertyPanelTest, APicturePreviewFitsThePanelAndATapOpensTheResult)
{
    showScreen();
    const auto tryon = add("tryon", {100, 100});
    // A picture five times taller than it is wide, which has to be scaled down to fit.
    tryon->outputBytes = test::solidPng({400, 2000}, Qt::darkGreen);
    select(tryon);
    WfNodePreview* preview = panel()->preview();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return preview->look() == WfNodePreview::Look::Picture; }, test::kWaitMs));
    auto* picture = preview->findChild<QWidget*>(QStringLiteral("wfPreviewPicture"));
    // The preview's height is capped at kMaxHeight.
    EXPECT_EQ(picture->height(), WfNodePreview::kMaxHeight);
    EXPECT_NE(panel()->findChild<QLabel*>(QStringLiteral("wfInfoBox")), nullptr) << "THÔNG TIN";

    // A tap on the picture opens the result dialog under the window; reject closes it.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(20, 20));
    auto* dialog = window.findChild<WfResultDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    flush();

    // Bytes that do not decode give the broken look at a height of 80.
    tryon->outputBytes = QByteArray("no picture here");
    graph().notifyNodeChanged();
    EXPECT_EQ(preview->look(), WfNodePreview::Look::Broken);
    EXPECT_EQ(picture->height(), 80);
}

TEST_F(WfPropertyPanelTest, ConnectionRowsPointByDirectionAndRemoveTheirWire)
{
    showScreen();
    const auto a = add("tryon", {100, 100});
    const auto b = add("gen_video", {400, 100});
    const auto c = add("upload_clothing", {100, 300});
    // a has one outgoing wire, to b, and one incoming, from c. b's wire to the uid "gone" has no
    // node at its other end.
    graph().addConnection({a->uid, b->uid});
    graph().addConnection({c->uid, a->uid});
    graph().addConnection({b->uid, QStringLiteral("gone")});
    select(a);
    WfNodeConnections* rows = panel()->connections();
    ASSERT_TRUE(rows->isVisible());
    const QList<QLabel*> names = rows->findChildren<QLabel*>(QStringLiteral("wfConnectionName"));
    // a's two wires give two rows: b from the wire added first, then c.
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0]->text(), b->blueprint.name);
    EXPECT_EQ(names[1]->text(), c->blueprint.name);

    // Removing the first row deletes the a to b wire.
    QTest::mouseClick(rows->findChildren<QAbstractButton*>(QStringLiteral("wfConnectionRemove"))[0],
                      Qt::LeftButton);
    flush();
    EXPECT_EQ(graph().persistConns().size(), 2);
    // Two wires remain in the graph: c to a, and b to the missing node. Only the first of these
    // touches a.
    EXPECT_EQ(rows->shown(), (QList<WfConnection>{{c->uid, a->uid}}));
    EXPECT_EQ(rows->findChildren<QLabel*>(QStringLiteral("wfConnectionName")).size(), 1);

    // A wire whose other end is gone gets an empty row; a node without wires hides the section.
    select(b);
    EXPECT_TRUE(panel()->connections()->isVisible());
    EXPECT_TRUE(panel()->connections()->findChildren<QLabel*>(QStringLiteral("wfConnectionName")).isEmpty());
    const auto lone = add("enhance", {700, 300});
    // A node with no wires hides the section.
    select(lone);
    EXPECT_FALSE(panel()->connections()->isVisible());
}

TEST_F(WfPropertyPanelTest, TheHeaderClosesThePanelAndAnUnknownUidShowsNone)
{
    showScreen();
    const auto note = add("note", {100, 100});
    select(note);
    // The header shows the blueprint's name and description.
    EXPECT_EQ(panel()->findChild<QLabel*>(QStringLiteral("wfPanelName"))->text(), QStringLiteral("Ghi Chú"));
    EXPECT_EQ(panel()->findChild<ElidedLabel*>(QStringLiteral("wfPanelDescription"))->text(),
              QStringLiteral("Ghi chú tự do trên canvas"));
    // The close button clears the selection, which hides the panel slot.
    QTest::mouseClick(panel()->findChild<QAbstractButton*>(QStringLiteral("wfPanelClose")), Qt::LeftButton);
    EXPECT_FALSE(state().selectedUid.has_value());
    EXPECT_FALSE(state().panelSlot()->isVisible());

    // A uid that matches no node leaves the panel without a node and the slot hidden.
    state().setState([&] { state().selectedUid = QStringLiteral("nobody"); });
    EXPECT_EQ(panel()->node(), nullptr);
    EXPECT_FALSE(state().panelSlot()->isVisible());

    // A graph replaced under the same uid shows the new node's values.
    select(note);
    note->config.insert(QStringLiteral("note"), QStringLiteral("old"));
    // A new node object with the note's uid, blueprint and position but with other config.
    auto replacement = std::make_shared<WfNode>(note->uid, note->blueprint, note->position,
                                                QVariantMap{{QStringLiteral("note"), QStringLiteral("new")}});
    // Replaces the whole graph with just the new node and no connections.
    graph().replaceGraph({replacement}, {}, std::nullopt, QStringLiteral("x"));
    flush();
    // The panel switches to the new object found under the same uid, and the uid-based lookup
    // finds the field showing its text.
    EXPECT_EQ(panel()->node(), replacement);
    EXPECT_EQ(control<QPlainTextEdit>(note, QStringLiteral("note"))->toPlainText(), QStringLiteral("new"));
}

} // namespace
} // namespace velantis

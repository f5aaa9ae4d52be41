// Saving, listing, opening and deleting workflows against the sandbox (database and image host),
// through the controllers a workflow screen attaches to. A recording proxy in front of the database
// shows which requests went out.
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "core/app/env_loader.h"
#include "core/generation/cloudinary_service.h"
#include "core/workflow/wf_delete_controller.h"
#include "core/workflow/wf_open_controller.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_save_controller.h"
#include "core/workflow/wf_state.h"
#include "core/workflow/workflow_service.h"
#include "platform/auth_client.h"
#include "support/recording_proxy.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/scripted_http_server.h"
#include "support/test_images.h"
#include "support/variant_match.h"
#include "support/wait_bound.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/document_store.h"
#include "tools/sandbox/image_host_service.h"
#include "ui/async_result.h"

namespace velantis {
namespace {

using test::runTask;
using test::sameVariant;

// Tests the workflow save, list, open and delete controllers against a sandbox database and image
// host, with every database request passing through a recording proxy so each test can check which
// methods and paths went out. The fixture signs a user in, points the workflow service at the
// proxy and the image service at the sandbox, and gathers every snack message from the three
// controllers into one ordered list. Tests build a graph in the shared WfState singleton, run a
// controller coroutine to completion, then read the stored documents, uploaded images, snacks and
// graph state. A derived fixture swaps in a scripted image host whose answers can be held, so
// tests can act while a save or an open is still waiting.
const QString kRoot = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");

// Builds a node from the blueprint with the given id and adds it to the singleton graph. The
// blueprint lookup is dereferenced, so the type must be one the blueprint table knows. The
// optional bytes become the node's output, which a save treats as the picture to upload.
std::shared_ptr<WfNode> addNode(const char* type, const QString& uid, QPointF position,
                                QVariantMap config = {}, std::optional<QByteArray> bytes = std::nullopt)
{
    auto node =
        std::make_shared<WfNode>(uid, *WfBlueprint::byId(QString::fromLatin1(type)), position, config);
    node->outputBytes = std::move(bytes);
    WfState::instance().addNode(node);
    return node;
}

// Keeps the graph's order, so a test can compare both which nodes are present and their sequence.
QStringList uidsOf(const QList<WfState::NodePtr>& nodes)
{
    QStringList uids;
    for (const auto& node : nodes)
        uids << node->uid;
    return uids;
}

// Parses a JSON text into an object, used to write typed field values such as
// {"doubleValue":10.25} without building nested QJsonObjects by hand.
QJsonObject typed(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Each test starts signed in as a fresh session user, so all stored workflows live under that
// user's collection.
class WorkflowStoreSandbox : public test::SandboxFixture {
protected:
    void SetUp() override
    {
        // The base SetUp starts the sandbox; if it fails fatally, the rest would use a missing
        // sandbox, so the test stops here.
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        uid = session.signIn();
        useImageHost(sandbox->origin());
        // Workflow requests go to the proxy with the same document root, so the proxy can forward
        // them to the sandbox and record each one.
        WorkflowService::setBaseUrlForTest(QStringLiteral("http://") + proxy.hostPort() + kRoot);
        // The snack sink is the context of all three connections, so Qt drops them when the
        // fixture is destroyed and the long-lived singleton controllers never call into a finished
        // test.
        QObject::connect(&saver(), &WfSaveController::snackRequested, &snackSink,
                         [this](const QString& text) { snacks << text; });
        QObject::connect(&opener(), &WfOpenController::snackRequested, &snackSink,
                         [this](const QString& text) { snacks << text; });
        QObject::connect(&deleter(), &WfDeleteController::snackRequested, &snackSink,
                         [this](const QString& text) { snacks << text; });
    }

    // Clears any earlier environment and loads only the three image host settings, so uploads go
    // to the given origin. The derived fixture calls it again to repoint uploads at its scripted
    // host.
    static void useImageHost(const QString& origin)
    {
        EnvLoader::instance().resetForTest();
        EnvLoader::instance().parseEnv(
            QStringLiteral("CLOUDINARY_API_BASE_URL=") + origin +
            QStringLiteral("\nCLOUDINARY_CLOUD_NAME=sandbox\nCLOUDINARY_UPLOAD_PRESET=unsigned\n"));
    }

    static WfState& graph() { return WfState::instance(); }
    static WfSaveController& saver() { return WfSaveController::instance(); }
    static WfOpenController& opener() { return WfOpenController::instance(); }
    static WfDeleteController& deleter() { return WfDeleteController::instance(); }

    // The collection path for the signed-in user's workflows, such as users/<uid>/workflows.
    QString workflows() const { return QStringLiteral("users/") + uid + QStringLiteral("/workflows"); }
    // Pairs each stored document's path with its data; a test takes the id from the last path
    // segment.
    QList<std::pair<QString, const sandbox::StoredDocument*>> stored()
    {
        return session.documents().store().children(workflows());
    }
    // Cuts each recorded path at its tenth segment. With the document root,
    // /v1/projects/demo-velantis/databases/(default)/documents/users/<uid>/workflows/abc becomes
    // "workflows/abc", so a POST to the collection reads "POST workflows".
    QStringList methodsSeen() const
    {
        QStringList methods;
        for (const auto& seen : proxy.seen())
            methods << QString::fromLatin1(seen.method) + QLatin1Char(' ') +
                           seen.path.section(QLatin1Char('/'), 9);
        return methods;
    }
    // The sandbox image host keeps every uploaded picture with its folder and bytes.
    const sandbox::ImageHostService& imageHost() { return *sandbox->service<sandbox::ImageHostService>(); }

    QString uid;
    // Forwards every request it gets to the sandbox host and keeps a list of what it saw.
    test::RecordingProxy proxy{sandbox->hostPort()};
    // Snack texts from all three controllers in the order they were emitted.
    QStringList snacks;
    QObject snackSink;
};

// A first save creates the document with a POST, and a second save replaces that same document
// with a PATCH instead of creating another.
TEST_F(WorkflowStoreSandbox, SaveStoresTheGraphAndTheSecondSavePatchesTheSameDocument)
{
    const QByteArray picture = test::solidPng(QSize(12, 8));
    // Only this node has output bytes, so exactly one picture is uploaded and only the first
    // stored node gets an imageUrl.
    addNode("upload_clothing", "up_1", {10.5, 20}, {}, picture);
    // Mixed value types check that the config round-trips through the store with its types.
    addNode("text_prompt", "tp_1", {300, 40},
            {{"prompt", "áo dài đỏ"}, {"count", 3}, {"ratio", 0.5}, {"on", true}});
    addNode("gen_image", "gi_1", {600, 40});
    graph().addConnection({"up_1", "gi_1"});
    graph().addConnection({"tp_1", "gi_1"});
    graph().setHasUnsavedChanges(true);
    // Collects each status text, so the test sees the progress text shown and then cleared.
    QStringList statuses;
    QObject::connect(&saver().status(), &PendingStatus::textChanged, &snackSink,
                     [&statuses](const QString& text) { statuses << text; });

    // The name is given with surrounding spaces; the stored name and the snack show it trimmed.
    runTask(saver().saveWorkflow(QStringLiteral("  Bộ đầu tiên  ")));
    EXPECT_EQ(snacks, QStringList{"Đã lưu workflow \"Bộ đầu tiên\""});
    EXPECT_EQ(statuses, (QStringList{"Đang lưu workflow...", ""}));
    ASSERT_EQ(stored().size(), 1);
    // The document id is the last segment of the stored path, and the save must set it as the
    // graph's current id.
    const QString id = stored().first().first.section(QLatin1Char('/'), -1);
    EXPECT_EQ(graph().currentWorkflowId(), id);
    EXPECT_EQ(graph().currentWorkflowName(), QStringLiteral("Bộ đầu tiên"));
    // A successful save clears the unsaved flag.
    EXPECT_FALSE(graph().hasUnsavedChanges());

    ASSERT_EQ(imageHost().images().size(), 1u);
    const auto& uploaded = imageHost().images().begin()->second;
    EXPECT_EQ(uploaded.folder, QStringLiteral("workflow-images"));
    EXPECT_EQ(uploaded.bytes, picture);
    // Reads back the stored fields as plain variants to check the saved document's form.
    const QVariantMap fields = *session.fields(workflows() + "/" + id);
    EXPECT_EQ(fields.value("name"), QStringLiteral("Bộ đầu tiên"));
    const QVariantList nodes = fields.value("nodes").toList();
    ASSERT_EQ(nodes.size(), 3);
    const QVariantMap first = nodes[0].toMap();
    EXPECT_EQ(first.value("uid"), QStringLiteral("up_1"));
    EXPECT_EQ(first.value("bpId"), QStringLiteral("upload_clothing"));
    // The image URL must point at the sandbox host's upload path, showing the bytes were hosted
    // rather than stored inline.
    EXPECT_TRUE(
        first.value("imageUrl").toString().startsWith(sandbox->origin() + "/res/sandbox/image/upload/"));
    EXPECT_FALSE(nodes[1].toMap().contains("imageUrl"));
    EXPECT_EQ(fields.value("connections").toList().size(), 2);

    graph().removeNode("tp_1");
    // A name of only spaces trims to empty, and the save then keeps the current workflow name.
    runTask(saver().saveWorkflow(QStringLiteral("   ")));
    EXPECT_EQ(snacks.last(), QStringLiteral("Đã lưu workflow \"Bộ đầu tiên\""))
        << "a blank name keeps the current one";
    EXPECT_EQ(graph().currentWorkflowId(), id);
    ASSERT_EQ(stored().size(), 1);
    // The whole document is replaced, so the removed node and its connection are gone rather than
    // merged with the old ones.
    const QVariantMap replaced = *session.fields(workflows() + "/" + id);
    EXPECT_EQ(replaced.value("nodes").toList().size(), 2);
    EXPECT_EQ(replaced.value("connections").toList().size(), 1)
        << "the removed node's wire is gone from the store";
    // One POST for the first save, then one PATCH on the id it created.
    EXPECT_EQ(methodsSeen(), (QStringList{"POST workflows", "PATCH workflows/" + id}));
    // No query on the PATCH means the update has no field mask and rewrites the whole document.
    EXPECT_TRUE(proxy.seen().last().query.isEmpty()) << "no update mask";
}

// The image host takes pictures only: a video result is not sent to it, and the message says that it
// was not kept. The document keeps its usual form.
TEST_F(WorkflowStoreSandbox, AVideoResultIsNotSentToTheImageHostAndTheMessageSaysSo)
{
    const QByteArray picture = test::solidPng(QSize(12, 8));
    // The explicit length of 12 keeps the leading zero bytes, which would otherwise end the string
    // early.
    QByteArray video("\0\0\0\x18"
                     "ftypmp42",
                     12);
    // Padding makes the result a sizeable body that would be uploaded if videos were treated like
    // pictures.
    video.append(QByteArray(4000, 'v'));
    addNode("upload_clothing", "up_1", {0, 0}, {}, picture);
    addNode("gen_video", "gv_1", {300, 0}, {{"duration", "5"}}, video);
    graph().addConnection({"up_1", "gv_1"});

    runTask(saver().saveWorkflow(QStringLiteral("Có video")));

    // The saved snack gets a suffix because a result was left out.
    EXPECT_EQ(snacks, QStringList{"Đã lưu workflow \"Có video\" (kết quả video không được lưu)"});
    ASSERT_EQ(imageHost().images().size(), 1u);
    // The one upload is the picture; the video bytes never reach the image host.
    EXPECT_EQ(imageHost().images().begin()->second.bytes, picture);
    ASSERT_EQ(stored().size(), 1);
    const QString id = stored().first().first.section(QLatin1Char('/'), -1);
    const QVariantList nodes = session.fields(workflows() + "/" + id)->value("nodes").toList();
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_TRUE(nodes[0].toMap().contains("imageUrl"));
    const QVariantMap videoNode = nodes[1].toMap();
    EXPECT_EQ(videoNode.value("bpId"), QStringLiteral("gen_video"));
    EXPECT_EQ(videoNode.value("config").toMap().value("duration"), QStringLiteral("5"));
    // The video node keeps its type and config but carries neither a hosted URL nor inline bytes.
    EXPECT_FALSE(videoNode.contains("imageUrl"));
    EXPECT_FALSE(videoNode.contains("imageBase64"));

    // With the video output cleared nothing is left out, so the next snack drops the suffix.
    graph().node("gv_1")->outputBytes.reset();
    runTask(saver().saveWorkflow(QStringLiteral("Có video")));
    EXPECT_EQ(snacks.last(), QStringLiteral("Đã lưu workflow \"Có video\"")) << "nothing left out now";
}

// Listing must fetch every page and return all workflows sorted newest first.
TEST_F(WorkflowStoreSandbox, ListingReadsEveryPageNewestFirst)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 230; ++i) {
        // Since 37 and 230 share no factor, (i * 37) % 230 gives every document a distinct minute
        // offset in shuffled order; w001 gets 37 minutes and w007 gets 259 % 230 = 29 minutes, so
        // id order never matches time order.
        const QString updatedAt = start.addSecs(60LL * ((i * 37) % 230)).toString(Qt::ISODateWithMs);
        ASSERT_TRUE(
            session.put(workflows() + QStringLiteral("/w%1").arg(i, 3, 10, QLatin1Char('0')),
                        QJsonObject{{"name", QJsonObject{{"stringValue", QStringLiteral("W%1").arg(i)}}},
                                    {"updatedAt", QJsonObject{{"timestampValue", updatedAt}}}}));
    }
    const std::optional<QList<SavedWorkflow>> listed = runTask(opener().listWorkflows());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 230);
    // Strictly greater holds only because the offsets are distinct; any tie or unsorted pair fails
    // here.
    for (qsizetype i = 1; i < listed->size(); ++i)
        EXPECT_GT(listed->at(i - 1).updatedAt, listed->at(i).updatedAt);
    // With a page size of 100, 230 documents take three reads: 100, 100 and 30.
    EXPECT_EQ(methodsSeen(), (QStringList{"GET workflows", "GET workflows", "GET workflows"}));
    // Each read must ask for pages of 100, showing the page size stays the same on follow-up
    // pages.
    for (const auto& seen : proxy.seen())
        EXPECT_TRUE(seen.query.startsWith("pageSize=100")) << seen.query.toStdString();
    EXPECT_TRUE(snacks.isEmpty());
}

// Opening a stored workflow rebuilds nodes, positions, images, typed config and connections as
// they were written.
TEST_F(WorkflowStoreSandbox, OpenRebuildsTheGraphAsSaved)
{
    const QByteArray hosted = test::solidPng(QSize(6, 6), Qt::red);
    // A real upload gives an address on the sandbox host that the open must download back into
    // node a's bytes.
    const std::optional<QString> address = runTask(CloudinaryService::uploadImage(hosted, "workflow-images"));
    ASSERT_TRUE(address);
    // Node b carries its picture inline as base64 instead of by address.
    const QByteArray inline64 = test::solidPng(QSize(5, 7), Qt::blue);
    // Builds one stored node in typed-value form with its uid, type, position and any extra
    // fields.
    const auto savedNode = [](const char* nodeUid, const char* type, const char* x, const char* y,
                              QJsonObject extra = {}) {
        QJsonObject fields = extra;
        fields.insert("uid", QJsonObject{{"stringValue", nodeUid}});
        fields.insert("bpId", QJsonObject{{"stringValue", type}});
        fields.insert("x", typed(x));
        fields.insert("y", typed(y));
        return QJsonObject{{"mapValue", QJsonObject{{"fields", fields}}}};
    };
    // The config covers each value type: an integer given as text, a whole double, a fraction, a
    // boolean, text, a timestamp and a nested list holding a null.
    const QJsonObject config = typed(R"({"mapValue":{"fields":{
        "count":{"integerValue":"12"},"whole":{"doubleValue":120},"ratio":{"doubleValue":0.5},
        "on":{"booleanValue":true},"prompt":{"stringValue":"váy xanh"},
        "when":{"timestampValue":"2026-01-01T00:00:00Z"},
        "nested":{"mapValue":{"fields":{"list":{"arrayValue":{"values":[
            {"integerValue":"1"},{"nullValue":null}]}}}}}}}})");
    // Node c has a type the blueprint table does not know; x and y use both double and integer
    // values.
    const QJsonArray nodes{
        savedNode("a", "upload_clothing", R"({"doubleValue":10.25})", R"({"doubleValue":120})",
                  {{"imageUrl", QJsonObject{{"stringValue", *address}}}}),
        savedNode("b", "upload_model", R"({"doubleValue":-4})", R"({"integerValue":"7"})",
                  {{"imageBase64", QJsonObject{{"stringValue", QString::fromLatin1(inline64.toBase64())}}}}),
        savedNode("c", "mystery_type", R"({"doubleValue":0})", R"({"doubleValue":0})"),
        savedNode("d", "text_prompt", R"({"doubleValue":300.5})", R"({"doubleValue":0})",
                  {{"config", config}}),
        savedNode("e", "note", R"({"doubleValue":1})", R"({"doubleValue":2})"),
    };
    // One connection touches the unknown node c, so the test can see whether connections are
    // filtered by node.
    QJsonArray connections;
    for (const auto& [from, to] :
         {std::pair{"d", "a"}, std::pair{"c", "e"}, std::pair{"b", "a"}, std::pair{"a", "e"}})
        connections.append(QJsonObject{
            {"mapValue", QJsonObject{{"fields", QJsonObject{{"from", QJsonObject{{"stringValue", from}}},
                                                            {"to", QJsonObject{{"stringValue", to}}}}}}}});
    ASSERT_TRUE(session.put(
        workflows() + "/saved1",
        QJsonObject{{"name", QJsonObject{{"stringValue", "Đã lưu"}}},
                    {"updatedAt", QJsonObject{{"timestampValue", "2026-02-03T04:05:06.789Z"}}},
                    {"nodes", QJsonObject{{"arrayValue", QJsonObject{{"values", nodes}}}}},
                    {"connections", QJsonObject{{"arrayValue", QJsonObject{{"values", connections}}}}}}));

    // An old node and a raised unsaved flag show what the open replaces and what it leaves alone.
    addNode("note", "old_1", {0, 0});
    graph().setHasUnsavedChanges(true);
    const std::optional<QList<SavedWorkflow>> listed = runTask(opener().listWorkflows());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1);
    // The listing counts all five stored nodes, including the one whose type is unknown.
    EXPECT_EQ(listed->first().nodes.size(), 5) << "the unknown type is counted";
    // The update time keeps its milliseconds and is read as UTC.
    EXPECT_EQ(listed->first().updatedAt, QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC));

    // Counts change signals to prove the old graph is swapped for the new one in a single step.
    QSignalSpy changes(&graph(), &WfState::changed);
    runTask(opener().openWorkflow(listed->first()));
    EXPECT_EQ(changes.size(), 1) << "the graph is replaced in one step";
    EXPECT_EQ(snacks, QStringList{"Đã mở \"Đã lưu\""});
    EXPECT_EQ(opener().status().text(), QString());
    EXPECT_EQ(graph().currentWorkflowId(), QStringLiteral("saved1"));
    EXPECT_EQ(graph().currentWorkflowName(), QStringLiteral("Đã lưu"));
    // Opening does not clear the unsaved flag.
    EXPECT_TRUE(graph().hasUnsavedChanges()) << "opening leaves the flag alone";

    const QList<WfState::NodePtr>& opened = graph().persistNodes();
    // The unknown-type node c is left out, and the rest keep their stored order.
    EXPECT_EQ(uidsOf(opened), (QStringList{"a", "b", "d", "e"}));
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0]->position, QPointF(10.25, 120));
    EXPECT_EQ(opened[1]->position, QPointF(-4, 7));
    EXPECT_EQ(opened[2]->position, QPointF(300.5, 0));
    // Node a's bytes are downloaded from its address; node b's are decoded from base64; node d has
    // none.
    EXPECT_EQ(opened[0]->outputBytes, hosted);
    EXPECT_EQ(opened[1]->outputBytes, inline64);
    EXPECT_FALSE(opened[2]->outputBytes);
    // Integer text and the whole double both become qlonglong, 0.5 stays a double, the timestamp
    // becomes a null variant, and the nested list keeps its null.
    EXPECT_TRUE(sameVariant(
        opened[2]->config,
        QVariantMap{
            {"count", qlonglong(12)},
            {"whole", qlonglong(120)},
            {"ratio", 0.5},
            {"on", true},
            {"prompt", QStringLiteral("váy xanh")},
            {"when", QVariant::fromValue(nullptr)},
            {"nested", QVariantMap{{"list", QVariantList{qlonglong(1), QVariant::fromValue(nullptr)}}}}}))
        << test::printed(opened[2]->config);
    // An opened node starts with no run state and no file path.
    for (const auto& node : opened)
        EXPECT_FALSE(node->running || node->done || node->error || node->filePath);
    // Connections keep their saved order, including c to e, even though c is not in the opened
    // graph.
    const QList<WfConnection> expected{{"d", "a"}, {"c", "e"}, {"b", "a"}, {"a", "e"}};
    EXPECT_EQ(graph().persistConns(), expected) << "connections as saved, in order, even to a left-out node";
}

// A save while signed out sends nothing and leaves the current id and the unsaved flag as they
// were.
TEST_F(WorkflowStoreSandbox, ASignedOutSaveUploadsNothingAndKeepsIdAndFlag)
{
    // The run engine follows who is signed in from the moment a workflow screen first shows.
    WfRunEngine::instance();
    addNode("upload_clothing", "up_1", {0, 0}, {}, test::solidPng(QSize(4, 4)));
    // Sets an id and name so the test can check that sign-out resets them.
    graph().setCurrentWorkflow(QStringLiteral("kept-id"), QStringLiteral("Cũ"));
    graph().setHasUnsavedChanges(true);
    // With the run engine created, signing out resets the graph to empty with no id, the default
    // name and no unsaved changes.
    session.signOut();
    // The signed-out user's graph is gone with them.
    EXPECT_TRUE(graph().persistNodes().isEmpty());
    EXPECT_FALSE(graph().currentWorkflowId());
    EXPECT_EQ(graph().currentWorkflowName(), WfState::defaultWorkflowName());
    EXPECT_FALSE(graph().hasUnsavedChanges());
    // A graph made afterwards is not saved for nobody.
    addNode("upload_clothing", "up_1", {0, 0}, {}, test::solidPng(QSize(4, 4)));
    graph().setCurrentWorkflow(QStringLiteral("kept-id"), QStringLiteral("Cũ"));
    graph().setHasUnsavedChanges(true);

    // The save fails before any upload or database request.
    runTask(saver().saveWorkflow(QStringLiteral("Mới")));
    EXPECT_EQ(snacks, QStringList{"Lưu thất bại: chưa đăng nhập"});
    EXPECT_TRUE(imageHost().images().empty());
    // The proxy saw nothing, so no database request was made.
    EXPECT_TRUE(proxy.seen().isEmpty());
    EXPECT_EQ(graph().currentWorkflowId(), QStringLiteral("kept-id"));
    EXPECT_TRUE(graph().hasUnsavedChanges());
    EXPECT_EQ(saver().status().text(), QString());

    // Listing while signed out also fails, returning no list and showing its own message.
    const std::optional<QList<SavedWorkflow>> listed = runTask(opener().listWorkflows());
    EXPECT_FALSE(listed);
    EXPECT_EQ(snacks.last(), QStringLiteral("Tải danh sách thất bại: chưa đăng nhập"));
}

// When the database refuses the save, nothing is stored and the graph keeps no id and stays
// unsaved.
TEST_F(WorkflowStoreSandbox, ARefusedSaveKeepsIdAndFlag)
{
    addNode("note", "n_1", {0, 0});
    graph().setHasUnsavedChanges(true);
    // The fault is set on the collection path the first save posts to, and the database answers
    // with a 403 permission error.
    sandbox->injectFault(test::SandboxSession::requestPath(workflows()),
                         {403, R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})", 0, false, 1});
    runTask(saver().saveWorkflow(QStringLiteral("Bị từ chối")));
    // The failure snack names the refusal and includes the status code.
    EXPECT_EQ(snacks, QStringList{"Lưu thất bại: không có quyền truy cập (mã 403)"});
    EXPECT_FALSE(graph().currentWorkflowId());
    EXPECT_TRUE(graph().hasUnsavedChanges());
    EXPECT_TRUE(stored().isEmpty());
}

// Deleting removes the stored document only when the database accepts it, and it never changes the
// open graph.
TEST_F(WorkflowStoreSandbox, DeleteDropsTheRowOnlyWhenTheDatabaseConfirmed)
{
    ASSERT_TRUE(
        session.put(workflows() + "/gone", QJsonObject{{"name", QJsonObject{{"stringValue", "Cũ"}}}}));
    graph().setCurrentWorkflow(QStringLiteral("gone"), QStringLiteral("Cũ"));
    SavedWorkflow workflow;
    workflow.id = QStringLiteral("gone");
    workflow.name = QStringLiteral("Cũ");

    // The first delete meets a 500 fault; the call returns false, shows the failure snack and
    // leaves the document in place.
    sandbox->injectFault(test::SandboxSession::requestPath(workflows() + "/gone"), {500, "{}", 0, false, 1});
    EXPECT_FALSE(runTask(deleter().deleteWorkflow(workflow)));
    EXPECT_EQ(snacks, QStringList{"Xóa thất bại \"Cũ\""});
    EXPECT_EQ(stored().size(), 1);

    // The retry reaches the database, succeeds and removes the document.
    EXPECT_TRUE(runTask(deleter().deleteWorkflow(workflow)));
    EXPECT_EQ(snacks.last(), QStringLiteral("Đã xóa \"Cũ\""));
    EXPECT_TRUE(stored().isEmpty());
    // Deleting the workflow that is open leaves the graph's current id as it was.
    EXPECT_EQ(graph().currentWorkflowId(), QStringLiteral("gone")) << "the open graph is not touched";
}

// The same, with a scripted image host whose answers the test holds back.
class WorkflowStoreHeldImages : public WorkflowStoreSandbox {
protected:
    // Uploads and downloads now go to a scripted host; hold() keeps its answers back until
    // release().
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkflowStoreSandbox::SetUp());
        useImageHost(host.origin());
        // Every upload answers with the same hosted URL, so a test can check the exact imageUrl
        // stored.
        host.route("POST", "/v1_1/", [this](const LocalHttpRequest&) {
            return LocalHttpResponse::json(
                200, QJsonDocument(QJsonObject{{"secure_url", host.origin() + "/res/p.png"}}));
        });
        // Every download returns the three bytes PIC, so a test can check that an opened node's
        // bytes came from the host.
        host.route("GET", "/res/",
                   [](const LocalHttpRequest&) { return LocalHttpResponse::text(200, "PIC", "image/png"); });
    }

    // Waits until the scripted host has received at least count requests, failing if the wait
    // bound passes first.
    void waitForRequests(qsizetype count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.requests().size() >= count; }, test::kWaitMs));
    }

    test::ScriptedHttpServer host;
};

// A save stores the graph as it was when it began; edits made while its upload is held do not get
// into that save.
TEST_F(WorkflowStoreHeldImages, EditsDuringTheUploadsAreNotMixedIntoTheSave)
{
    // The scripted host accepts any bytes, so a short text stands in for picture data.
    addNode("upload_clothing", "up_1", {1, 1}, {}, QByteArray("bytes"));
    addNode("gen_image", "gi_1", {200, 1});
    graph().setHasUnsavedChanges(true);
    host.hold();
    QCoro::Task<void> saving = saver().saveWorkflow(QStringLiteral("Ảnh chụp"));
    // Once the upload request has arrived, the save has taken its snapshot and is waiting on the
    // host.
    waitForRequests(1);
    // Moves the first node in place, after the snapshot, to check that the save does not read live
    // node objects.
    graph().persistNodes().first()->position = QPointF(500, 500);
    addNode("note", "late_1", {9, 9});
    graph().addConnection({"up_1", "gi_1"});
    host.release();
    runTask(std::move(saving));

    // The save still succeeds under the name it was given.
    EXPECT_EQ(snacks, QStringList{"Đã lưu workflow \"Ảnh chụp\""});
    ASSERT_EQ(stored().size(), 1);
    const QString id = stored().first().first.section(QLatin1Char('/'), -1);
    const QVariantMap fields = *session.fields(workflows() + "/" + id);
    const QVariantList nodes = fields.value("nodes").toList();
    // The late node, the moved position and the new connection are all absent from the stored
    // document.
    ASSERT_EQ(nodes.size(), 2) << "the node added during the upload is not in this save";
    EXPECT_EQ(nodes[0].toMap().value("x").toDouble(), 1.0);
    EXPECT_EQ(nodes[0].toMap().value("imageUrl"), host.origin() + "/res/p.png");
    EXPECT_TRUE(fields.value("connections").toList().isEmpty());
    EXPECT_EQ(graph().currentWorkflowId(), id);
    // The edits made during the save keep the graph unsaved even though the save completed.
    EXPECT_TRUE(graph().hasUnsavedChanges()) << "the edits made meanwhile are still unsaved";
}

// A second save started while the first is running waits its turn and then updates the document
// the first created.
TEST_F(WorkflowStoreHeldImages, ASecondSaveWaitsForTheFirstAndUpdatesItsDocument)
{
    addNode("upload_clothing", "up_1", {1, 1}, {}, QByteArray("bytes"));
    host.hold();
    QCoro::Task<void> first = saver().saveWorkflow(QStringLiteral("Một"));
    // Starting the second save right away shows it queues behind the first instead of running
    // alongside it.
    QCoro::Task<void> second = saver().saveWorkflow(QStringLiteral("Hai"));
    // The current name is still the first save's, because the second has not started its own work.
    EXPECT_EQ(graph().currentWorkflowName(), QStringLiteral("Một")) << "the second name waits for its turn";
    EXPECT_TRUE(saver().isSaving());
    EXPECT_EQ(saver().status().text(), QStringLiteral("Đang lưu workflow..."));
    waitForRequests(1);
    host.release();
    runTask(std::move(first));
    runTask(std::move(second));

    EXPECT_EQ(snacks, (QStringList{"Đã lưu workflow \"Một\"", "Đã lưu workflow \"Hai\""}));
    ASSERT_EQ(stored().size(), 1) << "one document, not two";
    const QString id = stored().first().first.section(QLatin1Char('/'), -1);
    // The second save PATCHes the id from the first, so there is one document rather than two.
    EXPECT_EQ(methodsSeen(), (QStringList{"POST workflows", "PATCH workflows/" + id}));
    EXPECT_EQ(session.fields(workflows() + "/" + id)->value("name"), QStringLiteral("Hai"));
    EXPECT_FALSE(saver().isSaving());
    EXPECT_EQ(saver().status().text(), QString());
}

// The second save was asked for the graph that the open then replaced: it stores nothing at its turn,
// and the opened workflow keeps its name.
TEST_F(WorkflowStoreHeldImages, ASaveWaitingForItsTurnWhenAnOpenEndsStoresNothing)
{
    addNode("upload_clothing", "up_1", {1, 1}, {}, QByteArray("bytes"));
    host.hold();
    QCoro::Task<void> first = saver().saveWorkflow(QStringLiteral("Một"));
    // Queued behind the first save, which is held on its upload.
    QCoro::Task<void> second = saver().saveWorkflow(QStringLiteral("Hai"));
    waitForRequests(1);
    // A one-note workflow with no images opens without using the held host.
    SavedWorkflow opened;
    opened.id = QStringLiteral("w_opened");
    opened.name = QStringLiteral("Đã mở");
    opened.nodes = {{{"uid", "o"}, {"bpId", "note"}, {"x", 0}, {"y", 0}}};
    // The open completes while the second save is still waiting.
    runTask(opener().openWorkflow(opened));
    host.release();
    runTask(std::move(first));
    runTask(std::move(second));

    // The first save still completes; the second reports that it was cancelled because the
    // workflow changed.
    EXPECT_EQ(snacks, (QStringList{"Đã mở \"Đã mở\"", "Đã lưu workflow \"Một\"",
                                   "Đã hủy lưu: workflow đã thay đổi"}));
    // Only the first save reached the database.
    EXPECT_EQ(methodsSeen(), QStringList{"POST workflows"});
    EXPECT_EQ(graph().currentWorkflowId(), QStringLiteral("w_opened"));
    EXPECT_EQ(graph().currentWorkflowName(), QStringLiteral("Đã mở"));
    EXPECT_FALSE(saver().isSaving());
}

// Waits on the gate before asking for the real token, so a test can hold a save inside its sign-in
// check.
QCoro::Task<std::optional<QString>> tokenAfter(AsyncResult<bool> gate)
{
    co_await gate;
    co_return co_await AuthClient::instance().idToken();
}

// A save checks the sign-in before it takes its snapshot; whatever replaces or empties the graph
// during that check ends the save, and the stored document stays as it was.
TEST_F(WorkflowStoreSandbox, AGraphReplacedDuringTheSignInCheckIsNotSavedOverTheOldOne)
{
    // One case per way the graph can be replaced or emptied during the sign-in check, with the id
    // and name the graph should have afterwards.
    struct Meanwhile {
        const char* label;
        std::function<void()> act;
        std::optional<QString> id;
        QString name;
    };
    SavedWorkflow other;
    other.id = QStringLiteral("w_other");
    other.name = QStringLiteral("Khác");
    other.nodes = {{{"uid", "o"}, {"bpId", "note"}, {"x", 0}, {"y", 0}}};
    // Opening another workflow sets its id and name; clearing and ending the session both leave no
    // id and the default name.
    const Meanwhile cases[] = {
        {"an open finishes", [&] { runTask(opener().openWorkflow(other)); }, other.id, other.name},
        {"clear all", [] { graph().clearAll(); }, std::nullopt, WfState::defaultWorkflowName()},
        {"the session ends", [] { graph().endSession(); }, std::nullopt, WfState::defaultWorkflowName()},
    };
    // A first save creates the stored document each case compares against.
    addNode("note", "n_1", {0, 0}, {{"note", "đã lưu"}});
    runTask(saver().saveWorkflow(QStringLiteral("Một")));
    ASSERT_EQ(stored().size(), 1);
    const QString id = *graph().currentWorkflowId();
    const QVariantMap before = *session.fields(workflows() + "/" + id);
    // Every case must leave the recorded requests unchanged from this point.
    const QStringList requestsBefore = methodsSeen();

    const QString signedIn = uid;
    for (const Meanwhile& meanwhile : cases) {
        SCOPED_TRACE(meanwhile.label);
        snacks.clear();
        // Resets the graph to the saved state for each case, since the previous case replaced or
        // emptied it.
        QList<WfState::NodePtr> nodes{std::make_shared<WfNode>(QStringLiteral("n_1"),
                                                               *WfBlueprint::byId(QStringLiteral("note")),
                                                               QPointF(), QVariantMap{{"note", "đã lưu"}})};
        graph().replaceGraph(nodes, {}, id, QStringLiteral("Một"));
        // An unsaved edit gives the held save something it would write over the stored document.
        addNode("note", "n_2", {50, 50}, {{"note", "chưa lưu"}});
        const AsyncResult<bool> gate;
        // The user id comes back at once, but the token waits on the gate, so the save stops
        // inside its sign-in check until the test resolves it.
        WorkflowService::setAuthForTest([signedIn] { return std::optional<QString>(signedIn); },
                                        [gate](std::optional<QString>) { return tokenAfter(gate); });

        // The save is started and is now waiting on the gate.
        QCoro::Task<void> saving = saver().saveWorkflow(QStringLiteral("Một mới"));
        ASSERT_TRUE(saver().isSaving());
        // The graph is replaced or emptied while the save is still held in its check.
        meanwhile.act();
        gate.resolve(true);
        runTask(std::move(saving));

        EXPECT_EQ(snacks.last(), QStringLiteral("Đã hủy lưu: workflow đã thay đổi"));
        EXPECT_FALSE(saver().isSaving());
        EXPECT_EQ(saver().status().text(), QString());
        // No upload or database write followed the check.
        EXPECT_EQ(methodsSeen(), requestsBefore) << "nothing uploaded or written";
        ASSERT_EQ(stored().size(), 1);
        // The stored document matches the one saved before all the cases.
        EXPECT_TRUE(sameVariant(*session.fields(workflows() + "/" + id), before));
        EXPECT_EQ(graph().currentWorkflowId(), meanwhile.id);
        EXPECT_EQ(graph().currentWorkflowName(), meanwhile.name);
    }
}

// While an open waits on image downloads the old graph stays in place; once they finish, only
// well-formed nodes and connections are loaded.
TEST_F(WorkflowStoreHeldImages, TheOldGraphStaysUntilTheOpenedOneIsComplete)
{
    addNode("note", "old_1", {0, 0});
    SavedWorkflow workflow;
    workflow.id = QStringLiteral("w1");
    workflow.name = QStringLiteral("Mở");
    // A second node with uid a, a text x, a config that is not a map, and a file: address make up
    // the malformed entries.
    workflow.nodes = {
        {{"uid", "a"},
         {"bpId", "upload_clothing"},
         {"x", 1},
         {"y", 2.5},
         {"imageUrl", host.origin() + "/res/a.png"}},
        {{"uid", "a"}, {"bpId", "note"}, {"x", 0}, {"y", 0}},
        {{"uid", "b"}, {"bpId", "note"}, {"x", "left"}, {"y", 0}},
        {{"uid", "c"}, {"bpId", "note"}, {"x", 5}, {"y", 6}, {"config", "not a map"}},
        {{"uid", "d"}, {"bpId", "note"}, {"x", 5}, {"y", 6}, {"imageUrl", "file:///etc/passwd"}}};
    // A connection with a numeric from, and one with no from, are dropped; only a to d is kept.
    workflow.connections = {{{"from", "a"}, {"to", "d"}}, {{"from", 3}, {"to", "a"}}, {{"to", "a"}}};
    host.hold();
    QCoro::Task<void> opening = opener().openWorkflow(workflow);
    waitForRequests(1);
    // With the download held, the old node is still the whole graph and no new id is set.
    EXPECT_EQ(uidsOf(graph().persistNodes()), QStringList{"old_1"});
    EXPECT_FALSE(graph().currentWorkflowId());
    EXPECT_EQ(opener().status().text(), QStringLiteral("Đang tải workflow..."));
    host.release();
    runTask(std::move(opening));

    // The duplicate uid, the text position and the non-map config are each skipped, leaving a and
    // d.
    EXPECT_EQ(uidsOf(graph().persistNodes()), (QStringList{"a", "d"})) << "malformed nodes are skipped";
    EXPECT_EQ(graph().persistNodes().first()->outputBytes, QByteArray("PIC"));
    // Node d keeps its place, but its file: address is not fetched, so it has no bytes.
    EXPECT_FALSE(graph().persistNodes().last()->outputBytes) << "a file: address is never fetched";
    EXPECT_EQ(graph().persistConns(), (QList<WfConnection>{{"a", "d"}}));
    // The one request the host saw is node a's download.
    EXPECT_EQ(host.requests().size(), 1);
    EXPECT_EQ(graph().currentWorkflowId(), QStringLiteral("w1"));
    EXPECT_EQ(opener().status().text(), QString());
}

// When opens overlap, the one started last decides the final graph, and the earlier one neither
// applies its result nor shows a snack.
TEST_F(WorkflowStoreHeldImages, WhenOpensOverlapTheLastOneAskedForWins)
{
    SavedWorkflow slow;
    slow.id = QStringLiteral("slow");
    slow.name = QStringLiteral("Chậm");
    // The slow workflow has an image to download, so its open waits on the held host.
    slow.nodes = {{{"uid", "s"},
                   {"bpId", "upload_bg"},
                   {"x", 0},
                   {"y", 0},
                   {"imageUrl", host.origin() + "/res/s.png"}}};
    SavedWorkflow quick;
    quick.id = QStringLiteral("quick");
    quick.name = QStringLiteral("Nhanh");
    quick.nodes = {{{"uid", "q"}, {"bpId", "note"}, {"x", 0}, {"y", 0}}};
    host.hold();
    QCoro::Task<void> first = opener().openWorkflow(slow);
    waitForRequests(1);
    // The quick open has no images and completes while the slow one is still held.
    runTask(opener().openWorkflow(quick));
    host.release();
    // The slow open completes after the quick one and is dropped.
    runTask(std::move(first));
    EXPECT_EQ(uidsOf(graph().persistNodes()), QStringList{"q"});
    EXPECT_EQ(graph().currentWorkflowId(), QStringLiteral("quick"));
    // Only the quick open shows its snack.
    EXPECT_EQ(snacks, QStringList{"Đã mở \"Nhanh\""});
    EXPECT_EQ(opener().status().text(), QString());
}

} // namespace
} // namespace velantis

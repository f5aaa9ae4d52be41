// A workflow run end to end against the sandbox: the program's own services behind node execution,
// the try-on made by the image task service, the results kept in the gallery and one charge.
#include <QFileInfo>
#include <QStringList>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/account/credit_service.h"
#include "core/account/firestore_service.h"
#include "core/app/env_loader.h"
#include "core/library/image_gallery_service.h"
#include "core/workflow/wf_node_executor.h"
#include "core/workflow/wf_product_services.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"
#include "generation_sandbox.h"
#include "platform/http_client.h"
#include "platform/paths.h"
#include "support/run_task.h"
#include "support/temp_root.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "tools/sandbox/deployment_seed.h"

namespace velantis::sandbox::test {
namespace {

using velantis::test::runTask;

// The base fixture provides the sandbox, session and task list.
class WorkflowRunTest : public GenerationOperationsTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, and this setup stops if it failed.
        ASSERT_NO_FATAL_FAILURE(GenerationOperationsTest::SetUp());
        // The preset pictures the program ships.
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
        // Seeded before sign-in and polling, so config reads find the deployment's documents.
        DeploymentSeed::apply(session.documents());
        uid = session.signIn();
        // 100 credits, so a single try-on charge shows as 95.
        ASSERT_TRUE(session.put(
            session.userDoc(),
            QStringLiteral(R"({"credits":{"integerValue":"100"},"initialized":{"booleanValue":true}})")));
        CreditService::instance().startConfigPolling();
        // Waits for the polled cost of 5 so the run charges the seeded price.
        ASSERT_TRUE(QTest::qWaitFor([] { return CreditService::instance().wfTryonCost == 5; },
                                    velantis::test::kWaitMs));
        // Node execution goes through the program's product services.
        executor.install(engine);
    }

    void TearDown() override
    {
        // No poll of the listeners may still be on its way when the sandbox goes.
        CreditService::instance().stopConfigPolling();
        ASSERT_TRUE(QTest::qWaitFor([] { return HttpClient::instance().inFlightCount() == 0; },
                                    velantis::test::kWaitMs));
    }

    // Runs the gallery listing to completion and keeps only file names.
    QStringList galleryNames()
    {
        QStringList names;
        for (const QFileInfo& file : runTask(ImageGalleryService::instance().getAllImages()))
            names.append(file.fileName());
        return names;
    }

    // Constructed before the members below it and destroyed after them.
    velantis::test::TempRoot root;
    QString uid;
    // Singletons shared by every test, hence graph.clearAll in the loop below.
    WfState& graph = WfState::instance();
    WfRunEngine& engine = WfRunEngine::instance();
    WfProductServices services;
    // Declared after graph and services, so both exist when it is built.
    WfNodeExecutor executor{graph, services};
};

TEST_F(WorkflowRunTest, TryonToOutputKeepsBothPicturesAndChargesTheTryonOnce)
{
    // byId is dereferenced unchecked, so each type must be a known blueprint; bytes seeds a node's
    // output, as an upload would.
    const auto add = [this](const char* type, const QString& nodeUid, std::optional<QByteArray> bytes = {}) {
        auto node =
            std::make_shared<WfNode>(nodeUid, *WfBlueprint::byId(QString::fromLatin1(type)), QPointF(0, 0));
        node->outputBytes = std::move(bytes);
        graph.addNode(node);
    };
    // A 90×160 red PNG stands in for the uploaded garment.
    add("upload_clothing", QStringLiteral("clothing"), velantis::test::solidPng({90, 160}, Qt::red));
    add("select_model", QStringLiteral("model"));
    add("select_background", QStringLiteral("scene"));
    add("tryon", QStringLiteral("tryon"));
    add("output_image", QStringLiteral("out"));
    // The three inputs feed the try-on, and the try-on feeds the output.
    for (const QString& source :
         {QStringLiteral("clothing"), QStringLiteral("model"), QStringLiteral("scene")})
        graph.addConnection({source, QStringLiteral("tryon")});
    graph.addConnection({QStringLiteral("tryon"), QStringLiteral("out")});

    runTask(engine.runWorkflow(false));

    for (const auto& node : graph.persistNodes())
        EXPECT_TRUE(node->done && !node->error) << node->uid.toStdString();
    const auto tryon = graph.node(QStringLiteral("tryon"));
    ASSERT_TRUE(tryon->outputBytes.has_value());
    // A result below the floor would not be a real picture.
    EXPECT_GE(tryon->outputBytes->size(), AiService::kFeatureImageFloor);
    // The output node passes the try-on bytes on unchanged.
    EXPECT_EQ(graph.node(QStringLiteral("out"))->outputBytes, tryon->outputBytes);
    // Dressing the model, then placing it into the scene.
    EXPECT_EQ(tasks->tasks().size(), 2);

    // The gallery is written asynchronously, so this waits for both files.
    ASSERT_TRUE(QTest::qWaitFor([this] { return galleryNames().size() == 2; }, velantis::test::kWaitMs))
        << galleryNames().join(' ').toStdString();
    QStringList kinds;
    // "x_wf-tryon.png" becomes "wf-tryon.png", then "wf-tryon" after the 4-character extension is
    // cut.
    for (const QString& name : galleryNames())
        kinds.append(name.section(QLatin1Char('_'), 1).chopped(4));
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("wf-output"), QStringLiteral("wf-tryon")}));

    // 100 − 5 = 95: charged exactly once.
    EXPECT_EQ(session.fields(session.userDoc())->value(QStringLiteral("credits")).toLongLong(), 95);
    const QList<QVariantMap> history =
        session.collection(session.userDoc() + QStringLiteral("/transactions"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].value(QStringLiteral("type")), QStringLiteral("workflow_tryon"));
    EXPECT_EQ(history[0].value(QStringLiteral("amount")).toLongLong(), -5);
    EXPECT_EQ(history[0].value(QStringLiteral("description")), QStringLiteral("Workflow: AI Try-On"));
    // A successful run leaves no status text.
    EXPECT_EQ(engine.statusText(), QString());
}

// What the status line says when a node's service or the balance cannot be reached. The refused
// address holds "50300", which a reading of digits would take for a busy server.
TEST_F(WorkflowRunTest, AnUnreachableServiceOrBalanceIsToldAsAMissingConnection)
{
    // Binding then closing proves nothing listens on the port, so connecting there is refused; if
    // it is taken, the test is skipped.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 50300))
        GTEST_SKIP() << "port 50300 is taken here";
    probe.close();
    const QString dead = QStringLiteral("http://127.0.0.1:50300");
    const QString documents = QStringLiteral("/v1/projects/demo-velantis/databases/(default)/documents");
    // The exact status line expected in both cases.
    const QString noConnection = QStringLiteral("Lỗi tại AI Try-On: Mất kết nối mạng - kiểm tra internet");
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        // Whether a task may reach the task service before the failure; it is false when the
        // balance is unreadable.
        bool paidWorkStarts;
    };
    const Case cases[] = {
        {"the image task service refuses the connection",
         [&] {
             // Points the image task service at the closed port.
             EnvLoader::instance().parseEnv(QStringLiteral("ZARVO_BASE_URL=") + dead + QLatin1Char('\n'));
         },
         true},
        {"the balance cannot be read",
         [&] { FirestoreService::instance().setBaseUrlForTest(dead + documents); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared graph still holds the previous case's nodes.
        graph.clearAll();
        const auto add = [this](const char* type, const QString& nodeUid,
                                std::optional<QByteArray> bytes = {}) {
            auto node = std::make_shared<WfNode>(nodeUid, *WfBlueprint::byId(QString::fromLatin1(type)),
                                                 QPointF(0, 0));
            node->outputBytes = std::move(bytes);
            graph.addNode(node);
        };
        add("upload_clothing", QStringLiteral("clothing"), velantis::test::solidPng({90, 160}, Qt::red));
        add("select_model", QStringLiteral("model"));
        add("select_background", QStringLiteral("scene"));
        add("tryon", QStringLiteral("tryon"));
        for (const QString& source :
             {QStringLiteral("clothing"), QStringLiteral("model"), QStringLiteral("scene")})
            graph.addConnection({source, QStringLiteral("tryon")});
        // Breaks one dependency after the graph is built and before the run.
        c.breakIt();
        QStringList statuses;
        // Owns the connection, so it ends with this iteration and the lambda never outlives
        // statuses.
        QObject context;
        QObject::connect(&engine, &WfRunEngine::statusTextChanged, &context,
                         [&](const QString& text) { statuses.append(text); });
        const qsizetype tasksBefore = tasks->tasks().size();

        runTask(engine.runWorkflow(false));

        EXPECT_TRUE(statuses.contains(noConnection)) << statuses.join('\n').toStdString();
        EXPECT_TRUE(graph.node(QStringLiteral("tryon"))->error);
        // A failed run takes no credits.
        EXPECT_EQ(session.fields(session.userDoc())->value(QStringLiteral("credits")).toLongLong(), 100);
        if (!c.paidWorkStarts) {
            EXPECT_EQ(tasks->tasks().size(), tasksBefore) << "no paid work starts";
        }
        // Both URLs are restored, so each case breaks only its own dependency.
        EnvLoader::instance().parseEnv(QStringLiteral("ZARVO_BASE_URL=") + sandbox->origin() +
                                       QStringLiteral("/zarvo/api/v1/developer\n"));
        FirestoreService::instance().setBaseUrlForTest(session.documentsBaseUrl());
    }
}

} // namespace
} // namespace velantis::sandbox::test

// Node execution against recorded services: each type's inputs found upstream, its own failure texts,
// what is stored and kept in the libraries, and the one charge after the store.
#include <QSignalSpy>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "core/generation/api_service.h"
#include "core/workflow/wf_execution_error.h"
#include "core/workflow/wf_node_executor.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"
#include "fake_wf_services.h"
#include "support/debug_console.h"
#include "support/run_task.h"
#include "support/test_images.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using test::FakeWfServices;
using test::runTask;
using NodePtr = std::shared_ptr<WfNode>;

// Four solid pictures that differ in colour and size, so each input can be told apart by its bytes
// alone; kPrior is preset on a node to show that a failed run leaves its earlier result in place.
const QByteArray kClothing = test::solidPng({4, 6}, Qt::red);
const QByteArray kModel = test::solidPng({4, 6}, Qt::yellow);
const QByteArray kBackground = test::solidPng({6, 4}, Qt::darkGreen);
const QByteArray kPrior = test::solidPng({2, 2}, Qt::gray);

// Builds graphs in the process-wide WfState for one test.
struct GraphBuilder {
    // The process-wide graph the executor reads, so nodes added by one loop case stay in it unless
    // the test calls clearAll.
    WfState& graph;
    FakeWfServices& fake;
    // Numbers the nodes so each uid is "<type>#<n>" and unique within one builder, e.g. the first
    // add of "tryon" gives "tryon#1" and a following "select_model" gives "select_model#2".
    int count = 0;

    // Creates a node of a registered blueprint type at the origin, optionally with output bytes
    // already held, as if an earlier run had produced them, and adds it to the graph.
    NodePtr add(const char* type, QVariantMap config = {}, std::optional<QByteArray> bytes = std::nullopt)
    {
        // The type must be the id of a known blueprint, because the lookup result is used without
        // a check.
        const WfBlueprint& blueprint = *WfBlueprint::byId(QString::fromLatin1(type));
        auto node = std::make_shared<WfNode>(QStringLiteral("%1#%2").arg(QLatin1String(type)).arg(++count),
                                             blueprint, QPointF(0, 0), std::move(config));
        node->outputBytes = std::move(bytes);
        graph.addNode(node);
        return node;
    }

    // Connections are recorded in call order, and the upstream lookups follow that order (see the
    // depth-first test below).
    void wire(const NodePtr& from, const NodePtr& to) { graph.addConnection({from->uid, to->uid}); }

    // Adds a node and wires each parent to it in list order; a braced list is evaluated left to
    // right, so parents built inline are also numbered in that order.
    NodePtr below(const char* type, std::initializer_list<NodePtr> parents, QVariantMap config = {})
    {
        NodePtr node = add(type, std::move(config));
        for (const NodePtr& parent : parents)
            wire(parent, node);
        return node;
    }
};

// One caught failure: its text, and whether execution worded it itself or passed it on from a
// service.
struct Failure {
    QString message;
    // Worded by execution itself (shown unchanged), not passed on from a service.
    bool own = false;
};

class WfNodeExecutorTest : public ::testing::Test {
protected:
    // runTask drives the executor's task to its end on this thread and lets any exception out, so
    // the tests can read results or catch errors straight after.
    void execute(const NodePtr& node) { runTask(executor.executeNode(node, owner)); }

    // Turns a run into its failure, or nullopt when it succeeds; WfExecutionError is caught first
    // so the executor's own texts are marked own, and any other exception type is not caught here
    // and fails the test.
    std::optional<Failure> failureOf(const NodePtr& node)
    {
        try {
            execute(node);
        } catch (const WfExecutionError& error) {
            return Failure{error.message(), true};
        } catch (const AppException& error) {
            return Failure{error.message(), false};
        }
        return std::nullopt;
    }

    static QVariantMap preset(const QList<QVariantMap>& table, int index) { return table.at(index); }

    // The virtual clock is installed for the fixture's life, so time-based ids depend only on what
    // a test sets.
    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    // Members are built in declaration order, so graph and fake exist before executor and build,
    // which keep references to them.
    WfState& graph = WfState::instance();
    FakeWfServices fake;
    WfNodeExecutor executor{graph, fake};
    GraphBuilder build{graph, fake};
    // A copy of the signed-in uid taken at construction, so it stays the same when a case clears
    // fake.uid during the work.
    const QString owner = fake.uid;
    // Collects the debug lines written during a test so log texts can be checked.
    test::DebugConsole console;
};

// ---- Failures ------------------------------------------------------------------------------------

struct FailureCase {
    // The test name suffix, the graph builder that returns the node to run, and the exact text
    // expected.
    const char* label;
    std::function<NodePtr(GraphBuilder&)> graph;
    QString message;
};

// Lets gtest print a case by its label instead of dumping the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.label;
}

// Runs each FailureCase in the same fixture.
class WfNodeOwnFailure : public WfNodeExecutorTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WfNodeOwnFailure, EndsTheNodeWithItsTextKeepingWhatItHeldAndChargingNothing)
{
    // Try-on costs 5 and background removal 3 against a balance of 10, so price checks pass unless
    // a case lowers the balance.
    fake.prices = {{QStringLiteral("tryon"), 5}, {QStringLiteral("remove_bg"), 3}};
    fake.balance = 10;
    // The builder may also change the services (results, balance, lock, call hook) before
    // returning the node.
    const NodePtr node = GetParam().graph(build);
    // Upload nodes are left alone because giving them bytes would remove the very input whose
    // absence they test.
    if (!node->isUploadNode())
        node->outputBytes = kPrior;

    // The failure must come from the run itself; the services stay wired exactly as the case left
    // them.
    const std::optional<Failure> failure = failureOf(node);

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, GetParam().message);
    EXPECT_TRUE(failure->own);
    // A failed run keeps the node's previous result instead of clearing or overwriting it.
    if (!node->isUploadNode()) {
        EXPECT_EQ(node->outputBytes, kPrior);
    }
    // A failed node neither charges nor stores anything in the image or video library.
    for (const char* op : {"chargeNode", "saveImage", "saveVideo"})
        EXPECT_TRUE(fake.callsOf(QString::fromLatin1(op)).isEmpty()) << op;
}

// The full set a try-on needs: clothing uploaded with bytes and the default model and background
// choices; cases start from it to fail at a later step.
NodePtr fullTryon(GraphBuilder& g)
{
    return g.below("tryon", {g.add("upload_clothing", {}, kClothing), g.add("select_model"),
                             g.add("select_background")});
}

INSTANTIATE_TEST_SUITE_P(
    WfTexts, WfNodeOwnFailure,
    ::testing::Values(
        FailureCase{"UploadWithoutBytes", [](GraphBuilder& g) { return g.add("upload_clothing"); },
                    QStringLiteral("Chưa tải ảnh lên cho Ảnh Chính")},
        FailureCase{"BlankPrompt",
                    [](GraphBuilder& g) {
                        // A prompt of only spaces and a newline counts as empty, so the text is
                        // trimmed before the check.
                        return g.add("text_prompt", {{QStringLiteral("prompt"), QStringLiteral(" \n ")}});
                    },
                    QStringLiteral("Chưa nhập prompt")},
        FailureCase{"RemoveBgWithoutInput",
                    [](GraphBuilder& g) { return g.below("remove_bg", {g.add("upload_clothing")}); },
                    QStringLiteral("Không có ảnh đầu vào")},
        FailureCase{"RemoveBgWithoutResult",
                    [](GraphBuilder& g) {
                        // A service answer of nothing gives the node's own failure text instead of
                        // an empty result.
                        g.fake.results[QStringLiteral("removeBackground")] = std::nullopt;
                        return g.below("remove_bg", {g.add("upload_clothing", {}, kClothing)});
                    },
                    QStringLiteral("Xóa nền thất bại")},
        FailureCase{"ExtractWithoutResult",
                    [](GraphBuilder& g) {
                        // An empty byte array is treated like no answer at all.
                        g.fake.results[QStringLiteral("extractClothing")] = QByteArray();
                        return g.below("extract_clothing", {g.add("upload_clothing", {}, kClothing)});
                    },
                    QStringLiteral("Tách quần áo thất bại")},
        FailureCase{"AnalyzeWithoutInput", [](GraphBuilder& g) { return g.add("analyze_clothing"); },
                    QStringLiteral("Không có ảnh đầu vào")},
        FailureCase{
            "FaceSwapWithoutModel",
            [](GraphBuilder& g) { return g.below("face_swap", {g.add("upload_clothing", {}, kClothing)}); },
            QStringLiteral("Cần ảnh người mẫu để ghép mặt")},
        FailureCase{
            "FaceSwapModelWithoutBytes",
            [](GraphBuilder& g) {
                // A model upload that holds no bytes counts as no model, giving the same text as a
                // graph with no model node.
                return g.below("face_swap", {g.add("upload_model"), g.add("upload_clothing", {}, kClothing)});
            },
            QStringLiteral("Cần ảnh người mẫu để ghép mặt")},
        FailureCase{"FaceSwapWithoutResult",
                    [](GraphBuilder& g) {
                        // Face swap runs with only a model above it; its failure here comes from
                        // the empty answer, not from a missing target.
                        g.fake.results[QStringLiteral("applyCustomerFace")] = std::nullopt;
                        return g.below("face_swap", {g.add("upload_model", {}, kModel)});
                    },
                    QStringLiteral("Ghép mặt thất bại")},
        FailureCase{"TryonWithoutClothing",
                    [](GraphBuilder& g) {
                        // A try-on with model and background but nothing for clothing fails before
                        // any service call.
                        return g.below("tryon", {g.add("select_model"), g.add("select_background")});
                    },
                    QStringLiteral("Cần ảnh quần áo")},
        FailureCase{"TryonClothingWithoutBytes",
                    [](GraphBuilder& g) {
                        // A clothing upload with no bytes fails the same way as no clothing node.
                        return g.below("tryon", {g.add("upload_clothing"), g.add("select_model"),
                                                 g.add("select_background")});
                    },
                    QStringLiteral("Cần ảnh quần áo")},
        FailureCase{"TryonWithoutModel",
                    [](GraphBuilder& g) {
                        // Clothing and background are present, so the check that fails is the
                        // model one.
                        return g.below("tryon",
                                       {g.add("upload_clothing", {}, kClothing), g.add("select_background")});
                    },
                    QStringLiteral("Cần người mẫu")},
        FailureCase{"TryonModelUploadWithoutBytes",
                    [](GraphBuilder& g) {
                        // An uploaded model without bytes fails like a missing model.
                        return g.below("tryon", {g.add("upload_clothing", {}, kClothing),
                                                 g.add("upload_model"), g.add("select_background")});
                    },
                    QStringLiteral("Cần người mẫu")},
        FailureCase{
            "TryonWithoutBackground",
            [](GraphBuilder& g) {
                // Everything but a background; the background check comes after clothing and
                // model.
                return g.below("tryon", {g.add("upload_clothing", {}, kClothing), g.add("select_model")});
            },
            QStringLiteral("Cần nền")},
        FailureCase{"TryonBackgroundUploadWithoutBytes",
                    [](GraphBuilder& g) {
                        // An uploaded background without bytes fails like a missing one.
                        return g.below("tryon", {g.add("upload_clothing", {}, kClothing),
                                                 g.add("select_model"), g.add("upload_bg")});
                    },
                    QStringLiteral("Cần nền")},
        FailureCase{"TryonWithoutResult",
                    [](GraphBuilder& g) {
                        // All inputs are present, so only the empty try-on answer fails the node.
                        g.fake.results[QStringLiteral("generateTryonImage")] = QByteArray();
                        return fullTryon(g);
                    },
                    QStringLiteral("Try-on thất bại")},
        FailureCase{"GenImageBlankPrompt",
                    [](GraphBuilder& g) {
                        // gen_image reports its own text when its upstream prompt is blank, a
                        // different text from the prompt node's own check.
                        return g.below(
                            "gen_image",
                            {g.add("text_prompt", {{QStringLiteral("prompt"), QStringLiteral("  ")}})});
                    },
                    QStringLiteral("Cần prompt")},
        FailureCase{"GenImageWithoutResult",
                    [](GraphBuilder& g) {
                        // A prompt of "a" is enough to reach the service, whose answer of nothing
                        // causes the failure.
                        g.fake.results[QStringLiteral("generateImage")] = std::nullopt;
                        return g.below(
                            "gen_image",
                            {g.add("text_prompt", {{QStringLiteral("prompt"), QStringLiteral("a")}})});
                    },
                    QStringLiteral("Tạo ảnh thất bại")},
        FailureCase{"GenVideoWithNothing", [](GraphBuilder& g) { return g.add("gen_video"); },
                    QStringLiteral("Cần ảnh hoặc prompt")},
        FailureCase{"EnhanceWithoutResult",
                    [](GraphBuilder& g) {
                        // Enhance goes through the image-to-image service, so that answer decides
                        // its failure.
                        g.fake.results[QStringLiteral("imageToImage")] = std::nullopt;
                        return g.below("enhance", {g.add("upload_clothing", {}, kClothing)});
                    },
                    QStringLiteral("Upscale thất bại")},
        FailureCase{
            "MultiAngleWithoutModel",
            [](GraphBuilder& g) { return g.below("multi_angle", {g.add("upload_clothing", {}, kClothing)}); },
            QStringLiteral("Cần ảnh người mẫu (đầu vào)")},
        FailureCase{"MultiAngleWithoutClothing",
                    [](GraphBuilder& g) { return g.below("multi_angle", {g.add("select_model")}); },
                    QStringLiteral("Cần ảnh quần áo")},
        FailureCase{"MultiAngleWithoutResult",
                    [](GraphBuilder& g) {
                        // With both inputs present, only the empty grid answer fails.
                        g.fake.results[QStringLiteral("multiAngleGrid")] = std::nullopt;
                        return g.below("multi_angle",
                                       {g.add("select_model"), g.add("upload_clothing", {}, kClothing)});
                    },
                    QStringLiteral("Tạo ảnh nhiều góc thất bại")},
        FailureCase{"BalanceBelowThePrice",
                    [](GraphBuilder& g) {
                        // A balance of 4 is below the try-on price of 5, so the run stops before
                        // working; the text names both the price and the node's display name.
                        g.fake.balance = 4;
                        return fullTryon(g);
                    },
                    QStringLiteral("Không đủ xu! Cần 5 xu cho AI Try-On")},
        FailureCase{"LockedAccount",
                    [](GraphBuilder& g) {
                        // A locked account is refused before the work starts.
                        g.fake.locked = true;
                        return g.below("remove_bg", {g.add("upload_clothing", {}, kClothing)});
                    },
                    QStringLiteral("Tài khoản đã bị khóa")},
        FailureCase{"LockedDuringTheWork",
                    [](GraphBuilder& g) {
                        // The hook fires when the service is called, so the lock flips during the
                        // work; the node must still fail, which shows the lock is read again after
                        // the work.
                        g.fake.onCall = [&fake = g.fake](const QString& op) {
                            if (op == QStringLiteral("removeBackground"))
                                fake.locked = true;
                        };
                        return g.below("remove_bg", {g.add("upload_clothing", {}, kClothing)});
                    },
                    QStringLiteral("Tài khoản đã bị khóa")},
        FailureCase{"OwnerSignedOutDuringTheWork",
                    [](GraphBuilder& g) {
                        // Clearing the uid during the work stands for the owner signing out; the
                        // text is the one the run engine uses for that case.
                        g.fake.onCall = [&fake = g.fake](const QString& op) {
                            if (op == QStringLiteral("removeBackground"))
                                fake.uid.clear();
                        };
                        return g.below("remove_bg", {g.add("upload_clothing", {}, kClothing)});
                    },
                    WfRunEngine::ownerLeftText()}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.label); });

TEST_F(WfNodeExecutorTest, ServiceErrorsPassOnUnchangedWhileOwnTextsReachTheStatusAsTheyAre)
{
    // The first removeBackground call throws a service error whose text must come back unchanged
    // and not marked own.
    fake.failures[QStringLiteral("removeBackground")] = {
        std::make_exception_ptr(AppException(QStringLiteral("Zarvo error 500")))};
    const NodePtr removeBg = build.below("remove_bg", {build.add("upload_clothing", {}, kClothing)});
    // The asset that the default model choice loads is made missing, so the try-on fails while
    // loading it.
    fake.missingAssets = {QStringLiteral("models/mau1.jpg")};
    const NodePtr tryon = fullTryon(build);
    // A price of 500 against a balance of 0 makes enhance refuse before any work.
    fake.prices = {{QStringLiteral("enhance"), 500}};
    fake.balance = 0;
    const NodePtr enhance = build.below("enhance", {build.add("upload_clothing", {}, kClothing)});

    const std::optional<Failure> service = failureOf(removeBg);
    const std::optional<Failure> asset = failureOf(tryon);
    // The refusal is kept as a raw exception so the run engine's own text conversion can be
    // checked on it.
    std::exception_ptr refusal;
    try {
        execute(enhance);
    } catch (...) {
        refusal = std::current_exception();
    }

    ASSERT_TRUE(service && asset && refusal);
    EXPECT_EQ(service->message, QStringLiteral("Zarvo error 500"));
    EXPECT_FALSE(service->own);
    // An asset failure passes on the loader's text rather than a try-on text.
    EXPECT_EQ(asset->message, QStringLiteral("asset missing: models/mau1.jpg"));
    EXPECT_FALSE(asset->own);
    // The try-on service is never reached once an asset fails to load.
    EXPECT_TRUE(fake.callsOf(QStringLiteral("generateTryonImage")).isEmpty());
    // A price of 500 is not a busy server.
    EXPECT_EQ(WfRunEngine::failureText(refusal),
              QStringLiteral("Không đủ xu! Cần 500 xu cho Upscale / Enhance"));
}

// ---- Inputs ---------------------------------------------------------------------------------------

TEST_F(WfNodeExecutorTest, TryonSendsThePresetPicturesAndPromptsItIsWiredTo)
{
    // Model 1 and background 3 are chosen by index, so the call must carry those entries' pictures
    // and prompts.
    const NodePtr tryon =
        build.below("tryon", {build.add("upload_clothing", {}, kClothing),
                              build.add("select_model", {{QStringLiteral("modelIndex"), 1}}),
                              build.add("select_background", {{QStringLiteral("bgIndex"), 3}})});
    // Index 9 lies past the model table, and the uploaded background replaces any preset
    // background.
    const NodePtr ownBackground =
        build.below("tryon", {build.add("upload_clothing", {}, kClothing),
                              build.add("select_model", {{QStringLiteral("modelIndex"), 9}}),
                              build.add("upload_bg", {}, kBackground)});

    execute(tryon);
    execute(ownBackground);

    const auto calls = fake.callsOf(QStringLiteral("generateTryonImage"));
    ASSERT_EQ(calls.size(), 2);
    // Expectations read the same tables the executor uses, so they follow the table contents
    // rather than fixed file names.
    const QVariantMap model1 = ApiService::models().at(1);
    const QVariantMap background3 = ApiService::backgrounds().at(3);
    EXPECT_EQ(
        calls[0].args.value(QStringLiteral("background")).toByteArray(),
        FakeWfServices::assetBytes(QStringLiteral("backgrounds/") + background3.value("image").toString()));
    EXPECT_EQ(calls[0].args.value(QStringLiteral("composite")), background3.value("compositePrompt"));
    EXPECT_EQ(calls[0].args.value(QStringLiteral("clothing")).toByteArray(), kClothing);
    EXPECT_EQ(calls[0].args.value(QStringLiteral("model")).toByteArray(),
              FakeWfServices::assetBytes(QStringLiteral("models/") + model1.value("image").toString()));
    EXPECT_EQ(calls[0].args.value(QStringLiteral("description")), model1.value("prompt"));
    // An uploaded background has no composite prompt; an index past the table takes its last model.
    EXPECT_EQ(calls[1].args.value(QStringLiteral("background")).toByteArray(), kBackground);
    // No composite key at all is sent for an uploaded background, not an empty one.
    EXPECT_FALSE(calls[1].args.value(QStringLiteral("composite")).isValid());
    // The past-the-table index resolves to entry 2, the last model in the table.
    EXPECT_EQ(calls[1].args.value(QStringLiteral("model")).toByteArray(),
              FakeWfServices::assetBytes(QStringLiteral("models/") +
                                         ApiService::models().at(2).value("image").toString()));

    // The node keeps the try-on answer as its result.
    EXPECT_EQ(tryon->outputBytes, fake.image);
    const auto saves = fake.callsOf(QStringLiteral("saveImage"));
    // Both try-ons are stored in the image library, each under the kind "wf-tryon".
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[0].args.value(QStringLiteral("kind")), QStringLiteral("wf-tryon"));
    EXPECT_EQ(saves[0].args.value(QStringLiteral("bytes")).toByteArray(), fake.image);
}

TEST_F(WfNodeExecutorTest, GenImageJoinsItsPromptAndChoosesTheCallByItsReferences)
{
    // One prompt node feeds both image nodes; only the second also has a reference picture above
    // it.
    const NodePtr prompt =
        build.add("text_prompt", {{QStringLiteral("prompt"), QStringLiteral("a red dress")}});
    // With no reference, gen_image uses plain generation and adds its promptExtra on a new line
    // after the upstream prompt.
    const NodePtr textOnly =
        build.below("gen_image", {prompt}, {{QStringLiteral("promptExtra"), QStringLiteral("soft light")}});
    // A clothing upload above makes a reference, which switches the node to image-to-image and
    // passes its own aspect ratio and model.
    const NodePtr withUpload = build.below("gen_image", {prompt, build.add("upload_clothing", {}, kClothing)},
                                           {{QStringLiteral("aspectRatio"), QStringLiteral("3:4")},
                                            {QStringLiteral("model"), QStringLiteral("flux-dev")}});

    execute(textOnly);
    execute(withUpload);

    const auto generated = fake.callsOf(QStringLiteral("generateImage"));
    ASSERT_EQ(generated.size(), 1);
    // "a red dress" joined with "soft light" by a newline; the defaults below apply because this
    // node sets neither.
    EXPECT_EQ(generated[0].args.value(QStringLiteral("prompt")), QStringLiteral("a red dress\nsoft light"));
    EXPECT_EQ(generated[0].args.value(QStringLiteral("aspectRatio")), QStringLiteral("1:1"));
    EXPECT_EQ(generated[0].args.value(QStringLiteral("model")), QStringLiteral("nano-banana-pro"));
    const auto edited = fake.callsOf(QStringLiteral("imageToImage"));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].args.value(QStringLiteral("references")), QVariantList{kClothing});
    // The second node has no promptExtra, so the prompt is the upstream text alone with no
    // trailing newline.
    EXPECT_EQ(edited[0].args.value(QStringLiteral("prompt")), QStringLiteral("a red dress"));
    EXPECT_EQ(edited[0].args.value(QStringLiteral("aspectRatio")), QStringLiteral("3:4"));
    EXPECT_EQ(edited[0].args.value(QStringLiteral("model")), QStringLiteral("flux-dev"));
    // Both paths store their result under the same kind.
    EXPECT_EQ(fake.callsOf(QStringLiteral("saveImage")).size(), 2);
    EXPECT_EQ(fake.callsOf(QStringLiteral("saveImage"))[0].args.value(QStringLiteral("kind")),
              QStringLiteral("wf-gen-image"));
}

TEST_F(WfNodeExecutorTest, GenImageLooksThroughPromptChainsAndEndsAtACycleOfThem)
{
    // upload → A → B → gen_image, and B → A closes a cycle of prompt nodes.
    const NodePtr upload = build.add("upload_clothing", {}, kClothing);
    // a has the upload above it and b above gen_image; wiring b back to a closes the cycle.
    const NodePtr a =
        build.below("text_prompt", {upload}, {{QStringLiteral("prompt"), QStringLiteral("first")}});
    const NodePtr b = build.below("text_prompt", {a}, {{QStringLiteral("prompt"), QStringLiteral("second")}});
    build.wire(b, a);
    const NodePtr genImage = build.below("gen_image", {b});

    // The lookup must stop at the cycle instead of looping through a and b for ever.
    execute(genImage);

    const auto edited = fake.callsOf(QStringLiteral("imageToImage"));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].args.value(QStringLiteral("references")), QVariantList{kClothing});
    // The prompt comes from b, the nearest prompt node, while the reference is found by going on
    // through the chain to the upload.
    EXPECT_EQ(edited[0].args.value(QStringLiteral("prompt")), QStringLiteral("second"));
}

TEST_F(WfNodeExecutorTest, GenImageAddsPresetPicturesAndOneCompositePromptAndLogsAMissingAsset)
{
    // The same background is chosen twice, once by the number 1 and once by the string "1", so
    // both index forms must resolve to it.
    const QVariantMap background1 = ApiService::backgrounds().at(1);
    // The default model's asset is missing, which must be logged and skipped rather than failing
    // the node.
    fake.missingAssets = {QStringLiteral("models/mau1.jpg")};
    const NodePtr genImage = build.below(
        "gen_image",
        {build.add("text_prompt", {{QStringLiteral("prompt"), QStringLiteral("shoot")}}),
         build.add("select_background", {{QStringLiteral("bgIndex"), 1}}), build.add("select_model"),
         build.add("select_background", {{QStringLiteral("bgIndex"), QStringLiteral("1")}})});

    execute(genImage);

    const auto edited = fake.callsOf(QStringLiteral("imageToImage"));
    ASSERT_EQ(edited.size(), 1);
    // Each background choice adds its picture, giving two copies of the same scene as references.
    const QByteArray scene =
        FakeWfServices::assetBytes(QStringLiteral("backgrounds/") + background1.value("image").toString());
    EXPECT_EQ(edited[0].args.value(QStringLiteral("references")), (QVariantList{scene, scene}));
    // The composite prompt is appended once, after a newline, even though two background nodes are
    // wired.
    EXPECT_EQ(edited[0].args.value(QStringLiteral("prompt")),
              QStringLiteral("shoot\n") + background1.value("compositePrompt").toString());
    // The skipped model asset leaves this exact line in the debug output.
    EXPECT_TRUE(console.lines().contains(
        QStringLiteral("gen_image: load model asset failed: Exception: asset missing: models/mau1.jpg")));
}

TEST_F(WfNodeExecutorTest, GenVideoBuildsItsPromptFromTheGraphWhenItHasNone)
{
    const QVariantMap background2 = ApiService::backgrounds().at(2);
    const NodePtr upload = build.add("upload_clothing", {}, kClothing);
    // The analysis result is preset in config and the analysis node is not run; gen_video reads it
    // through the pose node above it.
    const NodePtr analysis =
        build.below("analyze_clothing", {upload},
                    {{QStringLiteral("result_en"), QStringLiteral("wearing a linen shirt")}});
    const NodePtr pose =
        build.below("auto_pose", {analysis}, {{QStringLiteral("pose_prompt"), QStringLiteral("twirls")}});
    // The video node has no prompt of its own, so it builds one from the scene, the clothing text
    // and the motions; "abc" cannot be read as a duration.
    const NodePtr video = build.below(
        "gen_video", {upload, pose, build.add("select_background", {{QStringLiteral("bgIndex"), 2}})},
        {{QStringLiteral("duration"), QStringLiteral("abc")}});
    // A fixed clock value makes the video id predictable: "wf_" followed by its milliseconds.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1'735'689'600'123, Qt::UTC));

    execute(video);

    const auto built = fake.callsOf(QStringLiteral("buildVideoPrompt"));
    ASSERT_EQ(built.size(), 1);
    // The scene is background 2's composite prompt, the clothing the analysis text, and the
    // motions a one-item list of the pose prompt.
    EXPECT_EQ(built[0].args.value(QStringLiteral("scene")), background2.value("compositePrompt"));
    EXPECT_EQ(built[0].args.value(QStringLiteral("clothing")), QStringLiteral("wearing a linen shirt"));
    EXPECT_EQ(built[0].args.value(QStringLiteral("motions")), QStringList{QStringLiteral("twirls")});
    const auto generated = fake.callsOf(QStringLiteral("generateVideo"));
    ASSERT_EQ(generated.size(), 1);
    // The unreadable duration falls back to 5; audio, quality and aspect take their defaults; the
    // built prompt is used; and the clothing upload serves as the start image.
    EXPECT_EQ(generated[0].args, (QVariantMap{{QStringLiteral("duration"), 5},
                                              {QStringLiteral("audio"), true},
                                              {QStringLiteral("prompt"), QStringLiteral("built prompt")},
                                              {QStringLiteral("startImage"), kClothing},
                                              {QStringLiteral("quality"), QStringLiteral("1080p")},
                                              {QStringLiteral("aspectRatio"), QStringLiteral("9:16")}}));
    // The source is logged as none with an empty prompt, so this line is written before the prompt
    // is built.
    EXPECT_TRUE(console.lines().contains(QStringLiteral("WF gen_video prompt source: none — prompt: ")));
    EXPECT_TRUE(console.lines().contains(
        QStringLiteral("WF gen_video: ratio=9:16, quality=1080p, dur=5s, audio=true")));

    EXPECT_EQ(video->outputBytes, fake.video);
    // The video file is stored before its details, as the last two calls.
    EXPECT_EQ(fake.ops().mid(fake.ops().size() - 2),
              (QStringList{QStringLiteral("saveVideo"), QStringLiteral("saveVideoMetadata")}));
    const auto saved = fake.callsOf(QStringLiteral("saveVideo"));
    EXPECT_EQ(saved[0].args.value(QStringLiteral("id")), QStringLiteral("wf_1735689600123"));
    EXPECT_EQ(saved[0].args.value(QStringLiteral("bytes")).toByteArray(), fake.video);
    // The details are fixed workflow labels, not anything read from the graph.
    EXPECT_EQ(fake.callsOf(QStringLiteral("saveVideoMetadata"))[0].args,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("wf_1735689600123")},
                           {QStringLiteral("metadata"),
                            QVariantMap{{QStringLiteral("clothing_vi"), QStringLiteral("Workflow Video")},
                                        {QStringLiteral("clothing_en"), QStringLiteral("Workflow Generated")},
                                        {QStringLiteral("background_name"), QStringLiteral("Workflow")},
                                        {QStringLiteral("model_name"), QStringLiteral("Workflow Builder")},
                                        {QStringLiteral("source"), QStringLiteral("workflow")}}}}));
}

TEST_F(WfNodeExecutorTest, GenVideoTakesItsOwnPromptBeforeTheUpstreamOneAndReadsItsSettings)
{
    // Each case gives the node's config, the upstream prompt text, then the expected prompt and
    // the source name in the log.
    struct Case {
        QVariantMap config;
        QString upstream;
        QString prompt;
        QString source;
    };
    // A blank videoPrompt falls to the trimmed "prompt"; a non-blank videoPrompt wins over
    // "prompt"; with neither, the trimmed upstream text is used.
    const Case cases[] = {
        {{{QStringLiteral("videoPrompt"), QStringLiteral("  ")},
          {QStringLiteral("prompt"), QStringLiteral(" own ")}},
         QStringLiteral("up"),
         QStringLiteral("own"),
         QStringLiteral("config")},
        {{{QStringLiteral("videoPrompt"), QStringLiteral(" vid ")},
          {QStringLiteral("prompt"), QStringLiteral("own")}},
         QStringLiteral("up"),
         QStringLiteral("vid"),
         QStringLiteral("config")},
        {{}, QStringLiteral(" up "), QStringLiteral("up"), QStringLiteral("upstream")},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty graph, call record and log so only its own calls and
        // lines are checked.
        graph.clearAll();
        fake.calls.clear();
        console.clear();
        QVariantMap config = c.config;
        // Duration arrives as the string "12" and must reach the service as the number 12.
        config[QStringLiteral("duration")] = QStringLiteral("12");
        config[QStringLiteral("aspectRatio")] = QStringLiteral("16:9");
        config[QStringLiteral("quality")] = QStringLiteral("720p");
        config[QStringLiteral("generateAudio")] = false;
        const NodePtr video = build.below(
            "gen_video", {build.add("text_prompt", {{QStringLiteral("prompt"), c.upstream}})}, config);

        execute(video);

        const auto generated = fake.callsOf(QStringLiteral("generateVideo"));
        ASSERT_EQ(generated.size(), 1);
        EXPECT_EQ(generated[0].args.value(QStringLiteral("prompt")), c.prompt);
        // Only a prompt node is above, so the start image is empty bytes.
        EXPECT_EQ(generated[0].args.value(QStringLiteral("startImage")).toByteArray(), QByteArray());
        EXPECT_EQ(generated[0].args.value(QStringLiteral("duration")), 12);
        // A prompt was found in every case, so no prompt is built.
        EXPECT_TRUE(fake.callsOf(QStringLiteral("buildVideoPrompt")).isEmpty());
        EXPECT_TRUE(console.lines().contains(QStringLiteral("WF gen_video prompt source: ") + c.source +
                                             QStringLiteral(" — prompt: ") + c.prompt));
        EXPECT_TRUE(console.lines().contains(
            QStringLiteral("WF gen_video: ratio=16:9, quality=720p, dur=12s, audio=false")));
    }
}

TEST_F(WfNodeExecutorTest, AnalysisAndPoseWriteTheirFindingsIntoTheirOwnNode)
{
    // The analysis is run before the pose node so the pose can read the category it wrote.
    const NodePtr upload = build.add("upload_clothing", {}, kClothing);
    const NodePtr analysis = build.below("analyze_clothing", {upload});
    const NodePtr pose =
        build.below("auto_pose", {analysis}, {{QStringLiteral("category"), QStringLiteral("office")}});
    // A pose node with no analysis above it, to show its fallback category.
    const NodePtr lonePose = build.add("auto_pose");

    execute(analysis);
    execute(pose);
    execute(lonePose);

    EXPECT_EQ(
        fake.callsOf(QStringLiteral("analyzeClothing"))[0].args.value(QStringLiteral("image")).toByteArray(),
        kClothing);
    // Analysis writes the English and Vietnamese texts and the category into its own config and
    // produces no output bytes.
    EXPECT_EQ(analysis->config, (QVariantMap{{QStringLiteral("result_en"), fake.analysis.en},
                                             {QStringLiteral("result_vi"), fake.analysis.vi},
                                             {QStringLiteral("result_category"), QStringLiteral("yoga")}}));
    EXPECT_FALSE(analysis->outputBytes.has_value());
    // The upstream category replaces the "office" set on the pose node, and the pose prompt is
    // added beside it.
    EXPECT_EQ(pose->config, (QVariantMap{{QStringLiteral("category"), QStringLiteral("yoga")},
                                         {QStringLiteral("pose_prompt"), fake.pose}}));
    // Without an analysis above, the category becomes "dress".
    EXPECT_EQ(lonePose->config.value(QStringLiteral("category")), QStringLiteral("dress"));
    // The log line shows the category and the pose prompt followed by "...".
    EXPECT_TRUE(console.lines().contains(QStringLiteral("auto_pose: category=yoga, prompt=") + fake.pose +
                                         QStringLiteral("...")));
}

TEST_F(WfNodeExecutorTest, ImageNodesTakeTheirInputsFromTheNodesAbove)
{
    const NodePtr clothing = build.add("upload_clothing", {}, kClothing);
    const NodePtr model = build.add("upload_model", {}, kModel);
    // The first parent is a clothing upload with no bytes, so the swap target must come from the
    // next parent that has bytes.
    const NodePtr swap = build.below("face_swap", {build.add("upload_clothing"), clothing, model});
    const NodePtr extract = build.below("extract_clothing", {model});
    // The extract node is never run; its preset bytes stand as its result and become the grid's
    // clothing.
    extract->outputBytes = kPrior;
    // Model index 2 loads models/mau3.jpg for the grid.
    const NodePtr grid =
        build.below("multi_angle", {build.add("select_model", {{QStringLiteral("modelIndex"), 2}}), extract});
    // The "single" angle mode uses the one-pose service with the chosen pose text instead of the
    // grid.
    const NodePtr single = build.below("multi_angle", {model, clothing},
                                       {{QStringLiteral("angleMode"), QStringLiteral("single")},
                                        {QStringLiteral("pose"), QStringLiteral("Hands on hips")}});
    // The scale "4x" is written into the fixed upscale prompt below.
    const NodePtr enhance =
        build.below("enhance", {clothing}, {{QStringLiteral("scale"), QStringLiteral("4x")}});

    for (const NodePtr& node : {swap, grid, single, enhance})
        execute(node);

    const auto swapCall = fake.callsOf(QStringLiteral("applyCustomerFace"));
    ASSERT_EQ(swapCall.size(), 1);
    // The target is the clothing bytes, skipping the empty upload, and the face is the uploaded
    // model.
    EXPECT_EQ(swapCall[0].args.value(QStringLiteral("target")).toByteArray(), kClothing);
    EXPECT_EQ(swapCall[0].args.value(QStringLiteral("face")).toByteArray(), kModel);
    const auto gridCall = fake.callsOf(QStringLiteral("multiAngleGrid"));
    ASSERT_EQ(gridCall.size(), 1);
    EXPECT_EQ(gridCall[0].args.value(QStringLiteral("clothing")).toByteArray(), kPrior);
    EXPECT_EQ(gridCall[0].args.value(QStringLiteral("model")).toByteArray(),
              FakeWfServices::assetBytes(QStringLiteral("models/mau3.jpg")));
    const auto poseCall = fake.callsOf(QStringLiteral("multiAnglePose"));
    ASSERT_EQ(poseCall.size(), 1);
    EXPECT_EQ(poseCall[0].args.value(QStringLiteral("clothing")).toByteArray(), kClothing);
    EXPECT_EQ(poseCall[0].args.value(QStringLiteral("model")).toByteArray(), kModel);
    EXPECT_EQ(poseCall[0].args.value(QStringLiteral("pose")), QStringLiteral("Hands on hips"));
    const auto enhanceCall = fake.callsOf(QStringLiteral("imageToImage"));
    ASSERT_EQ(enhanceCall.size(), 1);
    EXPECT_EQ(enhanceCall[0].args.value(QStringLiteral("references")), QVariantList{kClothing});
    EXPECT_EQ(
        enhanceCall[0].args.value(QStringLiteral("prompt")),
        QStringLiteral("Upscale to 4x resolution with true detail reconstruction. Enhance sharpness, texture "
                       "detail, and color accuracy. Photorealistic, no artifacts."));
    EXPECT_EQ(enhanceCall[0].args.value(QStringLiteral("aspectRatio")), QStringLiteral("1:1"));
    // Enhance sends a 1:1 aspect ratio and no model key.
    EXPECT_FALSE(enhanceCall[0].args.value(QStringLiteral("model")).isValid());
    // Every one of the four nodes keeps the service answer as its result.
    for (const NodePtr& node : {swap, grid, single, enhance})
        EXPECT_EQ(node->outputBytes, fake.image) << node->uid.toStdString();
    const auto saves = fake.callsOf(QStringLiteral("saveImage"));
    // The first of the two saves is the grid's, so the face swap, run first, stores nothing in a
    // library.
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[0].args.value(QStringLiteral("kind")), QStringLiteral("wf-multi-angle"));
}

TEST_F(WfNodeExecutorTest, UpstreamLookupsGoDepthFirstInWiringOrderAndEndAtCycles)
{
    // target ← p1 ← q (select_model), target ← p2 (select_model): depth first finds q before p2.
    const NodePtr q = build.add("select_model");
    // Two routes lead to select_model nodes: q is found through p1, and p2 is a direct parent.
    const NodePtr p1 = build.below("note", {q});
    const NodePtr p2 = build.add("select_model");
    const NodePtr target = build.add("tryon");
    // A connection from a uid that has no node is wired first; lookups must skip it.
    graph.addConnection({QStringLiteral("ghost"), target->uid});
    build.wire(p1, target);
    build.wire(p2, target);
    // A cycle above: p1 ← r ← p1.
    const NodePtr r = build.below("note", {p1});
    // r and p1 point at each other, so a walk above p1 must notice nodes already seen.
    build.wire(r, p1);

    // p1 is wired before p2, and the walk goes deep through p1 first, so it returns q rather than
    // p2.
    EXPECT_EQ(executor.getUpstreamByType(*target, QStringLiteral("select_model")), q);
    EXPECT_EQ(executor.getUpstreamByType(*target, QStringLiteral("upload_bg")), nullptr);
    // No direct parent holds bytes yet, so there is no image.
    EXPECT_FALSE(executor.getUpstreamImage(*target).has_value());

    p2->outputBytes = kModel;
    q->outputBytes = kClothing;
    // Only direct parents: q's bytes are not p1's.
    EXPECT_EQ(executor.getUpstreamImage(*target), kModel);
    p1->outputBytes = kBackground;
    // Once p1 holds bytes it wins over p2 because it was wired first.
    EXPECT_EQ(executor.getUpstreamImage(*target), kBackground);
}

// ---- Storing and the libraries ----------------------------------------------------------------------

struct LibraryCase {
    // Case label, the output node type, what its parent holds, the saves expected and the save
    // outcome.
    const char* label;
    const char* type;
    // What the parent holds: 'i' an image, 'v' a video, '-' nothing.
    char parent;
    // The save expected, or "" for none.
    const char* save;
    // What the node then says of its library save.
    WfNode::LibrarySave outcome;
};

void PrintTo(const LibraryCase& c, std::ostream* out)
{
    *out << c.label;
}

class WfNodeLibrary : public WfNodeExecutorTest, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(WfNodeLibrary, GetsOnlyBytesOfItsKindWhileTheNodeStillSucceeds)
{
    // The parent is a remove_bg node that is never run; it only holds the chosen bytes.
    const LibraryCase& c = GetParam();
    const QByteArray image = test::solidPng({5, 5}, Qt::blue);
    const QByteArray video = FakeWfServices::videoBytes("parent");
    // 'i' gives a picture, 'v' video bytes and '-' nothing.
    const std::optional<QByteArray> held = c.parent == 'i'   ? std::optional(image)
                                           : c.parent == 'v' ? std::optional(video)
                                                             : std::nullopt;
    const NodePtr output = build.below(c.type, {build.add("remove_bg", {}, held)});

    execute(output);

    // An output node takes its parent's bytes as its own result, even when they are of the wrong
    // kind.
    EXPECT_EQ(output->outputBytes, held);
    QStringList saves;
    // Only calls whose names start with "save" are compared, in the order they were made.
    for (const QString& op : fake.ops()) {
        if (op.startsWith(QStringLiteral("save")))
            saves.append(op);
    }
    const QString expected = QString::fromLatin1(c.save);
    // "" means no saves; "saveVideo,saveVideoMetadata" means those two calls in that order.
    EXPECT_EQ(saves, expected.isEmpty() ? QStringList() : expected.split(QLatin1Char(',')));
    EXPECT_EQ(output->librarySave, c.outcome);
    if (expected == QStringLiteral("saveImage")) {
        EXPECT_EQ(fake.callsOf(expected)[0].args.value(QStringLiteral("kind")), QStringLiteral("wf-output"));
    }
    // A stored video's id is "wf_out_" followed by the clock's milliseconds, and its details carry
    // a fixed output label.
    if (expected.startsWith(QStringLiteral("saveVideo"))) {
        EXPECT_EQ(fake.callsOf(QStringLiteral("saveVideo"))[0].args.value(QStringLiteral("id")),
                  QStringLiteral("wf_out_%1").arg(clock.nowMs()));
        EXPECT_EQ(fake.callsOf(QStringLiteral("saveVideoMetadata"))[0]
                      .args.value(QStringLiteral("metadata"))
                      .toMap()
                      .value(QStringLiteral("clothing_vi")),
                  QStringLiteral("Workflow Output"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    WfKinds, WfNodeLibrary,
    ::testing::Values(
        LibraryCase{"ImageOutputOfAnImage", "output_image", 'i', "saveImage", WfNode::LibrarySave::saved},
        LibraryCase{"ImageOutputOfAVideo", "output_image", 'v', "", WfNode::LibrarySave::failed},
        LibraryCase{"VideoOutputOfAVideo", "output_video", 'v', "saveVideo,saveVideoMetadata",
                    WfNode::LibrarySave::saved},
        LibraryCase{"VideoOutputOfAnImage", "output_video", 'i', "", WfNode::LibrarySave::failed},
        LibraryCase{"ImageOutputOfNothing", "output_image", '-', "", WfNode::LibrarySave::none},
        LibraryCase{"VideoOutputOfNothing", "output_video", '-', "", WfNode::LibrarySave::none}),
    [](const ::testing::TestParamInfo<LibraryCase>& param) { return std::string(param.param.label); });

TEST_F(WfNodeExecutorTest, GeneratedResultsOfTheWrongKindStayOutOfTheLibraries)
{
    // Each service answers with the other kind of bytes: a picture for the video node and video
    // bytes for the try-on.
    fake.results[QStringLiteral("generateVideo")] = test::solidPng({3, 3}, Qt::cyan);
    fake.results[QStringLiteral("generateTryonImage")] = FakeWfServices::videoBytes();
    const NodePtr video = build.below("gen_video", {build.add("upload_clothing", {}, kClothing)});
    const NodePtr tryon = fullTryon(build);

    execute(video);
    execute(tryon);

    // The nodes still succeed and keep the answers as their results.
    EXPECT_TRUE(video->outputBytes.has_value());
    EXPECT_TRUE(tryon->outputBytes.has_value());
    // Bytes of the wrong kind never reach either library.
    for (const char* op : {"saveImage", "saveVideo", "saveVideoMetadata"})
        EXPECT_TRUE(fake.callsOf(QString::fromLatin1(op)).isEmpty()) << op;
}

TEST_F(WfNodeExecutorTest, TwoVideosOfOneMillisecondGetTwoIds)
{
    // One source holds video bytes for two output nodes.
    const NodePtr source = build.add("remove_bg", {}, FakeWfServices::videoBytes());
    const NodePtr first = build.below("output_video", {source});
    const NodePtr second = build.below("output_video", {source});

    execute(first);
    execute(second);

    const auto saves = fake.callsOf(QStringLiteral("saveVideo"));
    ASSERT_EQ(saves.size(), 2);
    // The clock does not move between the two runs, so the second id is one millisecond later than
    // the first to keep them apart.
    EXPECT_EQ(saves[0].args.value(QStringLiteral("id")), QStringLiteral("wf_out_%1").arg(clock.nowMs()));
    EXPECT_EQ(saves[1].args.value(QStringLiteral("id")), QStringLiteral("wf_out_%1").arg(clock.nowMs() + 1));
}

// The node keeps what became of its save: pending while the library works, then saved or failed.
TEST_F(WfNodeExecutorTest, TheNodeKeepsTheOutcomeOfItsLibrarySave)
{
    // Case label, the save call made to throw ("" for none), whether the source is a video, and
    // the outcome expected.
    struct Case {
        const char* label;
        const char* failingOp;
        bool video;
        WfNode::LibrarySave outcome;
    };
    for (const Case& c :
         {Case{"picture saved", "", false, WfNode::LibrarySave::saved},
          Case{"picture refused", "saveImage", false, WfNode::LibrarySave::failed},
          Case{"video saved", "", true, WfNode::LibrarySave::saved},
          Case{"video refused", "saveVideo", true, WfNode::LibrarySave::failed},
          Case{"video details refused", "saveVideoMetadata", true, WfNode::LibrarySave::failed}}) {
        SCOPED_TRACE(c.label);
        // Failures are reset for each case; the graph is not cleared, so earlier nodes stay but
        // are not run.
        fake.failures.clear();
        if (*c.failingOp)
            fake.failures[QString::fromLatin1(c.failingOp)] = {
                std::make_exception_ptr(AppException(QStringLiteral("disk full")))};
        const NodePtr source = build.add("remove_bg", {}, c.video ? FakeWfServices::videoBytes() : kClothing);
        const NodePtr output = build.below(c.video ? "output_video" : "output_image", {source});
        std::optional<WfNode::LibrarySave> duringSave;
        int changes = 0;
        // The connection lives only as long as this object, which is destroyed at the end of each
        // loop pass, so counts do not add up across cases.
        QObject context;
        QObject::connect(&graph, &WfState::changed, &context, [&changes] { ++changes; });
        // The state is read at the first save call, while the library is still working.
        fake.onCall = [&](const QString& op) {
            if (op.startsWith(QStringLiteral("save")) && !duringSave)
                duringSave = output->librarySave;
        };

        execute(output);

        // The node is marked pending before any save runs.
        EXPECT_EQ(duringSave, WfNode::LibrarySave::pending);
        // A throw from either the video file or its details makes the outcome failed.
        EXPECT_EQ(output->librarySave, c.outcome);
        // The graph announces two changes: one for the result and one for the save's outcome.
        EXPECT_EQ(changes, 2) << "the result, then the save's outcome";
    }
}

// A node taken off the canvas while it works is kept as one on it: its result is stored in it and
// saved to its type's library before the charge, whatever the charge answers, and a charge that may
// have been taken is told on its own with where the result went.
TEST_F(WfNodeExecutorTest, ANodeRemovedDuringItsWorkIsSavedToItsLibraryBeforeItsChargeAndTold)
{
    // Case label, the graph builder, the service call during which the node is removed, the charge
    // answer, a save to make throw, the expected save, its kind, and the message.
    struct Case {
        const char* label;
        std::function<NodePtr(GraphBuilder&)> graph;
        const char* work;
        ChargeOutcome charge;
        const char* failingSave;
        // The library save expected ("saveImage" with its kind, or "saveVideo"), or "" for none.
        const char* save;
        const char* kind;
        // What the user is told, or "" when nothing is.
        QString told;
    };
    // A gen_image node with only its own prompt and no nodes above.
    const auto image = [](GraphBuilder& g) {
        return g.add("gen_image", {{QStringLiteral("promptExtra"), QStringLiteral("Áo đỏ")}});
    };
    // A gen_video node with its own prompt, so no prompt building is needed.
    const auto video = [](GraphBuilder& g) {
        return g.add("gen_video", {{QStringLiteral("videoPrompt"), QStringLiteral("Đi dạo trên phố")}});
    };
    // Paid and unconfirmed charges are told with where the result went; a refused charge is not
    // told; a failed gallery save and a type without a library each have their own ending.
    const Case cases[] = {
        {"try-on", fullTryon, "generateTryonImage", ChargeOutcome::Paid, "", "saveImage", "wf-tryon",
         QStringLiteral("Đã trừ 5 xu cho AI Try-On (đã chạy trước khi bị xóa). Ảnh đã lưu vào Ảnh Xử Lý.")},
        {"image, the charge not confirmed", image, "generateImage", ChargeOutcome::NotConfirmed, "",
         "saveImage", "wf-gen-image",
         QStringLiteral("Chưa xác nhận được khoản trừ xu cho Tạo Ảnh AI do mất kết nối. Số dư sẽ được cập "
                        "nhật khi có mạng. Ảnh đã lưu vào Ảnh Xử Lý.")},
        {"multi-angle, the charge refused",
         [](GraphBuilder& g) {
             return g.below("multi_angle",
                            {g.add("upload_model", {}, kModel), g.add("upload_clothing", {}, kClothing)});
         },
         "multiAngleGrid", ChargeOutcome::Refused, "", "saveImage", "wf-multi-angle", QString()},
        {"video", video, "generateVideo", ChargeOutcome::Paid, "", "saveVideo", "",
         QStringLiteral("Đã trừ 5 xu cho Tạo Video AI (đã chạy trước khi bị xóa). Video đã lưu vào Video Đã "
                        "Tạo.")},
        {"the gallery refuses", image, "generateImage", ChargeOutcome::Paid, "saveImage", "saveImage",
         "wf-gen-image",
         QStringLiteral("Đã trừ 5 xu cho Tạo Ảnh AI (đã chạy trước khi bị xóa). Không lưu được ảnh vào Ảnh "
                        "Xử Lý.")},
        {"a type without a library",
         [](GraphBuilder& g) { return g.below("remove_bg", {g.add("upload_clothing", {}, kClothing)}); },
         "removeBackground", ChargeOutcome::Paid, "", "", "",
         QStringLiteral("Đã trừ 5 xu cho Xóa Nền AI (đã chạy trước khi bị xóa). Kết quả không được lưu.")},
    };
    // Each case starts from an empty graph, call record and failure set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        graph.clearAll();
        fake.calls.clear();
        fake.failures.clear();
        if (*c.failingSave)
            fake.failures[QString::fromLatin1(c.failingSave)] = {
                std::make_exception_ptr(AppException(QStringLiteral("disk full")))};
        // The answer the charge call will give.
        fake.chargeAnswer = c.charge;
        const NodePtr node = c.graph(build);
        // The price is set by the node's own type after it is built, so every case costs 5.
        fake.prices = {{node->blueprint.id, 5}};
        // The hook removes the node from the graph while its service call runs.
        fake.onCall = [this, &c, uid = node->uid](const QString& op) {
            if (op == QString::fromLatin1(c.work))
                graph.removeNode(uid);
        };
        // Records each charge message the executor emits about a stopped step.
        QSignalSpy told(&executor, &WfNodeExecutor::stoppedStepCharged);

        // Removal during the work is not a failure.
        EXPECT_FALSE(failureOf(node).has_value());

        EXPECT_FALSE(graph.hasNode(node->uid));
        // The result is kept in the node object after the graph has dropped it.
        ASSERT_TRUE(node->outputBytes.has_value()) << "stored in the node, though it is gone";
        const QStringList ops = fake.ops();
        const QString save = QString::fromLatin1(c.save);
        if (save.isEmpty()) {
            EXPECT_TRUE(fake.callsOf(QStringLiteral("saveImage")).isEmpty());
            EXPECT_TRUE(fake.callsOf(QStringLiteral("saveVideo")).isEmpty());
        } else {
            ASSERT_EQ(fake.callsOf(save).size(), 1);
            // The library save comes before the charge in the call order.
            EXPECT_LT(ops.indexOf(save), ops.indexOf(QStringLiteral("chargeNode"))) << "saved first";
            EXPECT_EQ(fake.callsOf(save)[0].args.value(QStringLiteral("bytes")), *node->outputBytes);
            if (*c.kind) {
                EXPECT_EQ(fake.callsOf(save)[0].args.value(QStringLiteral("kind")),
                          QString::fromLatin1(c.kind));
            }
        }
        // The charge is made once whether the node is still on the canvas or not.
        EXPECT_EQ(fake.callsOf(QStringLiteral("chargeNode")).size(), 1);
        // One message for paid or unconfirmed charges, none when the charge is refused.
        ASSERT_EQ(told.count(), c.told.isEmpty() ? 0 : 1);
        if (!c.told.isEmpty()) {
            const auto charge = told.at(0).at(0).value<WfStepCharge>();
            EXPECT_EQ(charge.cause, WfStepCharge::Cause::nodeRemoved);
            // The message carries the owner uid and the removal cause, and its text names the
            // price, the node's display name and the library outcome.
            EXPECT_EQ(charge.uid, owner);
            EXPECT_EQ(charge.text(), c.told);
        }
    }
}

// ---- The charge -------------------------------------------------------------------------------------

TEST_F(WfNodeExecutorTest, APaidNodeIsChargedOnceAfterItsResultIsStoredWhateverTheChargeAnswers)
{
    // Case label, the charge answer, and whether the charge call throws.
    struct Case {
        const char* label;
        ChargeOutcome answer;
        bool throws;
    };
    for (const Case& c :
         {Case{"charged", ChargeOutcome::Paid, false}, Case{"refused", ChargeOutcome::Refused, false},
          Case{"broken", ChargeOutcome::Paid, true}}) {
        SCOPED_TRACE(c.label);
        graph.clearAll();
        fake.calls.clear();
        fake.prices = {{QStringLiteral("tryon"), 5}};
        // A balance of 5 equals the price of 5 and is enough; 4 failed above.
        fake.balance = 5;
        fake.chargeAnswer = c.answer;
        fake.chargeThrows = c.throws;
        const NodePtr tryon = fullTryon(build);
        bool storedAtCharge = false;
        // Records at the moment of the charge whether the node already holds its result.
        fake.onCall = [&](const QString& op) {
            if (op == QStringLiteral("chargeNode"))
                storedAtCharge = tryon->outputBytes == fake.image;
        };

        // A refused or throwing charge does not fail the node.
        EXPECT_FALSE(failureOf(tryon).has_value());

        EXPECT_TRUE(storedAtCharge);
        EXPECT_EQ(tryon->outputBytes, fake.image);
        const QStringList ops = fake.ops();
        // The balance is read first, before any input or work.
        EXPECT_EQ(ops.first(), QStringLiteral("credits"));
        // After the work: lock check, then storing, then the one charge.
        EXPECT_EQ(ops.mid(ops.indexOf(QStringLiteral("generateTryonImage"))),
                  (QStringList{QStringLiteral("generateTryonImage"), QStringLiteral("isLocked"),
                               QStringLiteral("saveImage"), QStringLiteral("chargeNode")}));
        // The charge carries the node type, its display name and the owner uid.
        EXPECT_EQ(fake.callsOf(QStringLiteral("chargeNode"))[0].args,
                  (QVariantMap{{QStringLiteral("type"), QStringLiteral("tryon")},
                               {QStringLiteral("name"), QStringLiteral("AI Try-On")},
                               {QStringLiteral("uid"), owner}}));
    }
}

TEST_F(WfNodeExecutorTest, AFreeNodeNeitherReadsTheBalanceNorTheLockNorCharges)
{
    // Lock and empty balance would stop a paid node; this free node must not look at them.
    fake.locked = true;
    fake.balance = 0;
    const NodePtr output = build.below("output_image", {build.add("upload_clothing", {}, kClothing)});

    execute(output);

    // The only call is the image save; the balance, the lock and the charge are not touched.
    EXPECT_EQ(fake.ops(), QStringList{QStringLiteral("saveImage")});
    // The output node passes the uploaded bytes through as its result.
    EXPECT_EQ(output->outputBytes, kClothing);
}

} // namespace
} // namespace velantis

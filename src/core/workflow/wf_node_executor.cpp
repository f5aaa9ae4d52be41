/*
 * Runs a single workflow node for the run engine, which gets executeNode as its runner and, as its
 * paid-node test, a check for a positive cost. For a paid type, executeNode checks balance and
 * lock, asks the engine to begin, and lets work() dispatch on the type to service calls. It then
 * checks lock and owner again, has store() write the result onto the node and start a gallery or
 * video-library save, and only after that charges. When the run was stopped or the node has left
 * the canvas, the charge is reported through stoppedStepCharged. Upstream inputs come from walking
 * parents in the graph's index.
 */
#include "core/workflow/wf_node_executor.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <utility>

#include "core/generation/generation_support.h"
#include "core/workflow/wf_execution_error.h"
#include "core/workflow/wf_node_config.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_services.h"
#include "core/workflow/wf_state.h"
#include "platform/app_exception.h"
#include "platform/clock.h"

namespace velantis {

namespace {

// Type ids compared with blueprint.id, both when dispatching and when searching upstream.
const QString kUploadClothing = QStringLiteral("upload_clothing");
const QString kUploadModel = QStringLiteral("upload_model");
const QString kUploadBg = QStringLiteral("upload_bg");
const QString kTextPrompt = QStringLiteral("text_prompt");
const QString kSelectModel = QStringLiteral("select_model");
const QString kSelectBackground = QStringLiteral("select_background");
const QString kAnalyzeClothing = QStringLiteral("analyze_clothing");
const QString kExtractClothing = QStringLiteral("extract_clothing");
const QString kAutoPose = QStringLiteral("auto_pose");
// Parts of the prompt genVideo builds when neither the node nor an upstream text prompt gives one.
const QString kDefaultScene = QStringLiteral("in a professional studio setting");
const QString kDefaultMotion =
    QStringLiteral("walking gracefully, turning to show the outfit from different angles");
constexpr qsizetype kLoggedPromptChars = 80;

// Ends the node's work with the message carried in a WfExecutionError.
[[noreturn]] void fail(const QString& message)
{
    throw WfExecutionError(message);
}

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

// Unlike WfNodeConfig::valueOf there is no table fallback here: an absent or null key gives the
// passed fallback, which is empty by default.
QString textOf(const WfNode& node, const QString& key, const QString& fallback = {})
{
    const auto found = node.config.constFind(key);
    return found == node.config.cend() || found->isNull() ? fallback : found->toString();
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool holdsBytes(const WfState::NodePtr& node)
{
    return node && node->outputBytes.has_value();
}

// Turns zero bytes into no result, so the callers' single `!outcome.bytes` check fails the node
// both for nullopt and for an empty array.
std::optional<QByteArray> nonEmpty(std::optional<QByteArray> bytes)
{
    if (bytes && bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

// An ISO base media file (MP4, MOV): the first box is the file-type box.
bool isVideo(const QByteArray& bytes)
{
    // Example: a 4-byte box size followed by "ftyp" at offset 4 counts as video. Fewer than 12
    // bytes never does.
    return bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp";
}

bool isImage(const QByteArray& bytes)
{
    // Video is ruled out first. QImageReader then guesses the format from the content through an
    // in-memory buffer, and a non-empty format name means Qt has a reader for it.
    if (bytes.isEmpty() || isVideo(bytes))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

using NodePtr = std::shared_ptr<WfNode>;

// Records how the save of the node's result ended, unless a newer result has taken its place, and
// tells the graph's views.
void settle(const NodePtr& node, const QByteArray& bytes, bool saved, const QPointer<WfState>& graph)
{
    // The node shares the saved array until a newer result replaces it.
    const bool same = node->outputBytes && node->outputBytes->constData() == bytes.constData();
    // The comparison is on shared data pointers, so a later store() of equal content in another
    // array still counts as replaced. A save that ends after that leaves the newer state alone.
    if (node->librarySave != WfNode::LibrarySave::pending || !same)
        return;
    node->librarySave = saved ? WfNode::LibrarySave::saved : WfNode::LibrarySave::failed;
    // Held through a QPointer, so a destroyed graph is skipped rather than notified.
    if (graph)
        graph->notifyNodeChanged();
}

// All arguments are taken by value so they live in the coroutine frame across the await. Any
// exception is logged and becomes false, and settle records the outcome on the node either way.
QCoro::Task<bool> saveToGallery(QPointer<WfServices> services, NodePtr node, QPointer<WfState> graph,
                                QByteArray bytes, QString kind)
{
    bool saved = false;
    try {
        co_await services->saveImage(bytes, kind);
        saved = true;
    } catch (...) {
        printLine(QStringLiteral("Workflow: gallery save failed (") + kind + QStringLiteral("): ") +
                  describeFailure(std::current_exception()));
    }
    settle(node, bytes, saved, graph);
    co_return saved;
}

QCoro::Task<bool> saveToVideoLibrary(QPointer<WfServices> services, NodePtr node, QPointer<WfState> graph,
                                     QByteArray bytes, QString videoId, QVariantMap metadata)
{
    bool saved = false;
    try {
        co_await services->saveVideo(bytes, videoId);
        // services can be destroyed during the first await. In that case the metadata call is
        // skipped and saved stays false, so true means both calls returned.
        if (services) {
            co_await services->saveVideoMetadata(videoId, std::move(metadata));
            saved = true;
        }
    } catch (...) {
        printLine(QStringLiteral("Workflow: video save failed (") + videoId + QStringLiteral("): ") +
                  describeFailure(std::current_exception()));
    }
    settle(node, bytes, saved, graph);
    co_return saved;
}

// An already finished task that stands for a save never started, so awaiting Keeping::saved yields
// false at once.
QCoro::Task<bool> alreadyEnded(bool saved)
{
    co_return saved;
}

// Metadata stored with a workflow video. Only the two clothing fields vary between callers.
QVariantMap videoMetadata(const QString& clothingVi, const QString& clothingEn)
{
    return {{QStringLiteral("clothing_vi"), clothingVi},
            {QStringLiteral("clothing_en"), clothingEn},
            {QStringLiteral("background_name"), QStringLiteral("Workflow")},
            {QStringLiteral("model_name"), QStringLiteral("Workflow Builder")},
            {QStringLiteral("source"), QStringLiteral("workflow")}};
}

} // namespace

// Where store() keeps a node's result beside the node, and the save under way.
struct WfNodeExecutor::Keeping {
    // Which library store() aimed the result at. It is set even when the bytes were of the wrong
    // kind and no save started.
    WfStepCharge::Library library = WfStepCharge::Library::none;
    // Ends with whether the library holds the result. Left to run on its own unless a step is told apart.
    QCoro::Task<bool> saved;
};

// What a node's work leaves behind, stored only once the whole work has succeeded.
struct WfNodeExecutor::Outcome {
    std::optional<QByteArray> bytes;
    QVariantMap config;
    // Gallery kind of an image result, or "".
    QString galleryKind;
    // Video id prefix of a video result, or "".
    QString videoPrefix;
    QVariantMap videoMetadata;
};

// Images and prompt text gathered by genImage through collectImages.
struct WfNodeExecutor::References {
    QList<QByteArray> images;
    QString prompt;
};

WfNodeExecutor::WfNodeExecutor(WfState& graph, WfServices& services) : graph_(graph), services_(services)
{
}

void WfNodeExecutor::install(WfRunEngine& engine)
{
    engine_ = &engine;
    engine.setExecutor(
        [this, &engine](NodePtr node) { return executeNode(std::move(node), engine.runOwner()); },
        [this](const WfNode& node) { return services_.nodeCost(node.blueprint.id) > 0; });
    connect(this, &WfNodeExecutor::stoppedStepCharged, &engine, &WfRunEngine::keepStepCharge,
            Qt::UniqueConnection);
    engine.setSignedInUser(services_.signedInUid());
    // Installed again (the default one, after a reset), it follows the sign-in state once.
    QObject::disconnect(followsSignIn_);
    WfServices* services = &services_;
    followsSignIn_ =
        QObject::connect(services, &WfServices::signedInUserChanged, &engine,
                         [services, &engine] { engine.setSignedInUser(services->signedInUid()); });
}

QCoro::Task<void> WfNodeExecutor::executeNode(NodePtr node, QString ownerUid)
{
    const QString type = node->blueprint.id;
    const QString name = node->blueprint.name;
    // Read before the work for the balance check. The charge rereads nodeCost afterward, because
    // the price may change meanwhile.
    const qint64 price = services_.nodeCost(type);
    const QString lockedText = QStringLiteral("Tài khoản đã bị khóa");
    // Free types skip every check, including lock and owner after the work. Example: a balance of
    // 4 against a price of 5 fails before any remote call.
    if (price > 0) {
        const int balance = co_await services_.credits();
        if (balance < price)
            fail(QStringLiteral("Không đủ xu! Cần ") + QString::number(price) + QStringLiteral(" xu cho ") +
                 name);
        // A locked account starts no paid work: each attempt would be a remote generation thrown away.
        if (co_await services_.isLocked())
            fail(lockedText);
    }

    // A run stopped meanwhile (its graph changed, its user left) starts no work that would be paid for.
    if (engine_ && !engine_->beginWork(node))
        throw AppException(QStringLiteral("the run was stopped before this step's work began"));
    // A failure inside work leaves executeNode before store(), so a failed node keeps its earlier
    // result and flags untouched here.
    const Outcome outcome = co_await work(node);

    if (price > 0) {
        // A result is paid for: none for an account locked meanwhile. The owner is checked last, so that
        // no sign-out can slip in between the check and the store.
        if (co_await services_.isLocked())
            fail(lockedText);
        if (services_.signedInUid() != ownerUid)
            fail(WfRunEngine::ownerLeftText());
    }
    // Also a node removed from the canvas while it ran: what was paid for is kept in its library.
    Keeping keeping = store(node, outcome);
    // Free nodes end here, with no charge and no wait for the library save.
    if (price <= 0)
        co_return;

    // The price the charge takes, read as it reads it.
    const qint64 charged = services_.nodeCost(type);
    // Starts as Refused, so a charge call that throws is handled like a refusal: no
    // stoppedStepCharged and no chargeNotConfirmed.
    ChargeOutcome charge = ChargeOutcome::Refused;
    try {
        charge = co_await services_.chargeNode(type, name, ownerUid);
    } catch (...) {
        // The result is stored: a charge that breaks must not fail the node into a second run.
        printLine(QStringLiteral("Workflow node ") + type + QStringLiteral(" charge failed: ") +
                  describeFailure(std::current_exception()));
    }
    // Compares node objects, not uids: the canvas must still hold this very node.
    const bool onCanvas = graph_.node(node->uid) == node;
    const bool stopped = engine_ && engine_->isStepOfStoppedRun(node);
    if (stopped || !onCanvas) {
        // Nothing on the canvas shows how this step ended: a charge that may have been taken is told on
        // its own, like one that was, with where the result went, and nowhere else.
        if (charge == ChargeOutcome::Refused)
            co_return;
        // The save is awaited only here, so the report can say whether the result reached the
        // library. With no library, the result counts as kept only while the node is on the
        // canvas.
        const bool saved = co_await std::move(keeping.saved);
        const bool kept = keeping.library == WfStepCharge::Library::none ? onCanvas : saved;
        emit stoppedStepCharged(
            WfStepCharge{name, charged, charge, ownerUid,
                         stopped ? WfStepCharge::Cause::runStopped : WfStepCharge::Cause::nodeRemoved,
                         keeping.library, kept});
    } else if (charge == ChargeOutcome::NotConfirmed && engine_) {
        engine_->chargeNotConfirmed(node);
    }
}

// Applies an outcome to the node in place. Bytes replace outputBytes and reset librarySave, and
// config keys are merged, overwriting the same keys and leaving the others. An empty outcome
// returns without notifying the graph.
WfNodeExecutor::Keeping WfNodeExecutor::store(const NodePtr& node, const Outcome& outcome)
{
    // Nothing saved until a save is started below.
    Keeping keeping{WfStepCharge::Library::none, alreadyEnded(false)};
    if (!outcome.bytes && outcome.config.isEmpty())
        return keeping;
    if (outcome.bytes) {
        node->outputBytes = outcome.bytes;
        node->librarySave = WfNode::LibrarySave::none;
    }
    for (auto it = outcome.config.cbegin(); it != outcome.config.cend(); ++it)
        node->config.insert(it.key(), it.value());

    if (outcome.bytes) {
        const QByteArray& bytes = *outcome.bytes;
        if (!outcome.galleryKind.isEmpty()) {
            keeping.library = WfStepCharge::Library::gallery;
            // Bytes of the wrong kind mark the save failed at once, while keeping.library still
            // names the gallery.
            if (isImage(bytes)) {
                node->librarySave = WfNode::LibrarySave::pending;
                // The node's outputBytes share the same array as `bytes`, and settle relies on
                // that to tell this result from a newer one.
                keeping.saved = saveToGallery(&services_, node, &graph_, bytes, outcome.galleryKind);
            } else {
                node->librarySave = WfNode::LibrarySave::failed;
                printLine(QStringLiteral("Workflow: ") + node->blueprint.id +
                          QStringLiteral(" result is no image, not saved to the gallery"));
            }
        }
        // Checked after the gallery, so an outcome naming both would end with the video library's
        // library and saved.
        if (!outcome.videoPrefix.isEmpty()) {
            keeping.library = WfStepCharge::Library::videoLibrary;
            if (isVideo(bytes)) {
                node->librarySave = WfNode::LibrarySave::pending;
                keeping.saved = saveToVideoLibrary(&services_, node, &graph_, bytes,
                                                   nextVideoId(outcome.videoPrefix), outcome.videoMetadata);
            } else {
                node->librarySave = WfNode::LibrarySave::failed;
                printLine(QStringLiteral("Workflow: ") + node->blueprint.id +
                          QStringLiteral(" result is no video, not saved to the video library"));
            }
        }
    }
    // A single notification after all writes, before any save ends. settle notifies again when a
    // save settles.
    graph_.notifyNodeChanged();
    return keeping;
}

// Dispatches on the type id. Each branch either fails with a message or fills an Outcome without
// touching the node, and store() applies that afterward. Upload and text prompt nodes only
// validate, and a type not listed returns an empty outcome.
QCoro::Task<WfNodeExecutor::Outcome> WfNodeExecutor::work(NodePtr node)
{
    const QString type = node->blueprint.id;
    Outcome outcome;

    if (node->isUploadNode()) {
        if (!node->outputBytes)
            fail(QStringLiteral("Chưa tải ảnh lên cho ") + node->blueprint.name);
    } else if (type == kTextPrompt) {
        if (isBlank(textOf(*node, QStringLiteral("prompt"))))
            fail(QStringLiteral("Chưa nhập prompt"));
    } else if (type == QLatin1String("remove_bg")) {
        const QByteArray image = upstreamImageOrFail(*node);
        outcome.bytes = nonEmpty(co_await services_.removeBackground(image));
        if (!outcome.bytes)
            fail(QStringLiteral("Xóa nền thất bại"));
    } else if (type == kExtractClothing) {
        const QByteArray image = upstreamImageOrFail(*node);
        outcome.bytes = nonEmpty(co_await services_.extractClothing(image, QStringLiteral("image/jpeg")));
        if (!outcome.bytes)
            fail(QStringLiteral("Tách quần áo thất bại"));
    } else if (type == kAnalyzeClothing) {
        const QByteArray image = upstreamImageOrFail(*node);
        // The analysis fills config text instead of bytes. auto_pose reads result_category and
        // gen_video reads result_en from it.
        const ClothingAnalysis analysis = co_await services_.analyzeClothing(image);
        outcome.config = {{QStringLiteral("result_en"), analysis.en},
                          {QStringLiteral("result_vi"), analysis.vi},
                          {QStringLiteral("result_category"), analysis.category}};
    } else if (type == QLatin1String("face_swap")) {
        const QByteArray target = upstreamImageOrFail(*node);
        // The target is the first parent holding bytes, while the face comes from the nearest
        // upload_model anywhere upstream.
        const NodePtr faceNode = getUpstreamByType(*node, kUploadModel);
        if (!holdsBytes(faceNode))
            fail(QStringLiteral("Cần ảnh người mẫu để ghép mặt"));
        outcome.bytes = nonEmpty(co_await services_.applyCustomerFace(target, *faceNode->outputBytes));
        if (!outcome.bytes)
            fail(QStringLiteral("Ghép mặt thất bại"));
    } else if (type == kAutoPose) {
        // Example: with no config and no upstream analysis the category is "dress". A non-empty
        // analysed category replaces either.
        QString category = textOf(*node, QStringLiteral("category"), QStringLiteral("dress"));
        if (const NodePtr analysis = getUpstreamByType(*node, kAnalyzeClothing)) {
            const QString found = textOf(*analysis, QStringLiteral("result_category"));
            if (!found.isEmpty())
                category = found;
        }
        const QString sentence = services_.randomPose(category);
        printLine(QStringLiteral("auto_pose: category=") + category + QStringLiteral(", prompt=") +
                  sentence.left(kLoggedPromptChars) + QStringLiteral("..."));
        outcome.config = {{QStringLiteral("category"), category}, {QStringLiteral("pose_prompt"), sentence}};
    } else if (type == QLatin1String("tryon")) {
        outcome = co_await tryon(node);
    } else if (type == QLatin1String("gen_image")) {
        outcome = co_await genImage(node);
    } else if (type == QLatin1String("gen_video")) {
        outcome = co_await genVideo(node);
    } else if (type == QLatin1String("enhance")) {
        const QByteArray image = upstreamImageOrFail(*node);
        // Any scale other than "4x" gives factor 2, including an absent key falling back to "2x".
        const QString factor = WfNodeConfig::valueOf(*node, QStringLiteral("scale")) == QLatin1String("4x")
                                   ? QStringLiteral("4")
                                   : QStringLiteral("2");
        const QString prompt =
            QStringLiteral("Upscale to ") + factor +
            QStringLiteral("x resolution with true detail reconstruction. Enhance sharpness, "
                           "texture detail, and color accuracy. Photorealistic, no artifacts.");
        const QList<QByteArray> references{image};
        outcome.bytes = nonEmpty(
            co_await services_.imageToImage(references, prompt, QStringLiteral("1:1"), std::nullopt));
        if (!outcome.bytes)
            fail(QStringLiteral("Upscale thất bại"));
    } else if (type == QLatin1String("multi_angle")) {
        outcome = co_await multiAngle(node);
    } else if (type == QLatin1String("output_image")) {
        // Takes the first parent's bytes unchanged. With none, the outcome is empty, store()
        // returns early, and the node still succeeds.
        outcome.bytes = getUpstreamImage(*node);
        outcome.galleryKind = QStringLiteral("wf-output");
    } else if (type == QLatin1String("output_video")) {
        // Takes any parent's bytes. store() saves them only if they look like video.
        outcome.bytes = getUpstreamImage(*node);
        outcome.videoPrefix = QStringLiteral("wf_out_");
        outcome.videoMetadata =
            videoMetadata(QStringLiteral("Workflow Output"), QStringLiteral("Workflow Output"));
    }
    // select_model, select_background and note have nothing to do: the nodes below read them.
    co_return outcome;
}

// Each source prefers a preset node over an upload anywhere upstream. A preset model adds its
// preset prompt as a description, and a preset background passes its composite prompt only when
// non-empty.
QCoro::Task<WfNodeExecutor::Outcome> WfNodeExecutor::tryon(NodePtr node)
{
    const NodePtr clothingNode = getUpstreamByType(*node, kUploadClothing);
    const NodePtr modelSource = firstOf(*node, kSelectModel, kUploadModel);
    const NodePtr backgroundSource = firstOf(*node, kSelectBackground, kUploadBg);

    if (!holdsBytes(clothingNode))
        fail(QStringLiteral("Cần ảnh quần áo"));

    // A select_model node needs no bytes, but an upload_model node must hold them.
    if (!modelSource || (modelSource->blueprint.id == kUploadModel && !modelSource->outputBytes))
        fail(QStringLiteral("Cần người mẫu"));
    QByteArray modelImage;
    QString modelDescription;
    if (modelSource->blueprint.id == kSelectModel) {
        modelImage = presetImage(*modelSource);
        modelDescription = preset(*modelSource).value(QStringLiteral("prompt")).toString();
    } else {
        modelImage = *modelSource->outputBytes;
    }

    if (!backgroundSource || (backgroundSource->blueprint.id == kUploadBg && !backgroundSource->outputBytes))
        fail(QStringLiteral("Cần nền"));
    QByteArray background;
    std::optional<QString> compositePrompt;
    if (backgroundSource->blueprint.id == kSelectBackground) {
        background = presetImage(*backgroundSource);
        const QString composite =
            preset(*backgroundSource).value(QStringLiteral("compositePrompt")).toString();
        if (!composite.isEmpty())
            compositePrompt = composite;
    } else {
        background = *backgroundSource->outputBytes;
    }

    Outcome outcome;
    const QByteArray result = co_await services_.generateTryonImage(
        background, *clothingNode->outputBytes, compositePrompt, modelImage, modelDescription);
    if (result.isEmpty())
        fail(QStringLiteral("Try-on thất bại"));
    outcome.bytes = result;
    outcome.galleryKind = QStringLiteral("wf-tryon");
    co_return outcome;
}

// The prompt is the upstream text prompt plus the node's own promptExtra on a new line, and images
// come from every parent through collectImages. With any image it calls imageToImage, otherwise
// generateImage.
QCoro::Task<WfNodeExecutor::Outcome> WfNodeExecutor::genImage(NodePtr node)
{
    References found;
    if (const NodePtr promptNode = getUpstreamByType(*node, kTextPrompt))
        found.prompt = textOf(*promptNode, QStringLiteral("prompt"));
    const QString extra = textOf(*node, QStringLiteral("promptExtra"));
    if (!extra.isEmpty())
        found.prompt += QLatin1Char('\n') + extra;

    // Each parent starts with an empty set, so the cycle guard applies along each path separately.
    for (const NodePtr& parent : parents(*node))
        collectImages(parent, found, {});

    if (isBlank(found.prompt))
        fail(QStringLiteral("Cần prompt"));
    const QString aspectRatio = WfNodeConfig::valueOf(*node, QStringLiteral("aspectRatio"));
    const QString model = WfNodeConfig::valueOf(*node, QStringLiteral("model"));

    Outcome outcome;
    if (!found.images.isEmpty())
        outcome.bytes =
            nonEmpty(co_await services_.imageToImage(found.images, found.prompt, aspectRatio, model));
    else
        outcome.bytes = nonEmpty(co_await services_.generateImage(found.prompt, aspectRatio, model));
    if (!outcome.bytes)
        fail(QStringLiteral("Tạo ảnh thất bại"));
    outcome.galleryKind = QStringLiteral("wf-gen-image");
    co_return outcome;
}

// Preset nodes add their preset image though they hold no bytes, and a background preset also
// appends its composite prompt. A text prompt adds nothing itself but is looked through. Example:
// gen_image ← text_prompt ← upload_model collects the upload's bytes.
void WfNodeExecutor::collectImages(const NodePtr& parent, References& found, QSet<QString> lookedThrough)
{
    const QString type = parent->blueprint.id;
    if (type == kTextPrompt) {
        // Only along one path: a cycle of prompt nodes ends, a prompt reached twice by two paths does not.
        if (lookedThrough.contains(parent->uid))
            return;
        lookedThrough.insert(parent->uid);
        for (const NodePtr& grandparent : parents(*parent))
            collectImages(grandparent, found, lookedThrough);
    } else if (type == kSelectModel) {
        // A preset image that fails to load is logged and skipped instead of failing the node.
        try {
            found.images.append(presetImage(*parent));
        } catch (...) {
            printLine(QStringLiteral("gen_image: load model asset failed: ") +
                      describeFailure(std::current_exception()));
        }
    } else if (type == kSelectBackground) {
        try {
            found.images.append(presetImage(*parent));
        } catch (...) {
            printLine(QStringLiteral("gen_image: load bg asset failed: ") +
                      describeFailure(std::current_exception()));
        }
        const QString composite = preset(*parent).value(QStringLiteral("compositePrompt")).toString();
        // The contains test keeps a composite already in the prompt from being added again, for
        // example when two background presets share it.
        if (!composite.isEmpty() && !found.prompt.contains(composite))
            found.prompt += QLatin1Char('\n') + composite;
    } else if (parent->outputBytes) {
        found.images.append(*parent->outputBytes);
    }
}

// The prompt comes from the node's videoPrompt, else its prompt, else the upstream text prompt.
// Failing all three it is built from background, analysis and pose, but only when a start image
// exists.
QCoro::Task<WfNodeExecutor::Outcome> WfNodeExecutor::genVideo(NodePtr node)
{
    const std::optional<QByteArray> startImage = getUpstreamImage(*node);

    const QString videoPrompt = textOf(*node, QStringLiteral("videoPrompt"));
    const QString ownPrompt =
        (isBlank(videoPrompt) ? textOf(*node, QStringLiteral("prompt")) : videoPrompt).trimmed();
    QString upstreamPrompt;
    if (const NodePtr promptNode = getUpstreamByType(*node, kTextPrompt))
        upstreamPrompt = textOf(*promptNode, QStringLiteral("prompt")).trimmed();
    QString prompt = ownPrompt.isEmpty() ? upstreamPrompt : ownPrompt;
    const QString source = !ownPrompt.isEmpty()        ? QStringLiteral("config")
                           : !upstreamPrompt.isEmpty() ? QStringLiteral("upstream")
                                                       : QStringLiteral("none");
    printLine(QStringLiteral("WF gen_video prompt source: ") + source + QStringLiteral(" — prompt: ") +
              prompt.left(kLoggedPromptChars));

    if (!startImage && prompt.isEmpty())
        fail(QStringLiteral("Cần ảnh hoặc prompt"));

    bool whole = false;
    // A duration that is not a whole number, such as "abc" or an absent key, falls back to the
    // table's "5". Any whole number passes as it is.
    int duration = textOf(*node, QStringLiteral("duration")).trimmed().toInt(&whole);
    if (!whole)
        duration =
            WfNodeConfig::choice(QStringLiteral("gen_video"), QStringLiteral("duration"))->fallback.toInt();
    const QString aspectRatio = WfNodeConfig::valueOf(*node, QStringLiteral("aspectRatio"));
    const QString quality = WfNodeConfig::valueOf(*node, QStringLiteral("quality"));
    const QVariant audioValue = node->config.value(QStringLiteral("generateAudio"));
    // Audio is on unless the key holds a non-null value converting to false.
    const bool generateAudio = audioValue.isValid() && !audioValue.isNull() ? audioValue.toBool() : true;
    printLine(QStringLiteral("WF gen_video: ratio=") + aspectRatio + QStringLiteral(", quality=") + quality +
              QStringLiteral(", dur=") + QString::number(duration) + QStringLiteral("s, audio=") +
              (generateAudio ? QStringLiteral("true") : QStringLiteral("false")));

    if (prompt.isEmpty()) {
        QString scene = kDefaultScene;
        const NodePtr backgroundSource = firstOf(*node, kSelectBackground, kUploadBg);
        if (backgroundSource && backgroundSource->blueprint.id == kSelectBackground) {
            const QVariantMap background = preset(*backgroundSource);
            const QString composite = background.value(QStringLiteral("compositePrompt")).toString();
            const QString scenePrompt = background.value(QStringLiteral("prompt")).toString();
            // A preset background gives its composite prompt, else its prompt, else the default
            // scene. An uploaded background keeps the default.
            scene = !composite.isEmpty() ? composite : !scenePrompt.isEmpty() ? scenePrompt : kDefaultScene;
        }
        QString garment;
        if (const NodePtr analysis = getUpstreamByType(*node, kAnalyzeClothing))
            garment = textOf(*analysis, QStringLiteral("result_en"));
        QString motion = kDefaultMotion;
        if (const NodePtr pose = getUpstreamByType(*node, kAutoPose)) {
            const QString posePrompt = textOf(*pose, QStringLiteral("pose_prompt"));
            if (!posePrompt.isEmpty())
                motion = posePrompt;
        }
        prompt = services_.buildVideoPrompt(scene, garment, QStringList{motion});
    }

    Outcome outcome;
    // With no parent holding bytes, an empty start image is passed.
    outcome.bytes = co_await services_.generateVideo(duration, generateAudio, prompt,
                                                     startImage.value_or(QByteArray()), quality, aspectRatio);
    outcome.videoPrefix = QStringLiteral("wf_");
    outcome.videoMetadata =
        videoMetadata(QStringLiteral("Workflow Video"), QStringLiteral("Workflow Generated"));
    co_return outcome;
}

// The model comes from a preset or an upload. Clothing comes from upload_clothing or
// extract_clothing upstream, else from the first parent with bytes.
QCoro::Task<WfNodeExecutor::Outcome> WfNodeExecutor::multiAngle(NodePtr node)
{
    std::optional<QByteArray> model;
    if (const NodePtr modelSource = firstOf(*node, kSelectModel, kUploadModel)) {
        if (modelSource->blueprint.id == kSelectModel)
            model = presetImage(*modelSource);
        else
            model = modelSource->outputBytes;
    }
    std::optional<QByteArray> clothing;
    if (const NodePtr clothingSource = firstOf(*node, kUploadClothing, kExtractClothing))
        clothing = clothingSource->outputBytes;
    if (!clothing)
        clothing = getUpstreamImage(*node);

    if (!model)
        fail(QStringLiteral("Cần ảnh người mẫu (đầu vào)"));
    if (!clothing)
        fail(QStringLiteral("Cần ảnh quần áo"));

    const QString mode = WfNodeConfig::valueOf(*node, QStringLiteral("angleMode"));
    Outcome outcome;
    // Any mode other than "grid" runs the single-pose call with the pose setting.
    if (mode == QLatin1String("grid")) {
        outcome.bytes = nonEmpty(co_await services_.multiAngleGrid(*clothing, *model));
    } else {
        const QString pose = WfNodeConfig::valueOf(*node, QStringLiteral("pose"));
        outcome.bytes = nonEmpty(co_await services_.multiAnglePose(*clothing, *model, pose));
    }
    if (!outcome.bytes)
        fail(QStringLiteral("Tạo ảnh nhiều góc thất bại"));
    outcome.galleryKind = QStringLiteral("wf-multi-angle");
    co_return outcome;
}

QList<WfNodeExecutor::NodePtr> WfNodeExecutor::parents(const WfNode& node) const
{
    return graph_.index()->parentsOf(node.uid);
}

// Parents are taken in the order parentsOf returns them, and the first one holding bytes wins.
std::optional<QByteArray> WfNodeExecutor::getUpstreamImage(const WfNode& node) const
{
    for (const NodePtr& parent : parents(node)) {
        if (parent->outputBytes)
            return parent->outputBytes;
    }
    return std::nullopt;
}

// Returns the first node of the type met depth first. A matching node is returned before the seen
// check, and each node's parents are pushed at most once, so cycles end.
WfNodeExecutor::NodePtr WfNodeExecutor::getUpstreamByType(const WfNode& node, const QString& typeId) const
{
    // Depth first without recursion, so that a long chain cannot exhaust the stack.
    struct Frame {
        QList<NodePtr> parents;
        qsizetype next = 0;
    };
    // The index snapshot is held for the whole search.
    const std::shared_ptr<const WfGraphIndex> graph = graph_.index();
    QSet<QString> searched{node.uid};
    QList<Frame> stack{Frame{graph->parentsOf(node.uid)}};
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        if (frame.next == frame.parents.size()) {
            stack.removeLast();
            continue;
        }
        const NodePtr parent = frame.parents.at(frame.next++);
        if (parent->blueprint.id == typeId)
            return parent;
        if (searched.contains(parent->uid))
            continue;
        searched.insert(parent->uid);
        stack.append(Frame{graph->parentsOf(parent->uid)});
    }
    return nullptr;
}

WfNodeExecutor::NodePtr WfNodeExecutor::firstOf(const WfNode& node, const QString& first,
                                                const QString& second) const
{
    if (NodePtr found = getUpstreamByType(node, first))
        return found;
    return getUpstreamByType(node, second);
}

QByteArray WfNodeExecutor::upstreamImageOrFail(const WfNode& node) const
{
    const std::optional<QByteArray> image = getUpstreamImage(node);
    if (!image)
        fail(QStringLiteral("Không có ảnh đầu vào"));
    return *image;
}

QVariantMap WfNodeExecutor::preset(const WfNode& node) const
{
    const bool isModel = node.blueprint.id == kSelectModel;
    // The index is read from modelIndex or bgIndex, a non-number reads as 0, and the result is
    // clamped. Example: with 5 presets, 9 gives 4 and -1 gives 0. An empty table gives an empty
    // map.
    const QList<QVariantMap> table = isModel ? services_.modelPresets() : services_.backgroundPresets();
    if (table.isEmpty())
        return {};
    bool ok = false;
    const int index =
        node.config.value(isModel ? QStringLiteral("modelIndex") : QStringLiteral("bgIndex")).toInt(&ok);
    return table.at(std::clamp(ok ? index : 0, 0, static_cast<int>(table.size()) - 1));
}

QByteArray WfNodeExecutor::presetImage(const WfNode& presetNode)
{
    // Any type other than select_model reads from the backgrounds folder.
    const QString folder =
        presetNode.blueprint.id == kSelectModel ? QStringLiteral("models/") : QStringLiteral("backgrounds/");
    return services_.loadAsset(folder + preset(presetNode).value(QStringLiteral("image")).toString());
}

QString WfNodeExecutor::nextVideoId(const QString& prefix)
{
    // Two videos ending in the same millisecond would otherwise share one file, the second replacing the
    // first.
    lastVideoMs_ = std::max(lastVideoMs_ + 1, Clock::instance().nowMs());
    return prefix + QString::number(lastVideoMs_);
}

} // namespace velantis

/*
 * Turns a graph snapshot into the maps a saved workflow stores, and saved maps back into nodes and
 * connections. Saving uploads the bytes of each node that holds a non-video result, one node after
 * another, and keeps the returned address as imageUrl; connections become from/to maps. Loading
 * checks each saved node's shape, leaves out faulty, duplicate or unknown-type nodes with a log
 * line, and fetches or decodes each kept node's image. Connections are kept whenever both ends are
 * non-empty text.
 */
#include "core/workflow/wf_serializer.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

#include "core/generation/cloudinary_service.h"
#include "core/generation/generation_support.h"
#include "core/workflow/wf_image_source.h"
#include "core/workflow/wf_media_kind.h"
#include "platform/app_exception.h"

namespace velantis {
namespace {

// The folder every upload of a save goes into.
const QString kUploadFolder = QStringLiteral("workflow-images");

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

bool isText(const QVariant& value)
{
    // Only a QString counts as text, so a uid stored as a number or as bytes is refused.
    return value.metaType().id() == QMetaType::QString;
}

bool isNumber(const QVariant& value)
{
    // Only Int, LongLong and Double count as numbers; any other numeric type makes the position
    // fault.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Why a saved node cannot be rebuilt, or "" when it can.
QString nodeFault(const QVariantMap& node)
{
    const QVariant uid = node.value(QStringLiteral("uid"));
    if (!isText(uid) || uid.toString().isEmpty())
        return QStringLiteral("no uid");
    if (!isText(node.value(QStringLiteral("bpId"))))
        return QStringLiteral("no node type");
    if (!isNumber(node.value(QStringLiteral("x"))) || !isNumber(node.value(QStringLiteral("y"))))
        return QStringLiteral("no position");
    const QVariant config = node.value(QStringLiteral("config"));
    // A missing config passes; toMap() then gives the node an empty map.
    if (config.isValid() && config.metaType().id() != QMetaType::QVariantMap)
        return QStringLiteral("settings are not a map");
    for (const QString& key : {QStringLiteral("imageUrl"), QStringLiteral("imageBase64")}) {
        if (node.contains(key) && !isText(node.value(key)))
            return key + QStringLiteral(" is not a text");
    }
    return {};
}

// A video result: the image host refuses it, and a node's video is not kept in a saved workflow.
bool holdsVideo(const WfGraphSnapshot::Node& node)
{
    // Null or empty bytes are never video, so such a node neither uploads nor makes
    // leavesOutVideo() true.
    if (!node.bytes || node.bytes->isEmpty())
        return false;
    // The bytes alone can mark video, or the node's type can when its bytes are not image data.
    return WfMediaKind::isVideoData(*node.bytes) ||
           (WfMediaKind::isVideoType(node.bpId) && WfMediaKind::isNonImageData(*node.bytes));
}

} // namespace

QCoro::Task<QList<QVariantMap>> WfSerializer::serializeNodesAsync(WfGraphSnapshot snapshot)
{
    QList<QVariantMap> saved;
    saved.reserve(snapshot.nodes.size());
    for (const WfGraphSnapshot::Node& node : snapshot.nodes) {
        QVariantMap map{{QStringLiteral("uid"), node.uid},
                        {QStringLiteral("bpId"), node.bpId},
                        {QStringLiteral("x"), node.position.x()},
                        {QStringLiteral("y"), node.position.y()},
                        {QStringLiteral("config"), node.config}};
        // A video result gets no imageUrl and is therefore not kept in the saved workflow.
        if (node.bytes && !holdsVideo(node)) {
            std::exception_ptr failure;
            try {
                const std::optional<QString> address =
                    co_await CloudinaryService::uploadImage(*node.bytes, kUploadFolder);
                // An upload that gives no address leaves the node without imageUrl and logs
                // nothing.
                if (address)
                    map.insert(QStringLiteral("imageUrl"), *address);
            } catch (...) {
                failure = std::current_exception();
            }
            // A failed upload is logged and the node is still saved, only without imageUrl, so one
            // failure does not end the save.
            if (failure)
                printLine(QStringLiteral("Workflow save: upload image failed for ") + node.bpId +
                          QStringLiteral(": ") + describeFailure(failure));
        }
        saved.append(std::move(map));
    }
    co_return saved;
}

bool WfSerializer::leavesOutVideo(const WfGraphSnapshot& snapshot)
{
    // True when any node holds video; the save message uses it to say video results were not
    // saved.
    return std::any_of(snapshot.nodes.cbegin(), snapshot.nodes.cend(), holdsVideo);
}

QList<QVariantMap> WfSerializer::serializeConns(const WfGraphSnapshot& snapshot)
{
    QList<QVariantMap> saved;
    saved.reserve(snapshot.connections.size());
    for (const WfConnection& connection : snapshot.connections)
        saved.append({{QStringLiteral("from"), connection.from}, {QStringLiteral("to"), connection.to}});
    return saved;
}

QCoro::Task<WfSerializer::LoadedGraph> WfSerializer::deserializeAsync(QList<QVariantMap> nodes,
                                                                      QList<QVariantMap> connections)
{
    LoadedGraph graph;
    QSet<QString> uids;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QVariantMap& saved = nodes.at(i);
        QString fault = nodeFault(saved);
        const QString uid = saved.value(QStringLiteral("uid")).toString();
        // The duplicate check runs only for an otherwise sound node, so the first node with a uid
        // wins.
        if (fault.isEmpty() && uids.contains(uid))
            fault = QStringLiteral("uid ") + uid + QStringLiteral(" already used");
        if (!fault.isEmpty()) {
            // Nodes are numbered from one in the log: the third saved node is "#3".
            printLine(QStringLiteral("Workflow load: node #%1 skipped: ").arg(i + 1) + fault);
            continue;
        }
        const QString bpId = saved.value(QStringLiteral("bpId")).toString();
        const WfBlueprint* blueprint = WfBlueprint::byId(bpId);
        if (!blueprint) {
            printLine(QStringLiteral("Workflow load: unknown node type \"") + bpId +
                      QStringLiteral("\" left out"));
            continue;
        }
        // The uid is taken only once the type is known, so a later node of a known type may still
        // use a uid left by a node of unknown type.
        uids.insert(uid);
        const QPointF position(saved.value(QStringLiteral("x")).toDouble(),
                               saved.value(QStringLiteral("y")).toDouble());
        auto node = std::make_shared<WfNode>(uid, *blueprint, position,
                                             saved.value(QStringLiteral("config")).toMap());
        if (saved.contains(QStringLiteral("imageUrl")))
            node->outputBytes =
                co_await WfImageSource::fetch(saved.value(QStringLiteral("imageUrl")).toString());
        // The base64 copy is used only when there is no imageUrl or its fetch gave no bytes.
        if (!node->outputBytes && saved.contains(QStringLiteral("imageBase64"))) {
            node->outputBytes =
                WfImageSource::decodeBase64(saved.value(QStringLiteral("imageBase64")).toString());
            // Only an unusable base64 image is logged here; a failed fetch with nothing to fall
            // back on leaves the node without bytes.
            if (!node->outputBytes)
                printLine(QStringLiteral("Workflow load: imageBase64 of node ") + uid +
                          QStringLiteral(" cannot be used"));
        }
        graph.nodes.append(std::move(node));
    }
    for (qsizetype i = 0; i < connections.size(); ++i) {
        const QVariant from = connections.at(i).value(QStringLiteral("from"));
        const QVariant to = connections.at(i).value(QStringLiteral("to"));
        // A connection needs both ends as non-empty text; ends naming nodes that were left out are
        // not dropped.
        if (!isText(from) || !isText(to) || from.toString().isEmpty() || to.toString().isEmpty()) {
            printLine(QStringLiteral("Workflow load: connection #%1 skipped: no from or to").arg(i + 1));
            continue;
        }
        graph.connections.append({from.toString(), to.toString()});
    }
    co_return graph;
}

} // namespace velantis

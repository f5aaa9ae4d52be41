/*
 * Creates nodes with uids unused in the graph, clones them, and works out each card's size from
 * its type and content. The short create takes the shared graph, the clock and the global random
 * generator. The long one takes them as arguments, so the uid rule can be driven with fixed
 * values.
 */
#include "core/workflow/wf_node.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

#include "core/workflow/wf_state.h"
#include "platform/clock.h"

namespace velantis {

namespace {

int linesFor(qsizetype length, int perLine, int least, int most)
{
    // Ceiling division, then clamped. A 60-character note at 25 per line needs 3 lines, so its
    // card is 16 * 3 + 50 = 98 high.
    const auto lines = static_cast<int>((length + perLine - 1) / perLine);
    return std::clamp(lines, least, most);
}

} // namespace

WfNode::WfNode(QString uid_, WfBlueprint blueprint_, QPointF position_, QVariantMap config_)
    : uid(std::move(uid_)), blueprint(std::move(blueprint_)), position(position_), config(std::move(config_))
{
}

std::shared_ptr<WfNode> WfNode::create(const WfBlueprint& blueprint, QPointF position)
{
    return create(blueprint, position, WfState::instance(), Clock::instance().nowMs(),
                  [] { return static_cast<int>(QRandomGenerator::global()->bounded(999)); });
}

std::shared_ptr<WfNode> WfNode::create(const WfBlueprint& blueprint, QPointF position, const WfState& graph,
                                       qint64 nowMs, const std::function<int()>& draw)
{
    // A uid is the type id, an underscore, the time in ms and a draw from 0 to 998, joined with no
    // separator. A draw that collides with a node already in the graph is retried, so draw must in
    // time give a free value.
    const QString stem = blueprint.id + QLatin1Char('_') + QString::number(nowMs);
    QString uid;
    do {
        uid = stem + QString::number(draw());
    } while (graph.hasNode(uid));
    return std::make_shared<WfNode>(uid, blueprint, position);
}

std::shared_ptr<WfNode> WfNode::clone(QPointF at) const
{
    // The copy gets a fresh uid through the short create, so it is checked against
    // WfState::instance rather than any other graph.
    std::shared_ptr<WfNode> copy = create(blueprint, at);
    copy->config = config;
    // Shared, not copied: bytes are never changed in place, only replaced.
    copy->outputBytes = outputBytes;
    copy->filePath = filePath;
    return copy;
}

QSizeF WfNode::nodeSize() const
{
    if (blueprint.id == QLatin1String("note")) {
        const qsizetype length = config.value(QStringLiteral("note")).toString().size();
        const int lines = length == 0 ? 2 : linesFor(length, 25, 2, 8);
        return {220, 16.0 * lines + 50};
    }
    // An upload card grows only once it holds bytes; without them it falls through to the default
    // size.
    if (isUploadNode() && outputBytes)
        return {180, 200};
    if (blueprint.id == QLatin1String("text_prompt")) {
        const qsizetype length = config.value(QStringLiteral("prompt")).toString().size();
        // An empty prompt keeps the default size. For example, 50 characters need ceil(50 / 22) =
        // 3 lines, so the card is 14 * 3 + 88 = 130 high.
        if (length > 0)
            return {200, 14.0 * linesFor(length, 22, 1, 4) + 88};
    }
    return {172, 88};
}

bool WfNode::isUploadNode() const
{
    return blueprint.id.startsWith(QLatin1String("upload_"));
}

} // namespace velantis

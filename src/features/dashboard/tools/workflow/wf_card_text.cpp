/*
 * Builds the short texts shown on node cards from a node's blueprint, config values, file path and
 * output bytes. subtitle chooses its text by blueprint id, reading preset names from ApiService's
 * model and background lists.
 */
#include "features/dashboard/tools/workflow/wf_card_text.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

#include "core/generation/api_service.h"
#include "core/workflow/wf_node.h"

namespace velantis {

namespace {

QString configText(const WfNode& node, const char* key, const char* fallback)
{
    // A key that is missing from the config, or holds a null value, gives the fallback.
    const QVariant value = node.config.value(QString::fromLatin1(key));
    return value.isNull() ? QString::fromLatin1(fallback) : value.toString();
}

QString presetName(const QList<QVariantMap>& presets, const WfNode& node, const char* key)
{
    // The saved index is clamped into the list, so an index past either end names the first or the
    // last preset.
    const int index =
        std::clamp(node.config.value(QString::fromLatin1(key), 0).toInt(), 0, int(presets.size()) - 1);
    const QString name = presets.value(index).value(QStringLiteral("name")).toString();
    // A preset without a name shows the blueprint's description instead.
    return name.isEmpty() ? node.blueprint.description : name;
}

} // namespace

QString WfCardText::fileName(const QString& path)
{
    // The dialogs hand back paths with "/" on every platform; "\\" comes with paths saved elsewhere.
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
}

QString WfCardText::subtitle(const WfNode& node)
{
    const QString& id = node.blueprint.id;
    // An upload node that has no chosen file yet shows its description.
    if (node.isUploadNode())
        return node.filePath ? fileName(*node.filePath) : node.blueprint.description;
    if (id == QLatin1String("select_model"))
        return presetName(ApiService::models(), node, "modelIndex");
    if (id == QLatin1String("select_background"))
        return presetName(ApiService::backgrounds(), node, "bgIndex");
    if (id == QLatin1String("auto_pose"))
        return QStringLiteral("Pose: ") + configText(node, "category", "dress");
    if (id == QLatin1String("gen_video")) {
        return configText(node, "model", "kling-3.0") + QStringLiteral(" · ") +
               configText(node, "duration", "8") + QStringLiteral("s");
    }
    return node.blueprint.description;
}

QString WfCardText::uploadCaption(const WfNode& node)
{
    if (node.filePath)
        return fileName(*node.filePath);
    // With no output bytes the size counts as 0, giving "0 KB". The size is rounded to the nearest
    // KB, so 1536 bytes shows as "2 KB".
    const qsizetype size = node.outputBytes ? node.outputBytes->size() : 0;
    return QString::number(std::llround(double(size) / 1024.0)) + QStringLiteral(" KB");
}

} // namespace velantis

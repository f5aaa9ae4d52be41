/*
 * Builds one static table of list settings per node type and answers lookups against it. choiceOf
 * turns parallel literal lists into a Choice, and choices() builds the table on its first call and
 * returns a reference that lasts for the process. choice() finds an entry by type and key.
 * valueOf, shownIndex and fillAbsent read or write a node's config against an entry, and each
 * treats a null value like an absent key.
 */
#include "core/workflow/wf_node_config.h"

#include "core/workflow/wf_node.h"

namespace velantis {

namespace {

// Values and labels pair up by position, because the label iterator steps once per value. Each
// call passes exactly as many labels as values.
WfNodeConfig::Choice choiceOf(const char* type, const char* key, std::initializer_list<const char*> values,
                              std::initializer_list<const char*> labels, const char* fallback)
{
    WfNodeConfig::Choice choice{
        QString::fromUtf8(type), QString::fromUtf8(key), {}, QString::fromUtf8(fallback)};
    auto label = labels.begin();
    for (const char* value : values)
        choice.options.append({QString::fromUtf8(value), QString::fromUtf8(*label++)});
    return choice;
}

} // namespace

const QList<WfNodeConfig::Choice>& WfNodeConfig::choices()
{
    // A function-local static is built once, so pointers returned by choice() stay valid. A
    // fallback need not be the first option: quality falls back to "1080p", while a list shown for
    // an absent key shows and stores "720p".
    static const QList<Choice> all{
        choiceOf("gen_video", "duration", {"3", "5", "8", "10", "15"}, {"3s", "5s", "8s", "10s", "15s (max)"},
                 "5"),
        choiceOf("gen_video", "aspectRatio", {"9:16", "16:9", "1:1"},
                 {"9:16 (TikTok / Reels)", "16:9 (Landscape)", "1:1 (Square)"}, "9:16"),
        choiceOf("gen_video", "quality", {"720p", "1080p"}, {"HD 720p", "Full HD 1080p"}, "1080p"),
        choiceOf("gen_image", "model", {"nano-banana-2", "nano-banana-pro"},
                 {"nano-banana-2 (nhanh)", "nano-banana-pro (chất)"}, "nano-banana-pro"),
        choiceOf("gen_image", "aspectRatio", {"1:1", "9:16", "16:9"},
                 {"1:1 (Square)", "9:16 (Portrait)", "16:9 (Landscape)"}, "1:1"),
        choiceOf("enhance", "scale", {"2x", "4x"}, {"2× Upscale", "4× Upscale"}, "2x"),
        choiceOf("multi_angle", "angleMode", {"grid", "single"},
                 {"Grid 6 Pose (1 ảnh chứa 6 tư thế)", "Single Pose (1 tư thế riêng)"}, "grid"),
        choiceOf("multi_angle", "pose",
                 {"Front facing, hands at sides", "Walking forward, confident stride",
                  "Three-quarter angle 45 degrees, one hand in pocket", "Arms crossed, slight smile",
                  "Side profile 90 degrees, chin up", "Sitting casually, hands on knees",
                  "Hands on hips, looking at camera", "Turning around, looking over shoulder"},
                 {"Đứng thẳng, tay xuôi", "Bước đi tự tin", "Nghiêng 45°, tay túi", "Không tay, mỉm cười",
                  "Nghiêng 90°, cằm cao", "Ngồi thoải mái", "Tay chống hông", "Ngoái nhìn qua vai"},
                 "Front facing, hands at sides"),
    };
    return all;
}

const WfNodeConfig::Choice* WfNodeConfig::choice(const QString& nodeType, const QString& key)
{
    // A linear scan where the first match wins, so a repeated type and key pair would hide the
    // later entry.
    for (const Choice& entry : choices()) {
        if (entry.nodeType == nodeType && entry.key == key)
            return &entry;
    }
    return nullptr;
}

QString WfNodeConfig::valueOf(const WfNode& node, const QString& key)
{
    const auto found = node.config.constFind(key);
    // Any non-null stored value is returned through toString, even one that is not offered. For
    // example, an int 8 stored under duration gives "8".
    if (found != node.config.cend() && !found->isNull())
        return found->toString();
    const Choice* entry = choice(node.blueprint.id, key);
    // A key with no table entry and no config value yields an empty string.
    return entry ? entry->fallback : QString();
}

int WfNodeConfig::shownIndex(const WfNode& node, const Choice& choice)
{
    const QVariant stored = node.config.value(choice.key);
    if (stored.isNull())
        return 0;
    const QString text = stored.toString();
    // Matching is exact text. A stored value outside the options shows index 0 but is not
    // overwritten here.
    for (int i = 0; i < choice.options.size(); ++i) {
        if (choice.options[i].value == text)
            return i;
    }
    return 0;
}

bool WfNodeConfig::fillAbsent(WfNode& node, const Choice& choice)
{
    // An empty option list never writes. A present value, offered or not, is left as it is.
    if (choice.options.isEmpty() || !node.config.value(choice.key).isNull())
        return false;
    node.config.insert(choice.key, choice.options.first().value);
    return true;
}

} // namespace velantis

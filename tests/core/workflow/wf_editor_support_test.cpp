// What the core gives the editor: the media-kind test, the per-type choice table, the change signals
// that say what changed, the wiring rule and the paste copy.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/workflow/wf_media_kind.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_node_config.h"
#include "core/workflow/wf_state.h"

namespace velantis {
namespace {

// Builds a node of the named blueprint (gen_image by default) at (10, 20). byId is dereferenced
// without a check, so the type must be in the catalogue.
std::shared_ptr<WfNode> plainNode(const QString& uid, const char* type = "gen_image")
{
    return std::make_shared<WfNode>(uid, *WfBlueprint::byId(QString::fromLatin1(type)), QPointF(10, 20));
}

// Builds a byte array from ints, each cast to char, so table rows can list bytes above 0x7F
// without escapes.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// isNonImageData answers true for anything that is not a recognised picture head, so empty data, a
// short head and text all count as non-image. The webp and riff rows show that only a few fixed
// offsets are looked at, and that an 11-byte RIFF is too short.
TEST(WfMediaKind, RecognisesPictureHeadersOnly)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        bool nonImage;
    };
    // The third column is the expected answer of isNonImageData; true means not a picture.
    const Case cases[] = {
        {"empty", {}, true},
        {"three bytes of a JPEG head", bytesOf({0xFF, 0xD8, 0xFF}), true},
        {"png", bytesOf({0x89, 0x50, 0x4E, 0x47, 0x0D}), false},
        {"jpeg", bytesOf({0xFF, 0xD8, 0xFF, 0xE0}), false},
        {"gif", QByteArray("GIF89a"), false},
        {"bmp", QByteArray("BM\x10\x00", 4), false},
        {"webp, only R I W E looked at", QByteArray("RIxxxxxxWExx"), false},
        {"riff of 11 bytes", QByteArray("RIFFxxxxWEB"), true},
        {"wave audio", QByteArray("RIFFxxxxWAVE"), true},
        {"mp4", bytesOf({0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'm', 'p', '4', '2'}), true},
        {"text", QByteArray("hello world"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WfMediaKind::isNonImageData(c.bytes), c.nonImage) << c.label;
}

// Walks the whole catalogue, so a newly added blueprint is checked too. Only gen_video and
// output_video are video nodes, and only the six listed types store their result.
TEST(WfMediaKind, VideoNodesAndTheTypesThatStoreTheirResult)
{
    for (const WfBlueprint& blueprint : WfBlueprint::catalogue()) {
        // An empty QPointF is enough, since neither check looks at position.
        const WfNode node(QStringLiteral("n"), blueprint, {});
        const bool video =
            blueprint.id == QLatin1String("gen_video") || blueprint.id == QLatin1String("output_video");
        EXPECT_EQ(WfMediaKind::isVideoNode(node), video) << blueprint.id.toStdString();
        const QStringList storing{"tryon",        "gen_image", "multi_angle",
                                  "output_image", "gen_video", "output_video"};
        EXPECT_EQ(WfMediaKind::storesResult(blueprint.id), storing.contains(blueprint.id))
            << blueprint.id.toStdString();
    }
}

// Two rules are checked. Every choice must belong to an existing node type and offer its own
// fallback among its options. valueOf gives a set config value over the fallback, and an empty
// string for a key with no choice.
TEST(WfNodeConfig, FallbacksAreOfferedOptionsAndSetValuesWin)
{
    for (const WfNodeConfig::Choice& choice : WfNodeConfig::choices()) {
        ASSERT_NE(WfBlueprint::byId(choice.nodeType), nullptr) << choice.nodeType.toStdString();
        bool offered = false;
        for (const WfNodeConfig::Option& option : choice.options)
            offered = offered || option.value == choice.fallback;
        EXPECT_TRUE(offered) << choice.key.toStdString();
    }
    struct Case {
        const char* type;
        const char* key;
        QVariant set;
        const char* expected;
    };
    const Case cases[] = {
        {"gen_video", "duration", {}, "5"},
        {"gen_video", "aspectRatio", {}, "9:16"},
        {"gen_image", "aspectRatio", {}, "1:1"},
        {"gen_image", "model", {}, "nano-banana-pro"},
        {"enhance", "scale", QStringLiteral("4x"), "4x"},
        {"multi_angle", "pose", {}, "Front facing, hands at sides"},
        {"multi_angle", "angleMode", QStringLiteral("single"), "single"},
        {"gen_image", "unknownKey", {}, ""},
    };
    for (const Case& c : cases) {
        WfNode node(QStringLiteral("n"), *WfBlueprint::byId(QString::fromLatin1(c.type)), {});
        // An invalid QVariant in the row means the key stays absent, so valueOf must use the
        // fallback.
        if (c.set.isValid())
            node.config.insert(QString::fromLatin1(c.key), c.set);
        EXPECT_EQ(WfNodeConfig::valueOf(node, QString::fromLatin1(c.key)), QString::fromUtf8(c.expected))
            << c.type << " " << c.key;
    }
}

// shownIndex and fillAbsent for gen_video quality, whose first two options are "720p" then
// "1080p", as the rows show. An absent or null value shows index 0 and writes the first value. An
// offered value shows its own index, and a value not offered shows index 0 but stays stored
// untouched.
TEST(WfNodeConfig, AListShowsTheStoredEntryAndFillsOnlyAnAbsentKeyWithItsFirstValue)
{
    // choice() returns a pointer that is dereferenced unchecked, so this type and key pair must
    // exist in the table.
    const WfNodeConfig::Choice& quality =
        *WfNodeConfig::choice(QStringLiteral("gen_video"), QStringLiteral("quality"));
    struct Case {
        const char* name;
        QVariant stored;
        int shown;
        bool writes;
        QVariant after;
    };
    const Case cases[] = {
        {"absent", {}, 0, true, QStringLiteral("720p")},
        {"null", QVariant::fromValue(nullptr), 0, true, QStringLiteral("720p")},
        {"offered", QStringLiteral("1080p"), 1, false, QStringLiteral("1080p")},
        {"not offered: first shown, kept", QStringLiteral("4k"), 0, false, QStringLiteral("4k")},
    };
    for (const Case& c : cases) {
        WfNode node(QStringLiteral("n"), *WfBlueprint::byId(QStringLiteral("gen_video")), {});
        if (c.stored.isValid())
            node.config.insert(QStringLiteral("quality"), c.stored);
        EXPECT_EQ(WfNodeConfig::shownIndex(node, quality), c.shown) << c.name;
        EXPECT_EQ(WfNodeConfig::fillAbsent(node, quality), c.writes) << c.name;
        EXPECT_EQ(node.config.value(QStringLiteral("quality")), c.after) << c.name;
        // Exactly one key afterwards: fillAbsent writes nothing besides quality.
        EXPECT_EQ(node.config.size(), 1) << c.name;
    }
}

// Each edit emits its own signal carrying the node uid, plus changed. Edits that change nothing
// emit neither: a move to the same point, an unknown uid, or removing a missing wire.
TEST(WfStateSignals, EachEditSaysWhatChanged)
{
    WfState state;
    QSignalSpy added(&state, &WfState::nodeAdded);
    QSignalSpy removed(&state, &WfState::nodeRemoved);
    QSignalSpy moved(&state, &WfState::nodeMoved);
    QSignalSpy configured(&state, &WfState::nodeConfigChanged);
    QSignalSpy wires(&state, &WfState::connectionsChanged);
    QSignalSpy replaced(&state, &WfState::graphReplaced);
    QSignalSpy changed(&state, &WfState::changed);

    state.addNode(plainNode(QStringLiteral("a")));
    state.addNode(plainNode(QStringLiteral("b")));
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(1).at(0).toString(), QStringLiteral("b"));

    // Only the first of these two moves changes the position, so a single nodeMoved is expected.
    state.moveNode(QStringLiteral("a"), {40, 50});
    state.moveNode(QStringLiteral("a"), {40, 50}); // no move
    // "ghost" is not in the state, so this move is ignored without a signal.
    state.moveNode(QStringLiteral("ghost"), {1, 1});
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(state.node(QStringLiteral("a"))->position, QPointF(40, 50));

    state.setNodeConfig(QStringLiteral("b"), QStringLiteral("prompt"), QStringLiteral("x"));
    state.setNodeConfig(QStringLiteral("ghost"), QStringLiteral("prompt"), QStringLiteral("x"));
    ASSERT_EQ(configured.count(), 1);
    EXPECT_EQ(configured.at(0).at(0).toString(), QStringLiteral("b"));

    state.addConnection({QStringLiteral("a"), QStringLiteral("b")});
    state.removeConnection({QStringLiteral("b"), QStringLiteral("a")}); // not there: silent
    // Only addConnection is counted; the reverse wire was never added, so removing it is silent.
    EXPECT_EQ(wires.count(), 1);

    state.removeNode(QStringLiteral("a"));
    ASSERT_EQ(removed.count(), 1);
    // clearAll is reported as one graphReplaced, not as a nodeRemoved per node.
    state.clearAll();
    EXPECT_EQ(replaced.count(), 1);
    // Every specific signal comes with the general one.
    EXPECT_EQ(changed.count(), 2 + 1 + 1 + 1 + 1 + 1);
}

// canConnect refuses a wire to the same node, a copy of an existing wire, and any end that names
// no node. A reverse wire and a wire into a note are allowed.
TEST(WfStateWiring, CanConnectRefusesSelfDuplicatesAndMissingEnds)
{
    WfState state;
    state.addNode(plainNode(QStringLiteral("a")));
    state.addNode(plainNode(QStringLiteral("b")));
    state.addNode(plainNode(QStringLiteral("n"), "note"));
    // The existing a-to-b wire makes the first row a duplicate.
    state.addConnection({QStringLiteral("a"), QStringLiteral("b")});
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"a", "b", false}, // already there
        {"b", "a", true},  // the reverse may coexist
        {"a", "a", false}, // no wire to itself
        {"a", "n", true},  // a note takes wires too
        {"ghost", "b", false}, {"a", "ghost", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state.canConnect({QString::fromLatin1(c.from), QString::fromLatin1(c.to)}), c.allowed)
            << c.from << ">" << c.to;
    }
}

// clone keeps config, output bytes and file path, and gives a new uid with the source's type
// prefix. It places the copy at the given point and clears running, done and error.
TEST(WfNodeClone, CopiesSettingsBytesAndPathUnderAFreshUid)
{
    auto source = plainNode(QStringLiteral("upload_clothing_1"), "upload_clothing");
    source->config.insert(QStringLiteral("_uploadTab"), 1);
    source->outputBytes = QByteArray("picture");
    source->filePath = QStringLiteral("C:\\shots\\shirt.jpg");
    // All three run flags are set on the source, so the check below shows that clone resets them
    // rather than copying them.
    source->running = source->done = source->error = true;

    // The source sits at (10, 20) from plainNode, so the copy is expected at (40, 50).
    const auto copy = source->clone(source->position + QPointF(30, 30));

    EXPECT_NE(copy->uid, source->uid);
    // The uid keeps "upload_clothing_" as its prefix; only its tail differs from the source's.
    EXPECT_TRUE(copy->uid.startsWith(QStringLiteral("upload_clothing_")));
    EXPECT_EQ(copy->position, QPointF(40, 50));
    EXPECT_EQ(copy->config, source->config);
    EXPECT_EQ(copy->outputBytes, source->outputBytes);
    EXPECT_EQ(copy->filePath, source->filePath);
    EXPECT_FALSE(copy->running || copy->done || copy->error);
}

} // namespace
} // namespace velantis

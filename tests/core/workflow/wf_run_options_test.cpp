// The run-options sheet's content: when it opens, the result count and which options it offers.
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "core/workflow/wf_run_options.h"
#include "core/workflow/wf_state.h"

namespace velantis {
namespace {

// Builds a node at the origin from the blueprint that `WfBlueprint::byId` finds for `type`, so
// `type` must be an id it knows. Setting `outputBytes` when `withBytes` is true is what gives the
// node a result for the sheet's count.
std::shared_ptr<WfNode> node(const char* uid, const char* type, bool withBytes)
{
    auto made = std::make_shared<WfNode>(QString::fromLatin1(uid),
                                         *WfBlueprint::byId(QString::fromLatin1(type)), QPointF(0, 0));
    if (withBytes)
        made->outputBytes = QByteArray("bytes");
    return made;
}

// One graph variant for the sheet: whether the tryon node has a result, which uid is selected, the
// expected count line, and the expected option subtitles in their order.
struct SheetCase {
    const char* label;
    bool withTryonResult;
    std::optional<QString> selected;
    const char* countLine;
    QStringList subtitles;
};

// gtest prints a failing parameter through this, so it shows the case label and not the struct's
// raw bytes.
void PrintTo(const SheetCase& c, std::ostream* out)
{
    *out << c.label;
}

class WfRunOptionsSheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(WfRunOptionsSheet, OffersTheOptionsTheGraphAllows)
{
    const SheetCase& c = GetParam();
    WfState graph;
    // All three upload nodes carry bytes, yet every expected count line reads `0/1` or `1/1`, so
    // only the tryon node is counted.
    graph.addNode(node("u1", "upload_clothing", true));
    graph.addNode(node("u2", "upload_model", true));
    graph.addNode(node("u3", "upload_bg", true));
    graph.addNode(node("t", "tryon", c.withTryonResult));

    // The `false` second argument is the case that yields a sheet; the test at the end shows that
    // `true` yields none.
    const auto sheet = WfRunOptions::forGraph(graph, false, c.selected);

    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->countLine(), QString::fromUtf8(c.countLine));
    QStringList subtitles;
    // Subtitles are collected in option order, so the comparison checks the order as well as the
    // set.
    for (const auto& option : sheet->options)
        subtitles.append(option.subtitle);
    EXPECT_EQ(subtitles, c.subtitles);
}

// The subtitle of the option that every case offers first.
const QString runAll = QStringLiteral("Xóa kết quả cũ, chạy lại toàn bộ workflow");

// The "gone" case selects a uid that is not in the graph: the start-from option is still offered,
// with an empty name between the quotes. The name generator uses each label as the test name, so
// labels must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    WfGraphs, WfRunOptionsSheet,
    ::testing::Values(SheetCase{"UploadsDoNotCount", false, std::nullopt, "0/1 node đã có kết quả", {runAll}},
                      SheetCase{"ResultOffersContinue",
                                true,
                                std::nullopt,
                                "1/1 node đã có kết quả",
                                {runAll, QStringLiteral("Giữ 1 kết quả, chạy phần còn lại")}},
                      SheetCase{"SelectionOffersStartFrom",
                                false,
                                QStringLiteral("t"),
                                "0/1 node đã có kết quả",
                                {runAll, QStringLiteral("Bắt đầu từ \"AI Try-On\"")}},
                      SheetCase{"UnknownSelectionHasNoName",
                                false,
                                QStringLiteral("gone"),
                                "0/1 node đã có kết quả",
                                {runAll, QStringLiteral("Bắt đầu từ \"\"")}}),
    [](const ::testing::TestParamInfo<SheetCase>& param) { return std::string(param.param.label); });

// An empty graph yields no sheet even with the second argument false, and a non-empty graph yields
// none with it true.
TEST(WfRunOptions, NoSheetDuringARunOrForAnEmptyGraph)
{
    WfState graph;
    EXPECT_FALSE(WfRunOptions::forGraph(graph, false, std::nullopt).has_value());
    graph.addNode(node("t", "tryon", false));
    EXPECT_FALSE(WfRunOptions::forGraph(graph, true, std::nullopt).has_value());
}

} // namespace
} // namespace velantis

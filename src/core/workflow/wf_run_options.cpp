/*
 * Builds the run-options sheet for the graph as it is now and starts the chosen run. forGraph()
 * counts the process and ai nodes and those of them holding output bytes, then lists the choices:
 * running everything is always offered, continuing past done nodes only when some node has a
 * result, and starting from the selection only when a uid is given. start() hands the chosen
 * action to the shared WfRunEngine's runWorkflow() and returns without waiting.
 */
#include "core/workflow/wf_run_options.h"

#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"

namespace velantis {

std::optional<WfRunOptions> WfRunOptions::forGraph(const WfState& graph, bool running,
                                                   const std::optional<QString>& selectedUid)
{
    if (running || graph.persistNodes().isEmpty())
        return std::nullopt;

    WfRunOptions sheet;
    for (const auto& node : graph.persistNodes()) {
        const WfCat category = node->blueprint.category;
        if (category != WfCat::process && category != WfCat::ai)
            continue;
        // Only process and ai nodes are counted: with three such nodes, two holding bytes, the
        // sheet holds withResult 2 and resultCapable 3, and countLine() reads "2/3 node đã có kết
        // quả".
        ++sheet.resultCapable;
        if (node->outputBytes)
            ++sheet.withResult;
    }

    sheet.options.append({Action::runAll, QColor::fromRgba(0xFF2E7D32), QStringLiteral("play_arrow"),
                          QStringLiteral("Chạy tất cả từ đầu"),
                          QStringLiteral("Xóa kết quả cũ, chạy lại toàn bộ workflow")});
    if (sheet.withResult > 0) {
        sheet.options.append({Action::continueSkippingDone, QColor::fromRgba(0xFF0277BD),
                              QStringLiteral("skip_next"), QStringLiteral("Chạy tiếp (bỏ qua đã xong)"),
                              QStringLiteral("Giữ %1 kết quả, chạy phần còn lại").arg(sheet.withResult)});
    }
    // A selected uid the graph no longer holds still adds this option, with an empty name in its
    // subtitle.
    if (selectedUid) {
        const auto selected = graph.node(*selectedUid);
        const QString name = selected ? selected->blueprint.name : QString();
        sheet.options.append({Action::runFromSelected, QColor::fromRgba(0xFFE65100),
                              QStringLiteral("my_location"), QStringLiteral("Chạy từ node đang chọn"),
                              QStringLiteral("Bắt đầu từ \"") + name + QStringLiteral("\"")});
    }
    return sheet;
}

QString WfRunOptions::title()
{
    return QStringLiteral("Chạy Workflow");
}

QString WfRunOptions::cancelText()
{
    return QStringLiteral("Hủy");
}

void WfRunOptions::start(Action action, const std::optional<QString>& selectedUid)
{
    WfRunEngine& engine = WfRunEngine::instance();
    // The task runs on by itself; the sheet does not wait for the run.
    switch (action) {
    case Action::runAll:
        engine.runWorkflow(false);
        break;
    case Action::continueSkippingDone:
        engine.runWorkflow(true);
        break;
    case Action::runFromSelected:
        // The engine starts at the level holding this uid, or at the first level when no level
        // holds it.
        engine.runWorkflow(false, selectedUid);
        break;
    }
}

QString WfRunOptions::countLine() const
{
    return QStringLiteral("%1/%2 node đã có kết quả").arg(withResult).arg(resultCapable);
}

} // namespace velantis

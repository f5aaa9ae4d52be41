// The saved-workflow document of a 500-node, 600-connection graph: built from the graph into the JSON
// text a save sends, and read back from that text into the nodes and wires an open puts in place.
// No pictures: uploads and fetches are the network's time, not the document's.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <optional>

#include "bench_support.h"
#include "core/workflow/saved_workflow.h"
#include "core/workflow/wf_graph_snapshot.h"
#include "core/workflow/wf_serializer.h"
#include "core/workflow/wf_state.h"
#include "core/workflow/workflow_service.h"

namespace velantis {
namespace {

constexpr int kNodes = 500;
constexpr int kConnections = 600;

// The result of a task that finishes without waiting, which these ones do when no picture is involved.
template <class T> T finished(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto take = [](QCoro::Task<T> inner, std::optional<T>* out) -> QCoro::Task<void> {
        *out = co_await std::move(inner);
    };
    take(std::move(task), &result);
    if (!result)
        qFatal("the task waited for something");
    return std::move(*result);
}

// Node types taken in catalogue order, settings as the property panel writes them, wires between
// random pairs (the same ones on every run).
void fillGraph(WfState& graph)
{
    QRandomGenerator random(18);
    const QList<WfBlueprint>& catalogue = WfBlueprint::catalogue();
    for (int i = 0; i < kNodes; ++i) {
        const QVariantMap config{
            {"prompt", QStringLiteral("Người mẫu mặc áo dài đỏ, ánh sáng studio mềm, %1").arg(i)},
            {"count", i % 7},
            {"strength", 0.25 * (i % 4)},
            {"keepFace", i % 2 == 0},
            {"aspect", QStringLiteral("9:16")}};
        graph.addNode(std::make_shared<WfNode>(QStringLiteral("node_%1").arg(i),
                                               catalogue.at(i % catalogue.size()),
                                               QPointF(37.5 * (i % 40), 120.25 * (i / 40)), config));
    }
    for (int i = 0; i < kConnections; ++i) {
        const int from = int(random.bounded(kNodes));
        const int to = int(random.bounded(kNodes));
        graph.addConnection({QStringLiteral("node_%1").arg(from), QStringLiteral("node_%1").arg(to)});
    }
}

QByteArray buildDocument(const WfState& graph)
{
    const WfGraphSnapshot snapshot = WfGraphSnapshot::take(graph);
    const QList<QVariantMap> nodes = finished(WfSerializer::serializeNodesAsync(snapshot));
    const QList<QVariantMap> connections = WfSerializer::serializeConns(snapshot);
    const QJsonObject body = WorkflowService::buildDoc(QStringLiteral("Bộ chế tác"), nodes, connections);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void BM_BuildDocument(benchmark::State& state)
{
    WfState graph;
    fillGraph(graph);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = buildDocument(graph);
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["document_bytes"] = double(bytes);
}
BENCHMARK(BM_BuildDocument)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state)
{
    WfState graph;
    fillGraph(graph);
    const QByteArray text = buildDocument(graph);
    for (auto _ : state) {
        const QJsonObject fields = QJsonDocument::fromJson(text).object().value("fields").toObject();
        const SavedWorkflow workflow = SavedWorkflow::fromFirestore(QStringLiteral("w1"), fields);
        const WfSerializer::LoadedGraph loaded =
            finished(WfSerializer::deserializeAsync(workflow.nodes, workflow.connections));
        if (loaded.nodes.size() != kNodes || loaded.connections.size() != kConnections)
            state.SkipWithError("the document did not read back whole");
        benchmark::DoNotOptimize(loaded.nodes.constData());
    }
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velantis

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

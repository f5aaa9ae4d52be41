// The workflow run engine's own cost per node: nodes whose execution does nothing, as one level
// (batches of ten), as a chain (one level per node), as a fan-out (one node feeding all others) and
// as a fan-in (all others feeding one), with no screen attached; and the nearest-upstream lookup
// from the tail of a chain whose match is its head, the longest walk a lookup can make. The engine's
// only wait, the status clearing at the end, goes through a virtual clock, so a run costs one
// event-loop turn beyond its own work. Goal: at most 50 µs per node at 10 000 nodes.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.h"
#include "core/workflow/wf_node_executor.h"
#include "core/workflow/wf_product_services.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"
#include "support/run_task.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

enum class Shape { OneLevel, Chain, FanOut, FanIn };

QCoro::Task<void> doNothing(std::shared_ptr<WfNode>)
{
    co_return;
}

// The first node is an upload_model, the rest notes.
QList<std::shared_ptr<WfNode>> buildGraph(int count, Shape shape)
{
    QList<std::shared_ptr<WfNode>> nodes;
    QList<WfConnection> connections;
    for (int i = 0; i < count; ++i) {
        const char* type = i == 0 ? "upload_model" : "note";
        nodes.append(std::make_shared<WfNode>(QStringLiteral("node_%1").arg(i),
                                              *WfBlueprint::byId(QString::fromLatin1(type)), QPointF(i, 0)));
    }
    for (int i = 1; i < count; ++i) {
        switch (shape) {
        case Shape::OneLevel:
            break;
        case Shape::Chain:
            connections.append({nodes[i - 1]->uid, nodes[i]->uid});
            break;
        case Shape::FanOut:
            connections.append({nodes[0]->uid, nodes[i]->uid});
            break;
        case Shape::FanIn:
            connections.append({nodes[i]->uid, nodes[0]->uid});
            break;
        }
    }
    WfState::instance().replaceGraph(nodes, connections, std::nullopt, WfState::defaultWorkflowName());
    return nodes;
}

void perNode(benchmark::State& state, int count)
{
    state.counters["per_node"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void runEngine(benchmark::State& state, Shape shape)
{
    const int count = static_cast<int>(state.range(0));
    test::VirtualClock clock;
    test::ScopedClock scopedClock(clock);
    buildGraph(count, shape);
    WfRunEngine engine;
    engine.setExecutor(&doNothing);

    for (auto _ : state)
        test::runTask(engine.runWorkflow(false));

    perNode(state, count);
    WfState::instance().clearAll();
}

void BM_WfEngineOneLevel(benchmark::State& state)
{
    runEngine(state, Shape::OneLevel);
}

void BM_WfEngineChain(benchmark::State& state)
{
    runEngine(state, Shape::Chain);
}

void BM_WfEngineFanOut(benchmark::State& state)
{
    runEngine(state, Shape::FanOut);
}

void BM_WfEngineFanIn(benchmark::State& state)
{
    runEngine(state, Shape::FanIn);
}

void BM_WfUpstreamByTypeFromChainTail(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QList<std::shared_ptr<WfNode>> nodes = buildGraph(count, Shape::Chain);
    WfProductServices services;
    const WfNodeExecutor executor(WfState::instance(), services);
    const QString wanted = QStringLiteral("upload_model");

    for (auto _ : state) {
        const std::shared_ptr<WfNode> found = executor.getUpstreamByType(*nodes.last(), wanted);
        if (found != nodes.first())
            state.SkipWithError("the lookup did not reach the chain's head");
        benchmark::DoNotOptimize(found);
    }

    perNode(state, count);
    WfState::instance().clearAll();
}

BENCHMARK(BM_WfEngineOneLevel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WfEngineChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WfEngineFanOut)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WfEngineFanIn)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WfUpstreamByTypeFromChainTail)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velantis

int main(int argc, char** argv)
{
    velantis::bench::printEachLineAtOnce();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The workflow run engine's own cost per node: 1000 nodes whose execution does nothing, as one level
// (100 batches of ten) and as a chain (1000 levels), with no screen attached. The engine's only wait,
// the status clearing at the end, goes through a virtual clock, so a run costs one event-loop turn
// beyond its own work. Goal: at most 50 µs per node.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_state.h"
#include "support/run_task.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

QCoro::Task<void> doNothing(std::shared_ptr<WfNode>)
{
    co_return;
}

void buildGraph(int count, bool chain)
{
    const WfBlueprint& blueprint = *WfBlueprint::byId(QStringLiteral("note"));
    QList<std::shared_ptr<WfNode>> nodes;
    QList<WfConnection> connections;
    for (int i = 0; i < count; ++i) {
        nodes.append(std::make_shared<WfNode>(QStringLiteral("note_%1").arg(i), blueprint, QPointF(i, 0)));
        if (chain && i > 0)
            connections.append({nodes[i - 1]->uid, nodes[i]->uid});
    }
    WfState::instance().replaceGraph(nodes, connections, std::nullopt, WfState::defaultWorkflowName());
}

void runEngine(benchmark::State& state, bool chain)
{
    const int count = static_cast<int>(state.range(0));
    test::VirtualClock clock;
    test::ScopedClock scopedClock(clock);
    buildGraph(count, chain);
    WfRunEngine engine;
    engine.setExecutor(&doNothing);

    for (auto _ : state)
        test::runTask(engine.runWorkflow(false));

    state.counters["per_node"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    WfState::instance().clearAll();
}

void BM_WfEngineOneLevel(benchmark::State& state)
{
    runEngine(state, false);
}

void BM_WfEngineChain(benchmark::State& state)
{
    runEngine(state, true);
}

BENCHMARK(BM_WfEngineOneLevel)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WfEngineChain)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velantis

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Costs of the per-frame hub, timed routines and scenario execution, each next to
// a baseline measured in the same run (an empty frame; starting bare routines).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "framework/execution/Executor.h"

namespace {

using Vesk::Common::Action;
using Vesk::Common::FrameEventProvider;

// The world must stay declared above the provider: members are built in declaration order, and the
// provider's initializer creates its object in that world. The reference is to a component inside
// the world, so it must not be used after the hub is gone.
struct Hub {
    Engine::World world{std::make_unique<Engine::FixedStepClock>(1.0 / 60)};
    FrameEventProvider& provider =
        world.CreateObject("UpdateProvider").AddComponent<FrameEventProvider>();
};

void BM_EmptyFrame(benchmark::State& state) {
    Hub hub;
    for (auto _ : state) {
        hub.world.Frame();
    }
}
BENCHMARK(BM_EmptyFrame);

struct Subscriber {
    int ticks = 0;
    void Tick() { ++ticks; }
};

void BM_FrameWithSubscribers(benchmark::State& state) {
    Hub hub;
    // Sized once and never grown, since each subscription below binds the address of an element
    // and a reallocation would leave those addresses dangling.
    std::vector<Subscriber> subscribers(static_cast<std::size_t>(state.range(0)));
    for (auto& s : subscribers) {
        hub.provider.SubscribeUpdate(Action::Bind(&s, &Subscriber::Tick));
    }
    for (auto _ : state) {
        hub.world.Frame();
    }
    // Reads the first element, so the argument must be at least 1.
    benchmark::DoNotOptimize(subscribers.front().ticks);
}
BENCHMARK(BM_FrameWithSubscribers)->Arg(1000);

Engine::Routine WaitLong(double seconds) {
    co_await Engine::WaitSeconds{seconds};
}

void BM_FrameWithRoutinesWaitingOnSeconds(benchmark::State& state) {
    Hub hub;
    for (int i = 0; i < state.range(0); ++i) {
        // The waits run from 1,000,000 to 1,009,999 seconds for 10,000 routines. At a sixtieth of
        // a second per frame the earliest needs about 60 million frames, so the timed frames meet
        // routines that are still waiting.
        hub.provider.StartRoutine(WaitLong(1e6 + i));
    }
    for (auto _ : state) {
        hub.world.Frame();
    }
    // Read after the timed loop, so routines that ended early would show as a lower count.
    state.counters["waiting"] = static_cast<double>(hub.world.Routines().RunningCount());
}
BENCHMARK(BM_FrameWithRoutinesWaitingOnSeconds)->Arg(10000);

class ShortScenario final : public Vesk::Execution::Scenario<Hub> {
public:
    void SetEnvironment(Hub&) override {}
    Engine::Routine Run(Vesk::Common::IRoutineProvider&) override { co_return; }
};

Engine::Routine Nothing() {
    co_return;
}

// Baseline: starting the same number of bare routines that end at once.
void BM_BareRoutines(benchmark::State& state) {
    Hub hub;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            hub.provider.StartRoutine(Nothing());
        }
    }
    // Counts routines, not iterations: 3 iterations of 100,000 give 300,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareRoutines)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ShortScenarios(benchmark::State& state) {
    Hub hub;
    auto executor = Vesk::Execution::ExecuteCreator::Create<Hub>(hub.provider, hub);
    int done = 0;
    // One callback serves every scenario, which keeps its creation out of the timed loop. It
    // captures the counter by reference, so the counter must outlive each call.
    Action callback = Action::From([&] { ++done; });
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            executor->Execute(std::make_shared<ShortScenario>(), callback);
        }
        // Timed together with the starts, one frame per batch; the bare baseline runs none.
        hub.world.Frame();
    }
    benchmark::DoNotOptimize(done);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShortScenarios)->Arg(100000)->Unit(benchmark::kMillisecond);

// Scenarios that live one frame each, run side by side.
class OneFrameScenario final : public Vesk::Execution::Scenario<Hub> {
public:
    void SetEnvironment(Hub&) override {}
    Engine::Routine Run(Vesk::Common::IRoutineProvider&) override { co_await Engine::NextFrame{}; }
};

void BM_OneFrameScenarios(benchmark::State& state) {
    Hub hub;
    auto executor = Vesk::Execution::ExecuteCreator::Create<Hub>(hub.provider, hub);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            executor->Execute(std::make_shared<OneFrameScenario>());
        }
        // Comes after the whole batch is started, so the scenarios wait for their next frame
        // together, not one after another.
        hub.world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OneFrameScenarios)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// Runs start-up tasks as the game does: strictly in order on a queue initializer
// in a world, one frame at a time, and tells how the run ended.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/initialize/Initializer.h"
#include "platform/core/World.h"

namespace TestTasks {

struct Run {
    bool done = false;
    std::optional<std::string> error;  // "<what>" of the failure
    int frames = 0;
};

// `contexts`: a task, then the tasks it reads.
inline Run RunTasks(Engine::World& world, const std::vector<Vesk::Initialize::InitTaskPtr>& tasks,
                    Vesk::Initialize::IInitDependencies::DependencyList contexts = {},
                    int maxFrames = 600,
                    std::chrono::milliseconds frameSleep = std::chrono::milliseconds(0)) {
    using namespace Vesk::Initialize;
    Run run;
    QueueInitializer initializer(world);
    auto done = initializer.AddDone([&](Vesk::Common::IEnvironmental*) { run.done = true; });
    auto failed = initializer.AddError([&](IInitTask&, Failure failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            run.error = e.what();
        }
    });
    InitDependencies dependencies;
    for (const auto& task : tasks) {
        dependencies.Order().push_back(task);
    }
    dependencies.Dependencies() = std::move(contexts);
    initializer.Start(dependencies);
    while (!run.done && !run.error && run.frames < maxFrames) {
        world.Frame();
        ++run.frames;
        if (frameSleep.count() > 0) {
            std::this_thread::sleep_for(frameSleep);
        }
    }
    return run;
}

}  // namespace TestTasks

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace {

using Engine::Routine;

struct Host : Engine::Component {};

class RoutineTest : public ::testing::Test {
protected:
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.1)};
    Host& host = world.CreateObject("host").AddComponent<Host>();
    std::vector<std::string> log;
};

Routine Steps(std::vector<std::string>& log) {
    log.push_back("a");
    co_await Engine::NextFrame{};
    log.push_back("b");
    co_await Engine::WaitSeconds{0.25};
    log.push_back("c");
    co_await Engine::EndOfFrame{};
    log.push_back("d");
}

TEST_F(RoutineTest, FirstStepRunsBeforeStartReturnsAndWaitsAreHonoured) {
    auto handle = host.StartRoutine(Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    world.Frame();  // t=0.1
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    world.Frame();  // 0.2
    world.Frame();  // 0.3
    EXPECT_EQ(log.size(), 2u);
    world.Frame();  // 0.4 >= 0.1 + 0.25
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(handle.IsDone());
}

}  // namespace

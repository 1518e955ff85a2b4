// The world's URL opener: only http and https addresses reach its backend and its
// listeners; a headless world keeps them instead of starting a browser.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/UrlOpener.h"
#include "platform/core/World.h"
#include "tests/CaseNames.h"
#include "tests/platform/Support.h"

namespace {

using Engine::LogLevel;
using Testing::LogCapture;

// Sends addresses to the opener that a world provides and checks three things after each: the
// returned result, the recorded addresses and what listeners heard. The table of cases runs
// against the default backend, which records addresses. A later test puts in a backend that
// refuses, then returns to the default one.
struct UrlCase {
    std::string url;
    bool opened;
};

class UrlOpenerCases : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlOpenerCases, OpensOnlyHttpAndHttpsAndTellsListenersOfWhatItOpened) {
    Engine::World world;
    auto& opener = world.Service<Engine::UrlOpener>();
    std::vector<std::string> heard;
    auto token = opener.AddOpened([&](const std::string& url) { heard.push_back(url); });
    LogCapture log;

    EXPECT_EQ(opener.Open(GetParam().url), GetParam().opened);

    if (GetParam().opened) {
        EXPECT_EQ(opener.Recorded(), std::vector<std::string>{GetParam().url});
        EXPECT_EQ(heard, std::vector<std::string>{GetParam().url});
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    } else {
        EXPECT_TRUE(opener.Recorded().empty());
        EXPECT_TRUE(heard.empty());
        // Exactly one warning, so both a silent refusal and a repeated one fail the test.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    }
}

// The refused cases are an empty address, two other schemes, an https address with a space in it,
// and text shaped like a command line option.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlOpenerCases,
    ::testing::Values(UrlCase{"https://discord.gg/halcyra", true},
                      UrlCase{"http://example.com/club?id=1", true}, UrlCase{"", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"https://example.com/a b", false}, UrlCase{"--new-window", false}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.url); });

// A backend that refuses: the address is said to be not opened and no listener
// hears of it.
class Refusing final : public Engine::IUrlBackend {
public:
    bool Open(const std::string& url) override {
        asked.push_back(url);
        return false;
    }
    std::vector<std::string> asked;
};

TEST(UrlOpenerTest, BackendThatFailsReportsNotOpenedAndNoListenerHears) {
    Engine::World world;
    auto& opener = world.Service<Engine::UrlOpener>();
    auto backend = std::make_unique<Refusing>();
    // Taken before the move, as the opener owns the backend afterwards. The pointer is not used
    // again once SetBackend replaces that backend below.
    auto* refusing = backend.get();
    opener.SetBackend(std::move(backend));
    int heard = 0;
    auto token = opener.AddOpened([&](const std::string&) { ++heard; });

    EXPECT_FALSE(opener.Open("https://example.com"));
    // The address did reach the backend, so the false result comes from its refusal and not from
    // the check of the address.
    EXPECT_EQ(refusing->asked, std::vector<std::string>{"https://example.com"});
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(opener.Recorded().empty());

    // Null puts a fresh recording backend back.
    opener.SetBackend(nullptr);
    EXPECT_TRUE(opener.Open("https://example.com/2"));
    EXPECT_EQ(opener.Recorded(), std::vector<std::string>{"https://example.com/2"});
    // Goes from 0 to 1: the listener added before the change of backend is still subscribed.
    EXPECT_EQ(heard, 1);
}

TEST(UrlOpenerTest, EachWorldHasItsOwnOpener) {
    Engine::World first;
    Engine::World second;
    first.Service<Engine::UrlOpener>().Open("https://example.com/first");
    EXPECT_TRUE(second.Service<Engine::UrlOpener>().Recorded().empty());
}

}  // namespace

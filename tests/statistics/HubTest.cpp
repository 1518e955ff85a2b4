// The analytics hub and its adapters: each service's form of an event, the order
// of the services, the attribution registry and the factory.

#include <gtest/gtest.h>

#include "../CaseNames.h"
#include "StatisticsTestSupport.h"

namespace {

using namespace StatisticsTest;
using StatisticsVesk::Parameters;
using StatisticsVesk::SDKType;

class HubTest : public ::testing::Test {
protected:
    HubTest() { ResetProcessWide(); }
    // The body of the destructor runs before the members are destroyed, so the reset comes while
    // the services that the hub points to still exist.
    ~HubTest() override { ResetProcessWide(); }

    // Initialize builds the adapters from the configuration, so the configuration and the services
    // have to be set before it. The result refers to the one process-wide hub, so a second call
    // changes what an earlier reference sees.
    StatisticsVesk::Statistics& Hub(std::vector<SDKType> enabled) {
        auto& hub = StatisticsVesk::Statistics::GetInstance();
        hub.SetConfig(ConfigWith(std::move(enabled)));
        hub.SetServices(&services);
        hub.Initialize();
        return hub;
    }

    // "scene_start" as the controller sends it with an audio controller.
    static Parameters SceneStart() {
        // The values cover text, a float and a boolean, so one event shows how a service writes
        // each of these types. The adapters keep this order.
        return {{"episode_id", std::string("last_train")},
                {"scene_id", std::string("platform")},
                {"device_volume", 0.5f},
                {"music_muted", false},
                {"playtime", std::string("00:00:07")}};
    }

    RecordingServices services;
    LogRecord log;
};

struct FormCase {
    SDKType type;
    // The name under which the recording services file the lines. It is not the adapter's type
    // name, which ends in "Statistics".
    std::string service;
    std::string expected;
};
class ServiceForm : public HubTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ServiceForm, IsWhatTheServiceTakes) {
    // Needed for the Attribution case, since that adapter sends registered events with a token.
    // The token shows up in that case alone.
    StatisticsVesk::AttributionStatistics::AddEventData("scene_start", "ss03kd");
    auto& hub = Hub({GetParam().type});
    auto parameters = SceneStart();
    hub.Event(std::string("scene_start"), &parameters);
    auto lines = services.Lines(GetParam().service);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], GetParam().expected);
}

// The two services with parameters use different type words, such as text and string or floating
// and double, and both turn the boolean into the text "False". Social gets null in place of the
// parameters, and Attribution gets the token without the event's parameters.
INSTANTIATE_TEST_SUITE_P(
    Hub, ServiceForm,
    ::testing::Values(
        FormCase{SDKType::Platform, "Platform",
                 R"(scene_start [{"name":"episode_id","type":"text","value":"last_train"},)"
                 R"({"name":"scene_id","type":"text","value":"platform"},)"
                 R"({"name":"device_volume","type":"floating","value":0.5},)"
                 R"({"name":"music_muted","type":"text","value":"False"},)"
                 R"({"name":"playtime","type":"text","value":"00:00:07"}])"},
        FormCase{SDKType::CustomEvents, "CustomEvents",
                 R"(scene_start [{"name":"episode_id","type":"string","value":"last_train"},)"
                 R"({"name":"scene_id","type":"string","value":"platform"},)"
                 R"({"name":"device_volume","type":"double","value":0.5},)"
                 R"({"name":"music_muted","type":"string","value":"False"},)"
                 R"({"name":"playtime","type":"string","value":"00:00:07"}])"},
        FormCase{SDKType::Social, "Social", "scene_start null"},
        FormCase{SDKType::Attribution, "Attribution", R"(scene_start {"token":"ss03kd"})"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.service); });

TEST_F(HubTest, IntegersKeepTheirWidthPerService) {
    auto& hub = Hub({SDKType::Platform, SDKType::CustomEvents});
    // Five thousand million does not fit in 32 bits. Platform calls both widths integer, while
    // CustomEvents separates int from long.
    Parameters parameters{{"count", 3}, {"big", std::int64_t{5'000'000'000}}, {"ratio", 0.25}};
    hub.Event(std::string("sizes"), &parameters);
    EXPECT_EQ(services.Lines("Platform").at(0),
              R"(sizes [{"name":"count","type":"integer","value":3},)"
              R"({"name":"big","type":"integer","value":5000000000},)"
              R"({"name":"ratio","type":"floating","value":0.25}])");
    EXPECT_EQ(services.Lines("CustomEvents").at(0),
              R"(sizes [{"name":"count","type":"int","value":3},)"
              R"({"name":"big","type":"long","value":5000000000},)"
              R"({"name":"ratio","type":"double","value":0.25}])");
}

TEST_F(HubTest, TheCustomServiceGetsNoParametersWhenThereIsNoMap) {
    auto& hub = Hub({SDKType::CustomEvents, SDKType::Platform});
    // A null map reaches the two services differently: as null for CustomEvents and as an empty
    // array for Platform.
    hub.Event(std::string("bare"), nullptr);
    EXPECT_EQ(services.Lines("CustomEvents").at(0), "bare null");
    EXPECT_EQ(services.Lines("Platform").at(0), "bare []");
}

TEST_F(HubTest, EntriesWithoutANameOrAValueAreSkippedAndLogged) {
    auto& hub = Hub({SDKType::Platform});
    // One entry has no name, one has no value and one is complete. The bad ones come first, which
    // shows that skipping them does not end the loop.
    Parameters parameters{{"", 1}, {"gone", std::monostate{}}, {"kept", 2}};
    hub.Event(std::string("partial"), &parameters);
    EXPECT_EQ(services.Lines("Platform").at(0),
              R"(partial [{"name":"kept","type":"integer","value":2}])");
    EXPECT_TRUE(log.HasError("Statistics Parameter ID is null"));
    EXPECT_TRUE(log.HasError("Statistics Parameter VALUE is null"));
}

TEST_F(HubTest, ServicesReceiveTheEventInTheConfiguredOrder) {
    // Without this registration Attribution would log an error and send nothing, and the count at
    // the end would fail.
    StatisticsVesk::AttributionStatistics::AddEventData("choice", "ch01fq");
    auto& hub = Hub({SDKType::Platform, SDKType::Attribution});
    Parameters parameters{{"choice_id", 1}};
    hub.Event(std::string("choice"), &parameters);
    std::vector<std::string> adapters;
    for (const auto& line : log.debug) {
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. It picks the line logged for each adapter out of the other debug output.
        if (line.rfind("statisticsService:", 0) == 0) {
            adapters.push_back(line);
        }
    }
    EXPECT_EQ(adapters, (std::vector<std::string>{"statisticsService:PlatformStatistics",
                                                  "statisticsService:AttributionStatistics"}));
    EXPECT_EQ(services.Lines("Platform").size(), 1u);
    EXPECT_EQ(services.Lines("Attribution").size(), 1u);
}

TEST_F(HubTest, ANullEventIdReachesNoService) {
    auto& hub = Hub({SDKType::Platform, SDKType::Social});
    hub.Event(std::nullopt, nullptr);
    // Either no sink was ever created or the sinks hold nothing; the test accepts both.
    EXPECT_TRUE(services.sinks.empty() ||
                (services.Lines("Platform").empty() && services.Lines("Social").empty()));
    EXPECT_TRUE(log.HasError("Statistics: Event id is null"));
}

TEST_F(HubTest, AnUnregisteredEventIsLoggedByAttributionAndStillSentToTheOthers) {
    // Attribution stands first in the list, so the event reaching Platform shows that the error
    // does not stop the loop over the services.
    auto& hub = Hub({SDKType::Attribution, SDKType::Platform});
    hub.Event(std::string("unknown_event"), nullptr);
    EXPECT_TRUE(log.HasError(" Attribution event unknown_event is not registered "));
    EXPECT_TRUE(services.Lines("Attribution").empty());
    EXPECT_EQ(services.Lines("Platform").size(), 1u);
}

TEST_F(HubTest, AnEventWithoutATokenIsNotSentToAttribution) {
    StatisticsVesk::AttributionStatistics::AddEventData("tokenless", "");
    auto& hub = Hub({SDKType::Attribution});
    hub.Event(std::string("tokenless"), nullptr);
    EXPECT_TRUE(services.Lines("Attribution").empty());
    // A registered event with no token gives a warning, whereas an unregistered one gives an
    // error. The two spaces after the event name are part of the message and must match.
    EXPECT_TRUE(log.HasWarning(" Attribution token for event tokenless  is not defined"));
}

TEST_F(HubTest, ASecondRegistrationIsReportedAndTheFirstKept) {
    StatisticsVesk::AttributionStatistics::AddEventData("choice", "first");
    // The id decides, and the later token does not overwrite the earlier one.
    StatisticsVesk::AttributionStatistics::AddEventData("choice", "second");
    EXPECT_TRUE(log.HasError("Statistics: Event with ID already exists: choice"));
    EXPECT_EQ(StatisticsVesk::AttributionStatistics::Events().at("choice").attributionToken,
              "first");
}

TEST_F(HubTest, AnUnknownServiceTypeIsLoggedAndSkipped) {
    // The valid type stands between two bad ones, so the hub has to carry on after a failure. A
    // value with no name in the enum is reported by its number.
    auto& hub = Hub({SDKType::Undefined, SDKType::Platform, static_cast<SDKType>(9)});
    ASSERT_EQ(hub.StatisticsServices().size(), 1u);
    EXPECT_EQ(hub.StatisticsServices()[0]->TypeName(), "PlatformStatistics");
    EXPECT_TRUE(log.HasError("Unhandled SDK type Undefined"));
    EXPECT_TRUE(log.HasError("Unhandled SDK type 9"));
}

TEST(StatisticsFactory, MakesTheAdapterOfEachTypeAndRefusesOthers) {
    using StatisticsVesk::StatisticsFactory;
    EXPECT_EQ(StatisticsFactory::Create(SDKType::Social)->TypeName(), "SocialStatistics");
    EXPECT_EQ(StatisticsFactory::Create(SDKType::Platform)->TypeName(), "PlatformStatistics");
    EXPECT_EQ(StatisticsFactory::Create(SDKType::CustomEvents)->TypeName(),
              "CustomEventStatistics");
    EXPECT_EQ(StatisticsFactory::Create(SDKType::Attribution)->TypeName(), "AttributionStatistics");
    try {
        // The factory itself throws. The hub test above sees the same text in the log, and there
        // the remaining types are still created.
        StatisticsFactory::Create(SDKType::Undefined);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unhandled SDK type Undefined");
    }
}

TEST_F(HubTest, InitializeReplacesTheAdapterList) {
    auto& hub = Hub({SDKType::Platform, SDKType::Social});
    EXPECT_EQ(hub.StatisticsServices().size(), 2u);
    // The call works on the same hub, so the earlier reference shows the new list. If Initialize
    // appended, the size would be 3.
    Hub({SDKType::Social});
    EXPECT_EQ(hub.StatisticsServices().size(), 1u);
}

}  // namespace

// The statistics events table "Statistics": its entries, and the place of every
// fault in a table that is not one.

#include <gtest/gtest.h>

#include "../CaseNames.h"
#include "StatisticsTestSupport.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"

namespace {

using StatisticsVesk::AttributionEventTable;

// Reads the real data file, found through a folder set at build time. The ids are listed by hand,
// so a new event of the game is covered only once it is added here.
TEST(EventsTable, TheShippedTableGivesEveryEventOfTheGameAToken) {
    auto text = Engine::ReadFile(std::string(STORIES_DATA_DIR) + "/Statistics.json");
    ASSERT_TRUE(text);
    auto table = AttributionEventTable::Parse(*text, "Statistics.json");
    for (const char* id :
         {"choice", "premium_choice", "scene_start", "scene_finish", "restart_episode",
          "push_launch", "episode_finish", "social_open", "game_start", "play_time_5_min",
          "play_time_15_min", "play_time_30_min", "play_time_60_min"}) {
        const auto* entry = table.Find(id);
        // Has to stop the test, since the entry is dereferenced next; the id is printed to show
        // which event is missing.
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_FALSE(entry->Attribution_token().empty()) << id;
    }
}

// The ids are not in alphabetical order, so a table that sorted them would fail. The entries also
// show a token given, null and left out; null reads as an empty text.
TEST(EventsTable, KeepsTheEntriesInOrder) {
    auto table = AttributionEventTable::Parse(
        R"({"EventsTable": [{"id": "b", "attribution_token": "t1"},
                            {"id": "a", "attribution_token": null}, {"id": "c"}]})",
        "Statistics.json");
    ASSERT_EQ(table.Size(), 3u);
    EXPECT_EQ(table.Entries()[0].Id(), "b");
    EXPECT_EQ(table.Entries()[0].Attribution_token(), "t1");
    EXPECT_EQ(table.Entries()[1].Attribution_token(), "");
    EXPECT_EQ(table.Entries()[2].Id(), "c");
}

// One faulty table and the full error expected for it. An empty message means that only the
// refusal is checked, not its wording.
struct BadTable {
    std::string name;
    std::string text;
    std::string message;
};
class BrokenTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(BrokenTable, IsRefusedNamingThePlace) {
    // Uses try and catch because the text of the error is compared too. FAIL returns from the
    // test, and an exception of another type is not caught here, so the test runner reports it as
    // a failure.
    try {
        AttributionEventTable::Parse(GetParam().text, "Statistics.json");
        FAIL() << "read without error";
    } catch (const Engine::JsonError& e) {
        if (!GetParam().message.empty()) {
            EXPECT_EQ(std::string(e.what()), GetParam().message);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EventsTable, BrokenTable,
    ::testing::Values(
        BadTable{"duplicate id", "{\"EventsTable\": [\n{\"id\": \"a\"},\n{\"id\": \"a\"}]}",
                 "Statistics.json:3:8: the event \"a\" is already in the table "
                 "(at /EventsTable/1/id)"},
        BadTable{"no table", "{}",
                 "Statistics.json:1:1: the required key \"EventsTable\" is missing"},
        BadTable{"unknown member", R"({"EventsTable": [{"id": "a", "token": "x"}]})",
                 "Statistics.json:1:39: not a member of an event (\"id\", "
                 "\"attribution_token\") (at /EventsTable/0/token)"},
        BadTable{"entry without id", R"({"EventsTable": [{"attribution_token": "x"}]})",
                 "Statistics.json:1:18: the required key \"id\" is missing (at /EventsTable/0)"},
        BadTable{"id not a text", R"({"EventsTable": [{"id": 5}]})",
                 "Statistics.json:1:25: expected a text, found a number "
                 "(at /EventsTable/0/id)"},
        BadTable{"token too long",
                 "{\"EventsTable\": [{\"id\": \"a\", \"attribution_token\": \"" +
                     std::string(300, 't') + "\"}]}",
                 "Statistics.json:1:51: a text of more than 256 bytes "
                 "(at /EventsTable/0/attribution_token)"},
        BadTable{"not json", "{\"EventsTable\": [", ""}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST(EventsTable, TooLargeATableIsRefused) {
    // Apart from its length this is a valid, empty table, so the size alone can be the reason for
    // the refusal. The text around the blanks puts it 19 bytes over the limit.
    std::string text =
        "{\"EventsTable\": [" + std::string(AttributionEventTable::kMaxBytes, ' ') + "]}";
    EXPECT_THROW(AttributionEventTable::Parse(text, "Statistics.json"), Engine::JsonError);
}

TEST(EventsTable, TooManyEntriesAreRefused) {
    std::string text = "{\"EventsTable\": [";
    // The loop includes the limit itself and so writes one entry too many. The ids e0, e1 and so
    // on all differ, which rules out the duplicate check as the cause.
    for (std::size_t i = 0; i <= AttributionEventTable::kMaxEntries; ++i) {
        text += (i ? ",{\"id\":\"e" : "{\"id\":\"e") + std::to_string(i) + "\"}";
    }
    text += "]}";
    EXPECT_THROW(AttributionEventTable::Parse(text, "Statistics.json"), Engine::JsonError);
}

}  // namespace

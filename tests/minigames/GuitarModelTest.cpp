// The guitar minigame's model and data file: what a share of hits gives with the
// data's thresholds, what the end and restart buttons do to the result, and the
// data file an author writes, read or refused with its place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../CaseNames.h"
#include "minigames/MinigameModelCreator.h"
#include "minigames/guitar/GuitarMinigameModel.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace {

using Stories::Minigames::Guitar::GuitarMinigameModel;
using Stories::Minigames::Guitar::ReadGuitarMinigameData;

// Builds the data file's text with time points 1, 1.5, 2 and so on. Two notes give "1.000000,
// 1.500000", and 0 notes an empty list. The thresholds can be set by the caller and are otherwise
// 80 and 50.
std::string Song(int notes, int good = 80, int normal = 50) {
    std::string points;
    for (int i = 0; i < notes; ++i) {
        points += (i ? ", " : "") + std::to_string(1.0 + 0.5 * i);
    }
    return R"({"Id": "song", "MusicTrack": "Audio/Minigames/music", "SoundTrack": "Audio/Minigames/guitar",
      "ApplauseHeightTrack": "Audio/Minigames/cheers", "ApplauseLowTrack": "Audio/Minigames/claps",
      "StartDelay": 1.5, "EndDelay": 1,
      "MinigameRezultData": {"GoodPercent": )" +
           std::to_string(good) + R"(, "NormalPercent": )" + std::to_string(normal) + R"(},
      "NoteSpawnerData": {"NoteFallingTime": 1.2, "TimePoints": [)" +
           points + "]}}";
}

// `applause` is the last part of the expected track's path, since that is how the model names its
// tracks.
struct Share {
    int notes;
    int hits;
    int result;
    const char* applause;
};

class ResultOfHits : public ::testing::TestWithParam<Share> {};

TEST_P(ResultOfHits, FollowsTheThresholdsOfTheData) {
    const Share share = GetParam();
    GuitarMinigameModel model;
    model.Init(Song(share.notes));
    // The model is told only of hits. The number of notes comes from the time points read by
    // Init(), so misses need no call.
    for (int i = 0; i < share.hits; ++i) {
        model.AddPoint();
    }
    EXPECT_EQ(model.GetRezult(), share.result);
    EXPECT_EQ(model.GetApplauseTrack().Value(), share.applause);
    // GetRezult() works the result out from the current count, while Rezult() is the stored one.
    // It must hold kNoResult until End(), or a link could match a game that is not over.
    EXPECT_EQ(model.Rezult(), GuitarMinigameModel::kNoResult) << "no result before the end";
    model.End();
    EXPECT_EQ(model.Rezult(), share.result);
    // End() clears the count as well as storing the result, so from here on the result has to be
    // read with Rezult().
    EXPECT_EQ(model.Points(), 0);
    // Exactly one of the three choices may match, so a stored result opens a single link.
    for (int choice = 0; choice < 3; ++choice) {
        EXPECT_EQ(model.Match(choice), choice == share.result) << "choice " << choice;
    }
}

// Rows on and beside each threshold: 16 of 20 is 80% and 15 is 75%, 10 is 50% and 9 is 45%. With
// three notes the share is not a whole number: 2 of 3 is about 66.7% and gives the middle result.
const Share kShares[] = {
    {20, 16, 2, "cheers"}, {20, 10, 1, "claps"}, {20, 9, 0, ""},     {20, 20, 2, "cheers"},
    {20, 15, 1, "claps"},  {20, 0, 0, ""},       {3, 2, 1, "claps"}, {3, 3, 2, "cheers"},
};

INSTANTIATE_TEST_SUITE_P(Shares, ResultOfHits, ::testing::ValuesIn(kShares), [](const auto& info) {
    return TestCases::Name(info.index, std::to_string(info.param.hits) + " of " +
                                           std::to_string(info.param.notes) + " give " +
                                           std::to_string(info.param.result));
});

TEST(GuitarModel, ASongWithoutNotesGivesTheLowestResultWithAWarning) {
    std::vector<std::string> lines;
    // The lambda writes into `lines` by reference, so `lines` is declared first and outlives the
    // listener. The returned handle is held in a variable to the end of the test.
    auto listening = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
        if (level == Engine::LogLevel::Warning) {
            lines.push_back(line);
        }
    });
    GuitarMinigameModel model;
    // The second argument is the name of the data's source, which the warning has to repeat so
    // that an author can find the file.
    model.Init(Song(0), "Minigames/Silent.json");
    EXPECT_EQ(model.GetRezult(), GuitarMinigameModel::kBad);
    EXPECT_TRUE(model.GetApplauseTrack().Value().empty());
    model.End();
    EXPECT_TRUE(model.Match(0));
    EXPECT_FALSE(model.Match(2)) << "no notes must not give the best result";
    // One warning for the whole life of the model: asking for the result, the applause and the end
    // must not repeat it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Minigames/Silent.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("no time points"), std::string::npos) << lines[0];
}

TEST(GuitarModel, RestartClearsTheCountAndKeepsTheEarlierResult) {
    GuitarMinigameModel model;
    model.Init(Song(4));
    for (int i = 0; i < 4; ++i) {
        model.AddPoint();
    }
    model.End();
    ASSERT_EQ(model.Rezult(), GuitarMinigameModel::kGood);
    // Restart() touches the count and not the stored result, so a player who leaves without the
    // end button keeps the earlier one.
    model.Restart();
    EXPECT_EQ(model.Points(), 0);
    EXPECT_EQ(model.Rezult(), GuitarMinigameModel::kGood) << "until the end button again";
    // No points were added after Restart(), so this End() stores 0 of 4 over the earlier best
    // result: the latest run counts, not the best.
    model.End();
    EXPECT_EQ(model.Rezult(), GuitarMinigameModel::kBad);
}

TEST(GuitarModel, TracksAreNamedByTheLastPartOfTheirPaths) {
    GuitarMinigameModel model;
    model.Init(Song(2));
    EXPECT_EQ(model.Music().Value(), "music");
    EXPECT_EQ(model.Sound().Value(), "guitar");
    // The full path is kept beside the short name, so neither has to be worked out from the other.
    EXPECT_EQ(model.MusicResourcePath(), "Audio/Minigames/music");
    EXPECT_FLOAT_EQ(model.StartDelay(), 1.5f);
    EXPECT_FLOAT_EQ(model.EndDelay(), 1.0f);
    EXPECT_FLOAT_EQ(model.NoteFallingTime(), 1.2f);
    EXPECT_EQ(model.TimePoints().size(), 2u);
}

TEST(MinigameModelCreator, MakesTheGuitarGameByItsNameInAnyCase) {
    EXPECT_EQ(Stories::Minigames::ParseMinigameType("guitar"),
              Stories::Minigames::MinigameType::Guitar);
    EXPECT_EQ(Stories::Minigames::ParseMinigameType("GUITAR"),
              Stories::Minigames::MinigameType::Guitar);
    // An unknown name is an error and does not fall back to some default game.
    EXPECT_THROW(Stories::Minigames::ParseMinigameType("drums"), std::invalid_argument);
}

// Data files an author might write, refused with the place.
struct BadData {
    const char* text;
    // Looked for with find(), so a row needs only a telling part of the message and the rest of
    // the wording may change.
    const char* reason;
    // Compared whole. It is a JSON Pointer with array items counted from 0, so
    // /NoteSpawnerData/TimePoints/1 is the second time point.
    const char* pointer;
};

class RefusedData : public ::testing::TestWithParam<BadData> {};

TEST_P(RefusedData, NamesTheFileAndThePlace) {
    // Caught by hand instead of with EXPECT_THROW, because the fields of the exception are what is
    // tested. An exception of another type leaves the test and fails it.
    try {
        ReadGuitarMinigameData(GetParam().text, "Minigames/Song.json");
        FAIL() << "read";
    } catch (const Engine::JsonError& e) {
        EXPECT_EQ(e.Source(), "Minigames/Song.json");
        EXPECT_NE(e.Reason().find(GetParam().reason), std::string::npos) << e.what();
        EXPECT_EQ(e.Pointer(), GetParam().pointer) << e.what();
        // The texts are one line long, so it is enough that a line number was set at all.
        EXPECT_GT(e.Line(), 0) << e.what();
    }
}

// Wrong types, values out of range, and a list where an object belongs. 601 is one second over the
// longest delay. A falling time of 0 is refused although a delay has only to be 0 or more, and
// 50.5 is refused because percentages are whole numbers.
const BadData kBadData[] = {
    {R"({"StartDelay": "soon"})", "expected", "/StartDelay"},
    {R"({"StartDelay": -1})", "0 or more", "/StartDelay"},
    {R"({"EndDelay": 601})", "at most 600 seconds", "/EndDelay"},
    {R"({"NoteSpawnerData": {"TimePoints": [1, "two"]}})", "expected",
     "/NoteSpawnerData/TimePoints/1"},
    {R"({"NoteSpawnerData": {"TimePoints": [1, -2]}})", "0 or more",
     "/NoteSpawnerData/TimePoints/1"},
    {R"({"NoteSpawnerData": {"NoteFallingTime": 0}})", "more than 0",
     "/NoteSpawnerData/NoteFallingTime"},
    {R"({"MinigameRezultData": {"GoodPercent": 180}})", "", "/MinigameRezultData/GoodPercent"},
    {R"({"MinigameRezultData": {"NormalPercent": 50.5}})", "", "/MinigameRezultData/NormalPercent"},
    {R"({"MusicTrack": 7})", "expected", "/MusicTrack"},
    {R"(["StartDelay", 1])", "expected", ""},
};

// The names come from the JSON itself, full of characters gtest does not accept in a test name, so
// they go through TestCases::Name with the row's index.
INSTANTIATE_TEST_SUITE_P(Texts, RefusedData, ::testing::ValuesIn(kBadData), [](const auto& info) {
    return TestCases::Name(info.index, info.param.text);
});

TEST(GuitarData, RefusesMoreTimePointsThanAnySong) {
    // One point to begin with and kMaxTimePoints more from the loop make one too many. With a
    // limit of 3 the list would be "0,1,1,1", four points.
    std::string points = "0";
    for (std::size_t i = 0; i < Stories::Minigames::Guitar::kMaxTimePoints; ++i) {
        points += ",1";
    }
    EXPECT_THROW(ReadGuitarMinigameData(R"({"NoteSpawnerData": {"TimePoints": [)" + points + "]}}",
                                        "big.json"),
                 Engine::JsonError);
}

TEST(GuitarData, SkipsKeysItDoesNotKnow) {
    // Besides the unknown key, nearly everything else is left out: missing keys are no error
    // either, and missing time points give an empty list.
    auto data = ReadGuitarMinigameData(R"({"Tempo": 120, "StartDelay": 2})", "song.json");
    EXPECT_FLOAT_EQ(data.StartDelay, 2.0f);
    EXPECT_TRUE(data.NoteSpawnerData.TimePoints.empty());
}

}  // namespace

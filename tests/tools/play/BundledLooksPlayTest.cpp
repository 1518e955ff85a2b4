// The bundled story's looks and its guitar played by a script, as a player does
// from a first start: each of its six customization screens dragged to another
// item (one of them paid for) and chosen, the guitar played note by note, and
// then the save file in the data folder read back: the looks chosen and what
// is left of the balance after the payment.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "platform/core/JsonValue.h"

namespace {

namespace fs = std::filesystem;
using namespace PlayTest;

// One customization screen of the story: how the script drags its carousel
// (one item is 330 reference pixels; to the left brings the next item in) and
// what the player then owns.
struct LookStep {
    const char* mode;  // the screen's mode in the transcript
    const char* part;  // the look part in the transcript and the save
    std::vector<int> drags;
    const char* item;  // the item chosen
    int cost;          // what it cost
};

// The heroine's look along the story: a darker skin, the long hair, red hair
// (5 of the 10 crystals a new game has), blue eyes; a circle and a frame tried
// on and given back (the first item there, and the last one, round the end of
// the ring), since the rest of the balance pays for neither.
const LookStep kLooks[] = {
    {"BodyColor", "bodyColor", {-330, -330}, "dark", 0},
    {"HairStyle", "hair", {-330}, "long", 0},
    {"HairColor", "hairColor", {-330, -330}, "red", 5},
    {"EyesColor", "eyeColor", {-330}, "blue", 0},
    {"EmotionCircle", "emotionCircle", {-330, 330}, "plain", 0},
    {"Frame", "frame", {330, -330}, "plain", 0},
};
constexpr int kNewGameCrystals = 10;

std::string LooksAndGuitarScript() {
    std::string script = kStartStory;
    for (const auto& look : kLooks) {
        if (std::string(look.mode) == "HairColor") {
            // The free answer in the carriage: the looks are the only payment.
            script += "auto until node node=carriage_choice\nanswer 1\n";
        }
        // The story's own lines play by themselves up to each screen.
        script += "auto until customization mode=" + std::string(look.mode) + "\n";
        for (int dx : look.drags) {
            script += "drag " + std::to_string(dx) + "\n";  // each waits for the ring to rest
        }
        script += "choose\n";
    }
    // The guitar taken up on the square: play on its info screen, every one of
    // its twenty notes hit, then continue on its end screen.
    script +=
        "auto until node node=square_ask\n"
        "answer 1\n"
        "auto until node node=square_guitar\n"
        "wait 1\n"
        "tap\n"
        "hit 20\n"
        "until minigame\n"
        "wait 1\n"
        "tap\n"
        "until node node=square_played_well\n";
    return script;
}

int Crystals(const Engine::JsonValue& resources) {
    return static_cast<int>(Member(resources, "crystals").AsInt());
}

TEST_F(PlayRun, TheBundledStorysLooksAndGuitarEndInTheSaveWithTheBalanceAfterThePayment) {
    auto o = Play("--no-draw --script -", LooksAndGuitarScript());
    ASSERT_EQ(o.EndReason(), "script") << o.errors << o.raw;
    EXPECT_EQ(o.code, 0) << o.errors;
    EXPECT_EQ(o.First("error"), nullptr) << o.First("error")->text;

    // Each screen offered its items and stored the one chosen, at its price.
    const auto screens = o.Every("customization");
    const auto looks = o.Every("look");
    ASSERT_EQ(screens.size(), std::size(kLooks)) << o.raw;
    ASSERT_EQ(looks.size(), std::size(kLooks)) << o.raw;
    int paid = 0;
    for (std::size_t i = 0; i < std::size(kLooks); ++i) {
        const auto& want = kLooks[i];
        EXPECT_EQ(Member(screens[i]->value, "mode").AsString(), want.mode) << screens[i]->text;
        EXPECT_EQ(Member(looks[i]->value, "character").AsString(), "heroine") << looks[i]->text;
        EXPECT_EQ(Member(looks[i]->value, "part").AsString(), want.part) << looks[i]->text;
        EXPECT_EQ(Member(looks[i]->value, "item").AsString(), want.item) << looks[i]->text;
        EXPECT_EQ(Member(looks[i]->value, "cost").AsInt(), want.cost) << looks[i]->text;
        paid += want.cost;
    }
    const auto runs = o.Every("minigame");
    ASSERT_EQ(runs.size(), 1u) << o.raw;
    EXPECT_EQ(Member(runs[0]->value, "hits").AsInt(), 20) << runs[0]->text;
    EXPECT_EQ(Member(runs[0]->value, "result").AsInt(), 2) << runs[0]->text;

    // The save file the run left: every look chosen, and the balance less the
    // payment.
    const auto text = Slurp(Work("data") / "GameState_1.json");
    const auto save = Engine::JsonValue::Parse(text, "GameState_1.json");
    const auto& heroine = Member(Member(save, "looks"), "heroine");
    for (const auto& want : kLooks) {
        EXPECT_EQ(Member(heroine, want.part).AsString(), want.item) << want.part << ": " << text;
    }
    EXPECT_EQ(paid, 5);
    EXPECT_EQ(Crystals(Member(save, "resources")), kNewGameCrystals - paid) << text;
    // The transcript's last balance says the same.
    const auto balances = o.Every("balance");
    ASSERT_FALSE(balances.empty()) << o.raw;
    EXPECT_EQ(Crystals(Member(balances.back()->value, "resources")), kNewGameCrystals - paid);
}

}  // namespace

// The identifier value types: ordinal comparison, and the empty-id rule of the
// scene and audio ids.

#include <gtest/gtest.h>

#include <unordered_map>
#include <unordered_set>

#include "scheme/Ids.h"
#include "tests/CaseNames.h"

namespace {

using Stories::Audio::AudioId;
using Stories::Logic::Data::CharacterId;
using Stories::Logic::Data::SceneId;
using Stories::Logic::Data::StoryId;

// One pair of texts with the results expected of it. In the rows below notEqual is the negation of
// audioEqual, while equals differs from audioEqual only when both sides are empty.
struct EmptyRuleCase {
    const char* left;
    const char* right;
    bool audioEqual;  // AudioId ==
    bool notEqual;    // AudioId != and SceneId !=
    bool equals;      // Equals: plain ordinal equality
};

class EmptyRule : public ::testing::TestWithParam<EmptyRuleCase> {};

TEST_P(EmptyRule, AnEmptyLeftOperandEqualsNothing) {
    const auto& c = GetParam();
    // For two empty ids == is false, != is true and Equals is true, so the operators and Equals
    // can't be swapped for one another.
    EXPECT_EQ(AudioId(c.left) == AudioId(c.right), c.audioEqual);
    EXPECT_EQ(AudioId(c.left) != AudioId(c.right), c.notEqual);
    EXPECT_EQ(SceneId(c.left) != SceneId(c.right), c.notEqual);
    EXPECT_EQ(AudioId(c.left).Equals(AudioId(c.right)), c.equals);
    EXPECT_EQ(SceneId(c.left).Equals(SceneId(c.right)), c.equals);
}

INSTANTIATE_TEST_SUITE_P(Ids, EmptyRule,
                         ::testing::Values(EmptyRuleCase{"", "", false, true, true},
                                           EmptyRuleCase{"", "a", false, true, false},
                                           EmptyRuleCase{"a", "", false, true, false},
                                           EmptyRuleCase{"a", "a", true, false, true},
                                           EmptyRuleCase{"a", "A", false, true, false}),
                         [](const auto& info) {
                             // An empty text has the terminator as its first character, so it is
                             // spelled out as "empty" to keep the name of the case readable.
                             return TestCases::Name(
                                 info.index, std::string("left ") +
                                                 (*info.param.left ? info.param.left : "empty") +
                                                 " right " +
                                                 (*info.param.right ? info.param.right : "empty"));
                         });

TEST(IdsTest, EmptyIdsAreStillOneKeyOfAMap) {
    // The containers must not compare keys with the operators tested above: as an empty id equals
    // nothing there, each insertion would add another entry and at() would not find it. Here the
    // second assignment overwrites the first, leaving two keys.
    std::unordered_map<SceneId, int> scenes;
    scenes[SceneId("")] = 1;
    scenes[SceneId("")] = 2;
    scenes[SceneId("x")] = 3;
    EXPECT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes.at(SceneId("")), 2);
    std::unordered_set<AudioId> clips{AudioId(""), AudioId(""), AudioId("door")};
    EXPECT_EQ(clips.size(), 2u);
}

TEST(IdsTest, OtherIdsCompareOrdinallyAndGiveTheirTextBack) {
    EXPECT_EQ(StoryId("tale"), StoryId(std::string("tale")));
    EXPECT_NE(StoryId("tale"), StoryId("Tale"));
    // 'B' is 66 and 'a' is 97, so the capital comes first although b follows a in the alphabet.
    EXPECT_LT(StoryId("B"), StoryId("a"));  // ordinal, not by culture
    EXPECT_EQ(StoryId("tale").ToString(), "tale");
    EXPECT_EQ(static_cast<const std::string&>(CharacterId("mia")), "mia");
    EXPECT_TRUE(CharacterId("").IsUndefined());
    // A default-constructed id counts as undefined, just like one made from an empty text.
    EXPECT_TRUE(SceneId().IsUndefined());
    EXPECT_TRUE(AudioId("").IsEmpty());
    EXPECT_FALSE(AudioId("x").IsEmpty());
}

}  // namespace

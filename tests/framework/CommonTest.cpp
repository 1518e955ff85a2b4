/*
 * Pins down the observable values, the JSON-backed key storage and the logger slot. The observable
 * tests count or list what a subscriber receives as the value or collection changes. The storage
 * tests share a fixture in which the provider turns values into JSON text through the serializer
 * and keeps that text in a preferences object, so a test can plant raw text under a key and see
 * how loading treats it. The logger test swaps loggers in a static slot and listens to the
 * engine's log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/common/LocalStorageProvider.h"
#include "framework/common/Logger.h"
#include "framework/common/Observable.h"
#include "platform/core/Log.h"

namespace {

using namespace Vesk::Common;

TEST(ObservablePropertyTest, SubscribingDeliversTheCurrentValueThenEveryChangeButNotEqualOnes) {
    ObservableProperty<int> property(3);
    std::vector<int> seen;
    auto subscription = property.Subscribe([&](const int& v) { seen.push_back(v); });
    // Equal to the value already held, so no notification goes out. The first 3 in the expected
    // list comes from Subscribe itself, and the second SetValue(4) is dropped in the same way.
    property.SetValue(3);
    property.SetValue(4);
    property.SetValue(4);
    property.SetValue(5);
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5}));

    // After the reset the 6 reaches nobody, so the list keeps its three entries and the property
    // forgets the subscriber.
    subscription.Reset();
    property.SetValue(6);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(property.SubscriberCount(), 0u);
}

TEST(ObservablePropertyTest, SharedObjectsCompareByIdentity) {
    auto map = std::make_shared<std::map<std::string, int>>();
    ObservableProperty<std::shared_ptr<std::map<std::string, int>>> property(map);
    int notified = 0;
    // Unlike Subscribe, this does not deliver the current value at once, so the count is still 0
    // until a different object is set.
    auto subscription = property.SubscribeChanges([&](const auto&) { ++notified; });
    property.SetValue(map);  // the same object
    EXPECT_EQ(notified, 0);
    // Comparing shared pointers compares addresses, so a copy with the same content counts as a
    // change.
    property.SetValue(std::make_shared<std::map<std::string, int>>(*map));  // an equal copy
    EXPECT_EQ(notified, 1);
}

TEST(ObservablePropertyTest, SubscriptionOutlivingThePropertyIsSafe) {
    // Declared outside the block so that the property is destroyed first; the Reset below then
    // runs with no property left to unsubscribe from.
    Engine::Subscription subscription;
    {
        ObservableProperty<std::string> property("a");
        subscription = property.Subscribe([](const std::string&) {});
    }
    subscription.Reset();
}

TEST(ObservableCollectionTest, NotifiesAddsRemovalsReplacementsAndResets) {
    ObservableCollection<std::string> list;
    std::vector<std::string> events;
    auto subscription = list.Subscribe([&](const CollectionEvent<std::string>& e) {
        switch (e.change) {
            case CollectionChange::Add:
                events.push_back("add " + std::to_string(e.index) + " " + *e.newItem);
                break;
            case CollectionChange::Remove:
                events.push_back("remove " + std::to_string(e.index) + " " + *e.oldItem);
                break;
            case CollectionChange::Replace:
                events.push_back("replace " + *e.oldItem + ">" + *e.newItem);
                break;
            case CollectionChange::Reset:
                // Reads the count from the list while the event is being delivered, which shows
                // that the new content is already in place: 2 after Reset with x and y, 0 after
                // Clear.
                events.push_back("reset " + std::to_string(list.Count()));
                break;
        }
    });
    list.Add("a");
    list.Add("b");
    // Inserting at 0 shifts the others: z, a, b. That is why the next line replaces a at index 1
    // and why b is later removed from index 2.
    list.Insert(0, "z");
    list.Set(1, "A");
    EXPECT_TRUE(list.Remove("b"));
    // A value that is not found gives false and raises no event; the expected list has no entry
    // for it.
    EXPECT_FALSE(list.Remove("missing"));
    list.Reset({"x", "y"});
    list.Clear();
    EXPECT_EQ(events, (std::vector<std::string>{"add 0 a", "add 1 b", "add 0 z", "replace a>A",
                                                "remove 2 b", "reset 2", "reset 0"}));
    // Clear has left the list empty, so even index 0 is out of range.
    EXPECT_THROW(list.RemoveAt(0), std::out_of_range);
}

class LocalStorageTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time from sharing a folder. Members
    // are initialized in the order declared, so the folder must stay above the preferences, and
    // the preferences and serializer above the storage built from them.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("stories-storage-" + std::to_string(::getpid()));
    void TearDown() override { std::filesystem::remove_all(folder); }
    Engine::Preferences preferences{folder / "prefs.json"};
    JsonSerializer serializer;
    LocalStorageProvider storage{serializer, preferences};
};

enum class Language { En = 0, Ru = 1 };

TEST_F(LocalStorageTest, AKeyNeverSavedOrHoldingEmptyTextReadsAsTheDefault) {
    EXPECT_EQ(storage.LoadData<int>("missing"), 0);
    EXPECT_EQ(storage.LoadData<std::string>("missing"), "");
    // The key exists here but holds no text, which is not valid JSON; loading gives the zero
    // value, En, instead of a parse error.
    preferences.SetString("empty", "");
    EXPECT_EQ(storage.LoadData<Language>("empty"), Language::En);
}

TEST_F(LocalStorageTest, SavedValuesReadBackEqual) {
    storage.SaveData(Language::Ru, "locale_key");
    storage.SaveData(std::string("Анна \"quoted\""), "name");
    storage.SaveData(std::vector<double>{0.5, 2}, "volumes");
    storage.SaveData(std::map<std::string, int>{{"a", 1}, {"b", 2}}, "counts");
    // An enumeration is stored as its number, so Ru becomes the text 1. Renumbering an enumerator
    // would change what stored values mean.
    EXPECT_EQ(preferences.GetString("locale_key"), "1");
    EXPECT_EQ(storage.LoadData<Language>("locale_key"), Language::Ru);
    EXPECT_EQ(storage.LoadData<std::string>("name"), "Анна \"quoted\"");
    EXPECT_EQ(storage.LoadData<std::vector<double>>("volumes"), (std::vector<double>{0.5, 2}));
    EXPECT_EQ((storage.LoadData<std::map<std::string, int>>("counts")),
              (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    // Not flushed by SaveData; the owner saves when it needs the value on disk.
    EXPECT_TRUE(preferences.Dirty());
}

TEST_F(LocalStorageTest, TextTheSerializerCannotReadFailsWithItsError) {
    preferences.SetString("broken", "{not json");
    EXPECT_THROW(storage.LoadData<int>("broken"), std::runtime_error);
    // Well-formed JSON of the wrong type: a text where an int is asked for fails just as
    // unreadable text does.
    preferences.SetString("wrong", "\"text\"");
    EXPECT_THROW(storage.LoadData<int>("wrong"), std::runtime_error);
}

TEST_F(LocalStorageTest, ErrorsNameTheKeyAndThePlace) {
    // Takes a generic callable so that each check can load a different type, and returns the
    // message for comparison with the full text.
    auto error = [&](auto load) -> std::string {
        try {
            load();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no error)";
    };
    // The message gives line and column, then the path inside the value. The opening quote of the
    // faulty text is the 7th character, and /1 is the second array element, counted from 0.
    preferences.SetString("volumes", "[0.5, \"loud\"]");
    EXPECT_EQ(error([&] { storage.LoadData<std::vector<double>>("volumes"); }),
              "stored value \"volumes\":1:7: expected a number, found a text (at /1)");
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold; cut down to an int it would
    // silently become 0. The path names the map key, /b.
    preferences.SetString("counts", "{\"a\": 1, \"b\": 4294967296}");
    EXPECT_EQ(error([&] { storage.LoadData<std::map<std::string, int>>("counts"); }),
              "stored value \"counts\":1:15: the number 4294967296 is out of range "
              "(-2147483648 to 2147483647) (at /b)");
    // An enumeration read back only when its type holds the number.
    enum class Small : std::uint8_t { A };
    // Checked against the enumeration's underlying type, one unsigned byte; a plain cast would
    // turn 300 into 44.
    preferences.SetString("small", "300");
    EXPECT_EQ(error([&] { storage.LoadData<Small>("small"); }),
              "stored value \"small\":1:1: the number 300 is out of range (0 to 255)");
}

TEST_F(LocalStorageTest, AByteOrderMarkReadsLikeNone) {
    // The three mark bytes stand before the opening quote and must be skipped before parsing.
    preferences.SetString("name", "\xEF\xBB\xBF\"Anna\"");
    EXPECT_EQ(storage.LoadData<std::string>("name"), "Anna");
}

// Puts a letter for the level before each text, so that one list can hold all four kinds of entry
// in order.
class RecordingLogger final : public ILogger {
public:
    void Debug(std::string_view text) override { lines.push_back("d:" + std::string(text)); }
    void Warning(std::string_view text) override { lines.push_back("w:" + std::string(text)); }
    void Error(std::string_view text) override { lines.push_back("e:" + std::string(text)); }
    void Exception(const std::exception& e) override {
        lines.push_back("x:" + std::string(e.what()));
    }
    std::vector<std::string> lines;
};

TEST(LoggerTest, SlotHoldsTheLatestLoggerAndTheEngineLoggerWritesAtEachLevel) {
    auto first = std::make_shared<RecordingLogger>();
    Logger::SetLogger(first);
    EXPECT_EQ(Logger::Get(), first);
    auto engine = std::make_shared<EngineLogger>();
    Logger::SetLogger(engine);
    EXPECT_EQ(Logger::Get(), engine);

    std::vector<std::pair<Engine::LogLevel, std::string>> logged;
    // Listening starts once the engine logger is in the slot, so the four entries counted below
    // come from the four calls that follow.
    auto listen = Engine::Log::Listen(
        [&](Engine::LogLevel level, const std::string& text) { logged.emplace_back(level, text); });
    Logger::Get()->Debug("Инициализация");
    Logger::Get()->Warning("w");
    Logger::Get()->Error("e");
    Logger::Get()->Exception(std::runtime_error("x"));
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_EQ(logged[0], std::make_pair(Engine::LogLevel::Debug, std::string("Инициализация")));
    EXPECT_EQ(logged[1].first, Engine::LogLevel::Warning);
    EXPECT_EQ(logged[2].first, Engine::LogLevel::Error);
    EXPECT_EQ(logged[3], std::make_pair(Engine::LogLevel::Exception, std::string("x")));
    // The slot is static and outlasts this test, so the engine logger is taken out again before
    // the next test runs.
    Logger::SetLogger(nullptr);
}

}  // namespace

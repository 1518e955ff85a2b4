// Each world has its own preferences: nothing set in one is seen by another.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Platform.h"
#include "platform/core/Preferences.h"
#include "tests/platform/Support.h"

namespace {

namespace fs = std::filesystem;
using Engine::World;
using Testing::TempDir;

// Points the persistent data folder at a fresh folder while it lives.
class DataFolderGuard {
public:
    DataFolderGuard() { Engine::SetPersistentDataPath(dir.Path()); }
    ~DataFolderGuard() { Engine::SetPersistentDataPath({}); }
    TempDir dir;
};

TEST(WorldPreferencesTest, TwoWorldsInOneProcessShareNoPreferences) {
    DataFolderGuard data;
    World first;
    World second;
    // Both default to the same file, yet each world has its own preferences.
    EXPECT_NE(&first.PlayerPrefs(), &second.PlayerPrefs());
    EXPECT_EQ(first.PlayerPrefs().File(), data.dir / "prefs.json");

    first.PlayerPrefs().SetInt("sound", 1);
    EXPECT_FALSE(second.PlayerPrefs().HasKey("sound"));
    second.PlayerPrefs().SetInt("sound", 0);
    EXPECT_EQ(first.PlayerPrefs().GetInt("sound"), 1);
    EXPECT_EQ(second.PlayerPrefs().GetInt("sound"), 0);
}

TEST(WorldPreferencesTest, AQuittingWorldSavesThemAndTheNextWorldReadsThem) {
    TempDir dir;
    {
        World world;
        world.SetPreferencesFile(dir / "prefs.json");
        world.PlayerPrefs().SetString("locale_key", "ru");
        EXPECT_FALSE(fs::exists(dir / "prefs.json"));
    }
    World next;
    next.SetPreferencesFile(dir / "prefs.json");
    EXPECT_EQ(next.PlayerPrefs().GetString("locale_key"), "ru");
}

// Sets a preference as it goes, as a component saving its last state would.
class SetsOnDestroy : public Engine::Component {
protected:
    void OnDestroy() override { GetWorld().PlayerPrefs().SetInt("playTime", 42); }
};

TEST(WorldPreferencesTest, WhatObjectsSetWhileTheWorldGoesIsSavedToo) {
    TempDir dir;
    {
        World world;
        world.SetPreferencesFile(dir / "prefs.json");
        world.CreateObject("Timer").AddComponent<SetsOnDestroy>();
    }
    EXPECT_EQ(Engine::Preferences(dir / "prefs.json").GetInt("playTime"), 42);
}

TEST(WorldPreferencesTest, AWorldThatNeverOpenedItsPreferencesWritesNoFile) {
    DataFolderGuard data;
    {
        World world;
        world.Frame();
    }
    EXPECT_TRUE(data.dir.Entries().empty());
}

TEST(WorldPreferencesTest, ChangingTheFileSavesTheOpenOnesAndOpensTheNewFileOnNextUse) {
    TempDir dir;
    World world;
    world.SetPreferencesFile(dir / "a.json");
    world.PlayerPrefs().SetInt("headphoneWindow", 1);
    world.SetPreferencesFile(dir / "b.json");
    EXPECT_EQ(Engine::Preferences(dir / "a.json").GetInt("headphoneWindow"), 1);
    EXPECT_FALSE(world.PlayerPrefs().HasKey("headphoneWindow"));
    EXPECT_EQ(world.PlayerPrefs().File(), dir / "b.json");
}

}  // namespace

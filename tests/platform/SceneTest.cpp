// Scenes: the first scene, loading by name (single, additive, asynchronous),
// unloading, the active scene and objects kept across loads.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/Support.h"

namespace {

using Engine::AsyncOperationPtr;
using Engine::GameObject;
using Engine::LoadSceneMode;
using Engine::Routine;
using Engine::Scene;
using Engine::World;
using Lines = std::vector<std::string>;
using Testing::Journal;
using Testing::Plain;
using Testing::Probe;

// Runs a world frame by frame and compares what happened with exact lists of lines. The fixture
// gives each test a fresh journal and a world with two registered builders; probes on the objects
// write their callbacks and their release into the journal, which tests empty with Take before the
// step they measure. Immediate loads act inside the call and asynchronous ones in the next Frame,
// so the number of frames run matters. Later tests load scenes from callbacks, routines and the
// world's own teardown, where the caller belongs to an object being destroyed.
class SceneTest : public ::testing::Test {
protected:
    // Declared before the world and so destroyed after it: probes that live until the world goes
    // still write "<tag>.Freed" through their reference to this journal.
    Journal journal;
    // The fixed step of 0.1 per frame lets tests count a wait in seconds as frames.
    World world{std::make_unique<Engine::FixedStepClock>(0.1)};

    void SetUp() override {
        // "Level" holds a hero; "Extra" a prop.
        world.RegisterScene("Level", [this](World& w, Scene& scene) {
            // Written before the hero exists, so the line separates the callbacks of an unload
            // from those of the new objects.
            journal.Add("build Level into " + scene.Name());
            // No scene is named here: while a builder runs, new objects go into the scene being
            // built, even when another scene is the active one.
            w.CreateObject("hero").AddComponent<Probe>(journal, "hero");
        });
        world.RegisterScene("Extra", [](World& w, Scene&) { w.CreateObject("prop"); });
    }

    Probe& AddProbe(GameObject& object, std::string tag) {
        return object.AddComponent<Probe>(journal, std::move(tag));
    }
    static std::vector<std::string> SceneNames(const std::vector<Scene*>& scenes) {
        std::vector<std::string> names;
        for (auto* s : scenes) {
            names.push_back(s->Name());
        }
        return names;
    }
    static std::vector<std::string> RootNames(const Scene& scene) {
        std::vector<std::string> names;
        for (auto* o : scene.RootObjects()) {
            names.push_back(o->Name());
        }
        return names;
    }
};

TEST_F(SceneTest, TheFirstSceneIsLoadedAndActiveFromTheStart) {
    EXPECT_EQ(world.ActiveScene().Name(), "Main");
    EXPECT_TRUE(world.ActiveScene().IsLoaded());
    EXPECT_EQ(SceneNames(world.LoadedScenes()), (Lines{"Main"}));
    EXPECT_EQ(world.GetScene("Main"), &world.ActiveScene());
    // "Level" has a builder but is not loaded: GetScene looks among loaded scenes, HasScene among
    // registered builders.
    EXPECT_EQ(world.GetScene("Level"), nullptr);

    World named(nullptr, "Boot");
    EXPECT_EQ(named.ActiveScene().Name(), "Boot");
    EXPECT_FALSE(named.HasScene("Boot"));  // the first scene has no builder
}

TEST_F(SceneTest, LoadingAnUnregisteredSceneFailsAndChangesNothing) {
    auto& object = world.CreateObject("object");
    for (auto mode : {LoadSceneMode::Single, LoadSceneMode::Additive}) {
        try {
            world.LoadScene("Nowhere", mode);
            ADD_FAILURE() << "loaded an unknown scene";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Scene 'Nowhere' cannot be loaded: no such scene");
        }
        // The asynchronous call must raise at once too, not hand back an operation that fails in a
        // later frame.
        try {
            (void)world.LoadSceneAsync("Nowhere", mode);
            ADD_FAILURE() << "started loading an unknown scene";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Scene 'Nowhere' cannot be loaded: no such scene");
        }
    }
    EXPECT_TRUE(world.HasScene("Level"));
    EXPECT_FALSE(world.HasScene("Nowhere"));
    // A single load destroys the objects of the old scene, so a surviving object shows that the
    // name was checked before any unloading began.
    EXPECT_FALSE(object.IsDestroyed());
    EXPECT_EQ(SceneNames(world.LoadedScenes()), (Lines{"Main"}));
}

TEST_F(SceneTest, SingleLoadUnloadsEverySceneButKeepsObjectsMarkedToStay) {
    auto& old = world.CreateObject("old");
    AddProbe(old, "old");
    auto& kept = world.CreateObject("kept");
    auto& keptProbe = AddProbe(kept, "kept");
    auto& keptChild = world.CreateObject("child", &kept);
    world.DontDestroyOnLoad(keptChild);  // keeps the whole root
    // A second loaded scene, so that the single load below has two to unload.
    world.LoadScene("Extra", LoadSceneMode::Additive);
    // Handles, because they turn false when their object is destroyed and can be tested after the
    // load.
    auto oldHandle = old.GetHandle();
    auto* prop = world.GetScene("Extra")->Find("prop");
    auto propHandle = prop->GetHandle();
    // Both signals write to one list, "+" for loaded and "-" for unloaded, so their relative order
    // can be compared.
    Lines events;
    auto loaded =
        world.SceneLoaded().Subscribe([&](Scene& s) { events.push_back("+" + s.Name()); });
    auto unloaded = world.SceneUnloaded().Subscribe(
        [&](const std::string& name) { events.push_back("-" + name); });
    // Lets the probes' first callbacks pass, so that the emptied journal then holds only what the
    // load causes. It is also the first of the two updates counted for the kept probe.
    world.Frame();
    journal.Take();

    Scene& level = world.LoadScene("Level");
    EXPECT_EQ(&world.ActiveScene(), &level);
    EXPECT_EQ(SceneNames(world.LoadedScenes()), (Lines{"Level"}));
    EXPECT_EQ(RootNames(level), (Lines{"hero"}));
    // The old scenes go in the order they were loaded, and the new one is announced after both.
    EXPECT_EQ(events, (Lines{"-Main", "-Extra", "+Level"}));
    EXPECT_FALSE(oldHandle);
    EXPECT_FALSE(propHandle);
    // The old object is disabled and destroyed before the builder runs. "old.Freed" is not among
    // the lines, as its memory is still held, and the kept probe adds nothing.
    EXPECT_EQ(journal.Take(), (Lines{"old.OnDisable", "old.OnDestroy", "build Level into Level",
                                     "hero.Awake", "hero.OnEnable"}));

    EXPECT_FALSE(kept.IsDestroyed());
    // Kept objects live in a scene of their own, which LoadedScenes above does not list.
    EXPECT_EQ(kept.GetScene()->Name(), "DontDestroyOnLoad");
    EXPECT_EQ(keptChild.GetScene(), kept.GetScene());
    EXPECT_EQ(world.Find("kept/child"), &keptChild);
    world.Frame();
    auto lines = journal.Take();
    EXPECT_EQ(journal.Count("kept.OnDisable"), 0u);
    // One update in the frame before the load and one in the frame after it; the load itself runs
    // none.
    EXPECT_EQ(keptProbe.updates, 2);
    // The memory goes during the frame that follows the load, hence this line here and not in the
    // list above.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "old.Freed"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "hero.Update"), lines.end());
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveSceneAndBuildsIntoTheNewOne) {
    auto& main = world.ActiveScene();
    world.CreateObject("a");
    Scene& level = world.LoadScene("Level", LoadSceneMode::Additive);
    EXPECT_EQ(&world.ActiveScene(), &main);
    EXPECT_EQ(SceneNames(world.LoadedScenes()), (Lines{"Main", "Level"}));
    EXPECT_EQ(RootNames(level), (Lines{"hero"}));
    EXPECT_EQ(level.Find("hero")->GetScene(), &level);
    // The world's search reaches beyond the active scene, which is still Main here.
    EXPECT_EQ(world.Find("hero"), level.Find("hero"));

    world.CreateObject("b");  // after the load: the active scene again
    EXPECT_EQ(RootNames(main), (Lines{"a", "b"}));

    EXPECT_TRUE(world.SetActiveScene("Level"));
    world.CreateObject("c");
    EXPECT_EQ(RootNames(level), (Lines{"hero", "c"}));
    // A name that is not loaded gives false and leaves the earlier choice, Level, in place.
    EXPECT_FALSE(world.SetActiveScene("Nowhere"));
    EXPECT_EQ(&world.ActiveScene(), &level);
}

TEST_F(SceneTest, UnloadSceneDestroysItsObjectsOnly) {
    auto& stays = world.CreateObject("stays");
    world.LoadScene("Level", LoadSceneMode::Additive);
    auto hero = world.Find("hero")->GetHandle();
    Lines events;
    auto unloaded =
        world.SceneUnloaded().Subscribe([&](const std::string& n) { events.push_back(n); });
    // Drops the lines of the builder and of the hero waking up, leaving those of the unload.
    journal.Take();

    EXPECT_FALSE(world.UnloadScene("Nowhere"));
    EXPECT_TRUE(world.UnloadScene("Level"));
    // The scene is gone although its builder is still registered, so the second call finds nothing
    // to unload.
    EXPECT_FALSE(world.UnloadScene("Level"));
    EXPECT_FALSE(hero);
    EXPECT_FALSE(stays.IsDestroyed());
    // The two calls that returned false raised no event.
    EXPECT_EQ(events, (Lines{"Level"}));
    EXPECT_EQ(journal.Take(), (Lines{"hero.OnDisable", "hero.OnDestroy"}));
    EXPECT_EQ(SceneNames(world.LoadedScenes()), (Lines{"Main"}));
}

TEST_F(SceneTest, UnloadingTheActiveSceneMakesAnotherOneActive) {
    world.LoadScene("Level", LoadSceneMode::Additive);
    EXPECT_TRUE(world.UnloadScene("Main"));
    EXPECT_EQ(world.ActiveScene().Name(), "Level");

    EXPECT_TRUE(world.UnloadScene("Level"));  // the last one
    // There is a loaded active scene even after the last one goes. The test leaves the name of the
    // replacement open and checks that new objects land in it.
    EXPECT_TRUE(world.ActiveScene().IsLoaded());
    EXPECT_NE(world.ActiveScene().Name(), "Level");
    auto& object = world.CreateObject("object");
    EXPECT_EQ(object.GetScene(), &world.ActiveScene());
}

TEST_F(SceneTest, FailingBuilderOfAnAdditiveLoadLeavesTheActiveSceneAsItWas) {
    world.RegisterScene("Broken", [](World& w, Scene&) {
        w.CreateObject("half");
        throw std::runtime_error("builder failed");
    });
    auto& main = world.ActiveScene();
    // The builder throws after it has made an object. The exception must reach the caller, and by
    // then Main must be the active scene again.
    EXPECT_THROW(world.LoadScene("Broken", LoadSceneMode::Additive), std::runtime_error);
    EXPECT_EQ(&world.ActiveScene(), &main);

    // The asynchronous load fails inside Frame, where no caller waits to catch the error, so it is
    // expected in the log and the operation still has to finish.
    Testing::LogCapture log;
    auto op = world.LoadSceneAsync("Broken", LoadSceneMode::Additive);
    world.Frame();
    EXPECT_TRUE(op->IsDone()) << "waiters would wait for ever";
    EXPECT_TRUE(log.Find(Engine::LogLevel::Exception, "builder failed"));
    EXPECT_EQ(&world.ActiveScene(), &main);
    // Checks the place where objects are really created, besides what ActiveScene reports.
    EXPECT_EQ(world.CreateObject("new").GetScene(), &main);
}

// The operation is taken by value, so the coroutine keeps its own copy while it waits. The world
// and the log are references and have to outlive the routine.
Routine RecordWhenDone(World& world, AsyncOperationPtr op, Lines& log) {
    co_await op;
    // The frame number shows when the routine woke, and the search for Level shows whether the
    // load had happened by then.
    log.push_back("resumed in frame " + std::to_string(world.GetTime().frameCount) +
                  (world.GetScene("Level") ? " with Level" : " without Level"));
}

TEST_F(SceneTest, LoadSceneAsyncCompletesInTheNextFrameAndWakesItsWaiters) {
    // A kept host: a single load destroys everything else.
    auto& loader = world.CreateObject("loader");
    auto& host = loader.AddComponent<Plain>();
    world.DontDestroyOnLoad(loader);
    world.Frame();  // frame 1

    auto op = world.LoadSceneAsync("Level");
    Lines log;
    auto waiting = host.StartRoutine(RecordWhenDone(world, op, log));
    // Started on the world without a host, so no kept object protects it; the single load must not
    // end it.
    auto orphan = world.Routines().Start(RecordWhenDone(world, op, log));
    EXPECT_FALSE(op->IsDone());
    // Until the next frame the request has no visible effect: nothing is built and nobody is
    // woken.
    EXPECT_EQ(world.GetScene("Level"), nullptr);
    EXPECT_TRUE(log.empty());

    world.Frame();  // frame 2
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(world.ActiveScene().Name(), "Level");
    // Frame 1 ran before the request, so the load falls in frame 2. Both waiters wake in that same
    // frame, after the scene has been built.
    EXPECT_EQ(log, (Lines{"resumed in frame 2 with Level", "resumed in frame 2 with Level"}));
    EXPECT_TRUE(waiting.IsDone());
    EXPECT_TRUE(orphan.IsDone());

    // A finished operation does not hold a routine back.
    auto late = world.Routines().Start(RecordWhenDone(world, op, log));
    // Done without another Frame: Start runs the routine at once up to its first real wait, and a
    // finished operation is not one.
    EXPECT_TRUE(late.IsDone());
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(SceneTest, AsyncAdditiveLoadAndUnload) {
    auto load = world.LoadSceneAsync("Extra", LoadSceneMode::Additive);
    world.Frame();
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(SceneNames(world.LoadedScenes()), (Lines{"Main", "Extra"}));
    EXPECT_EQ(world.ActiveScene().Name(), "Main");

    auto unload = world.UnloadSceneAsync("Extra");
    EXPECT_FALSE(unload->IsDone());
    // The scene stays loaded until the next frame, as with an asynchronous load.
    EXPECT_NE(world.GetScene("Extra"), nullptr);
    world.Frame();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(SceneNames(world.LoadedScenes()), (Lines{"Main"}));
}

Routine RecordAfter(World& world, double seconds, Lines& log) {
    // Read when the body begins, so the recorded number is the frames between the start and the
    // wake-up.
    auto started = world.GetTime().frameCount;
    co_await Engine::WaitSeconds{seconds};
    log.push_back("waited " + std::to_string(world.GetTime().frameCount - started) + " frame(s)");
}

TEST_F(SceneTest, RoutineStartedByABuilderOfAnAsyncLoadWaitsFromThatFrame) {
    Lines log;
    // Both waits must last one frame: zero seconds still does not resume in the same frame, and
    // 0.1 is one step of the clock.
    for (double seconds : {0.0, 0.1}) {
        world.RegisterScene("Timed", [&log, seconds](World& w, Scene&) {
            auto& host = w.CreateObject("host").AddComponent<Plain>();
            (void)host.StartRoutine(RecordAfter(w, seconds, log));
        });
        world.Frame();
        (void)world.LoadSceneAsync("Timed");
        world.Frame();  // loads, starts the routine
        EXPECT_TRUE(log.empty()) << seconds << " s resumed in the frame it began";
        world.Frame();
        // In the first pass the scene loads in frame 2 and the routine wakes in frame 3, so 3 - 2
        // gives 1.
        EXPECT_EQ(log, (Lines{"waited 1 frame(s)"})) << seconds << " s";
        log.clear();
    }
}

TEST_F(SceneTest, ComponentLoadingASceneFromItsUpdateKeepsRunningUntilItReturns) {
    auto& menu = AddProbe(world.CreateObject("menu"), "menu");
    // The load destroys the menu while this function, stored in the menu's probe, is still
    // running. The write to updates and the use of the journal after it need the probe's memory to
    // be still there.
    menu.onUpdate = [this](Probe& self) {
        world.LoadScene("Level");
        self.updates += 10;
        self.GetJournal().Add("after load, menu " +
                              std::string(self.IsDestroyed() ? "destroyed" : "alive") + " in " +
                              world.ActiveScene().Name());
    };
    world.Frame();
    auto lines = journal.Take();
    auto after = std::find(lines.begin(), lines.end(), "after load, menu destroyed in Level");
    auto freed = std::find(lines.begin(), lines.end(), "menu.Freed");
    // Both lines must be found first, since comparing positions means nothing when one of them is
    // the end of the list.
    ASSERT_NE(after, lines.end());
    ASSERT_NE(freed, lines.end());
    EXPECT_LT(after, freed) << "freed while its Update was still running";
}

// The first wait moves the load out of StartRoutine and into a frame. After the load the step runs
// on with self still valid up to the next wait, and there the routine ends because its host is
// destroyed.
Routine LoadFromRoutine(World& world, Probe& self) {
    co_await Engine::NextFrame{};
    world.LoadScene("Level");
    self.updates += 10;
    self.GetJournal().Add(std::string("after load, step ") +
                          (self.IsDestroyed() ? "host destroyed" : "host alive"));
    co_await Engine::NextFrame{};
    self.GetJournal().Add("never: the host is gone");
}

TEST_F(SceneTest, RoutineLoadingASceneThatDestroysItsHostEndsAfterItsStep) {
    auto& menu = AddProbe(world.CreateObject("menu"), "menu");
    auto handle = menu.StartRoutine(LoadFromRoutine(world, menu));
    // The routine already stands at its first wait, so this frame resumes it and carries the load.
    world.Frame();
    auto lines = journal.Take();
    auto after = std::find(lines.begin(), lines.end(), "after load, step host destroyed");
    auto freed = std::find(lines.begin(), lines.end(), "menu.Freed");
    ASSERT_NE(after, lines.end());
    ASSERT_NE(freed, lines.end());
    EXPECT_LT(after, freed);
    EXPECT_TRUE(handle.IsDone());
    // One more frame, in which a routine that had outlived its host would write its last line.
    world.Frame();
    EXPECT_EQ(journal.Count("never: the host is gone"), 0u);
}

TEST_F(SceneTest, ObjectDestroyedDuringASceneLoadMayStillAskForItsScene) {
    auto& probe = AddProbe(world.CreateObject("menu"), "menu");
    // Runs inside LoadScene below, when the object must still be able to name the scene it is
    // leaving.
    probe.onDestroy = [](Probe& self) {
        self.GetJournal().Add("destroyed in " + self.GetGameObject().GetScene()->Name());
    };
    probe.onUpdate = [this](Probe& self) {
        world.LoadScene("Level");
        // The unloaded scene has to remain as an object: the pointer is not null and IsLoaded is
        // false while the Update that caused the load goes on.
        auto* scene = self.GetGameObject().GetScene();
        self.GetJournal().Add(std::string("scene kept until the frame ends: ") +
                              (scene && !scene->IsLoaded() ? "yes" : "no"));
    };
    world.Frame();
    EXPECT_EQ(journal.Count("destroyed in Main"), 1u);
    EXPECT_EQ(journal.Count("scene kept until the frame ends: yes"), 1u);
}

TEST(SceneTeardownTest, ComponentLoadingASceneWhileTheWorldGoesIsSafe) {
    Journal journal;
    for (auto mode : {LoadSceneMode::Single, LoadSceneMode::Additive}) {
        World world;
        world.RegisterScene("Menu", [&journal](World& w, Scene&) {
            w.CreateObject("menu").AddComponent<Probe>(journal, "menu");
        });
        // Nothing destroys this object before the loop body ends, so the callback runs while the
        // world is being destroyed and asks that same world for a new scene.
        world.CreateObject("a").AddComponent<Probe>(journal, "a").onDestroy = [mode](Probe& p) {
            p.GetWorld().LoadScene("Menu", mode);
        };
        world.CreateObject("b").AddComponent<Probe>(journal, "b");
        world.RegisterScene("Extra", [&journal](World& w, Scene&) {
            w.CreateObject("extra").AddComponent<Probe>(journal, "extra");
        });
        world.LoadScene("Extra", LoadSceneMode::Additive);
        world.Frame();
    }
    // Everything goes through its callbacks, the scene loaded on the way out too.
    for (const char* tag : {"a", "b", "extra", "menu"}) {
        // One world per mode makes two passes, so each line is due twice: fewer means a skipped
        // callback or release, more means a repeated one.
        EXPECT_EQ(journal.Count(std::string(tag) + ".OnDestroy"), 2u) << tag;
        EXPECT_EQ(journal.Count(std::string(tag) + ".Freed"), 2u) << tag;
    }
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsStayFindableAndCanBeKeptOnlyOnce) {
    auto& kept = world.CreateObject("kept");
    world.DontDestroyOnLoad(kept);
    world.DontDestroyOnLoad(kept);
    auto* keep = kept.GetScene();
    // The second call must change nothing: the object is listed once in the scene of kept objects,
    // and no longer in the active one.
    EXPECT_EQ(keep->RootCount(), 1u);
    EXPECT_EQ(world.ActiveScene().RootCount(), 0u);
    // Two single loads in a row: the second removes the hero of the first, while the kept object
    // stays in the very same scene.
    world.LoadScene("Level");
    world.LoadScene("Extra");
    EXPECT_EQ(world.Find("kept"), &kept);
    EXPECT_EQ(kept.GetScene(), keep);
    EXPECT_EQ(world.Find("hero"), nullptr);
    EXPECT_NE(world.Find("prop"), nullptr);
}

}  // namespace

namespace {

// A type of its own, so that the search can match only the objects made in this test.
struct Marker : Engine::Component {};

TEST(FindObjectOfTypeTest, SearchesLoadedScenesThenKeptObjectsAndSkipsInactiveOnes) {
    Engine::World world;
    EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr);

    auto& kept = world.CreateObject("kept");
    // The marker sits on a child, so finding it takes a search below the root objects.
    auto& keptMarker = world.CreateObject("child", &kept).AddComponent<Marker>();
    world.DontDestroyOnLoad(kept);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), &keptMarker);

    auto& inScene = world.CreateObject("inScene").AddComponent<Marker>();
    // The kept marker is older, yet the one in a loaded scene is found first.
    EXPECT_EQ(world.FindObjectOfType<Marker>(), &inScene);

    inScene.GetGameObject().SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), &keptMarker);
}

}  // namespace

#pragma once

// A headless world for the game-flow scenarios: the playback world of the runner
// tests (the game's window table, executor and logic over a small story
// document), with a scene initializer that notes every load and clear among the
// windows shown and hidden, in one journal, so that a test reads the order in
// which the player saw things.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../gameplay/RunnerTestSupport.h"
#include "../scheme/SchemeTestSupport.h"
#include "framework/execution/Executor.h"
#include "gameplay/scenaries/flow/LoadSceneScenario.h"
#include "ui/viewmodels/FadeScreenModel.h"

namespace FlowTest {

using namespace Stories;
using SchemeTest::Cat;
using SchemeTest::Link;
using SchemeTest::Node;
using SchemeTest::Scene;
using SchemeTest::Variant;
using UI::ViewModels::FadeScreenModel;

// Stage loads as the flow asks for them; a scene named in `failing` fails.
class Scenes final : public Resources::ISceneInitializer {
public:
    Scenes(ScenariesTest::Stage& stage, std::vector<std::string>& journal,
           Startup::ILogicServices& services)
        : _stage(&stage), _journal(&journal), _services(&services) {}

    void LoadScene(const Logic::Data::StoryId&, const Logic::Settings::ISceneData& scene,
                   std::function<void(Resources::SceneResult)> callback, bool keep) override {
        // What the fade shows while the stage loads behind it.
        auto fade = _services->UI().GetUIViewModel<FadeScreenModel>();
        _journal->push_back("load " + scene.Id().ToString() + (keep ? " kept" : "") + " fade " +
                            (fade ? fade->ColorId().ToString() : "?"));
        ++loads;
        if (failing.count(scene.Id().ToString())) {
            callback(Resources::SceneResult::CreateFailed());
            return;
        }
        loaded = true;
        callback(Resources::SceneResult::CreateLoaded(*_stage));
    }
    bool TryUnloadScene(const Logic::Data::SceneId&,
                        std::function<void(Resources::SceneResult)>) override {
        return false;
    }
    void ClearAllScenes(bool includeKept, std::function<void()> callback) override {
        _journal->push_back(includeKept ? "clear all" : "clear");
        loaded = false;
        callback();
    }
    Resources::IGameScene* GetActiveScene() override { return loaded ? _stage : nullptr; }

    std::set<std::string> failing;
    bool loaded = false;
    int loads = 0;

private:
    ScenariesTest::Stage* _stage;
    std::vector<std::string>* _journal;
    Startup::ILogicServices* _services;
};

// A document of two stories "s" and "t", each with the scenes of `scenes`
// (object members: Scene(...)); every scene description "a", "b", "c" has its
// own fade colour ("black", "white", "red") so that a test sees which one the
// fade was given.
inline std::string Document(const std::string& scenes, std::string_view entry = "a1") {
    auto story = [&](std::string_view id) {
        return Cat(
            "\"", id, R"(":{)", R"("player":{"name":{"nameLengthMin":2,"nameLengthMax":10},)",
            R"("look":{"bodyColors":{},"hairs":{},"hairColors":{},"eyeColors":{},"emotionCircle":{},"frames":{},"hairRefs":{},"hairColorsRefs":{}},)",
            R"("defaultlooks":{}},)", R"("story":{"story":{"entry":")", entry, R"(","scenes":{)",
            scenes, R"(}}},)",
            R"("characters":{"characters":{"mia":{"name":"character.mia","sex":"Female","resource":"Mia"}}},)",
            R"("scenes":{"scenes":{)",
            R"("a":{"id":"a","resource":"StageA","fade_screen":{"color":"black","time":0.5}},)",
            R"("b":{"id":"b","resource":"StageB","fade_screen":{"color":"white","time":0.25}},)",
            R"("c":{"id":"c","resource":"StageC","fade_screen":{"color":"red"}}}},)",
            R"("storydata":{"storyName":"n","storyDescription":"d","genre":"g","icon":"i"}})");
    };
    return Cat(R"({"stories":{)", story("s"), ",", story("t"), "}}");
}

inline const std::string kMia = Cat(R"("mia":)", Variant("Second", "Right"));
inline constexpr std::string_view kWait0 = R"("Wait":0)";
inline constexpr std::string_view kClick = R"("Click":null)";

class FlowWorld : public RunnerTest::RunnerWorld {
protected:
    FlowWorld() {
        auto made = std::make_unique<Scenes>(stage, journal, services);
        flowScenes = made.get();
        services.SetSceneInitializer(std::move(made));
        scenes = nullptr;
        shown = gameUI->AddViewShown(
            [this](const Vesk::UI::UIDisplayableData& data, Vesk::UI::UIViewType) {
                journal.push_back("show " + data.ViewModelId.Name());
            });
        hidden = gameUI->AddViewHidden(
            [this](const Vesk::UI::TypeId& id) { journal.push_back("hide " + id.Name()); });
    }

    // The journal's lines that begin with `prefix`, in order.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : journal) {
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
    // Where the line is in the journal; the journal's length when it is not.
    std::size_t Index(const std::string& line) const {
        return static_cast<std::size_t>(std::find(journal.begin(), journal.end(), line) -
                                        journal.begin());
    }
    std::size_t LastIndex(const std::string& line) const {
        auto it = std::find(journal.rbegin(), journal.rend(), line);
        return it == journal.rend() ? journal.size()
                                    : static_cast<std::size_t>(journal.rend() - it - 1);
    }
    template <class T>
    bool Shown() {
        return gameUI->IsViewShown<T>();
    }
    bool HasLogged(const std::string& text) const {
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    std::shared_ptr<Scenaries::LoadSceneScenario> Start(const Logic::Settings::ResumePoint& from) {
        auto scenario = std::make_shared<Scenaries::LoadSceneScenario>(story, from);
        services.Executor().Execute(scenario, [this] { ++ended; });
        return scenario;
    }
    // Whether the play-through is over: the scenario, run again scene after
    // scene, runs no more.
    bool Over() {
        auto& executor =
            dynamic_cast<Vesk::Execution::Executor<Startup::Services>&>(services.Executor());
        return current && !executor.IsRunning(*current);
    }
    // The runner of the scene that plays, as the flow holds it now.
    Gameplay::Core::ScriptRunner* Playing() {
        return controller->CheckScriptRanerExisting() && current ? current->Runner() : nullptr;
    }
    // Frames until `done` holds (true) or `frames` have passed (false).
    template <class F>
    bool RunUntil(F done, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                return true;
            }
            world.RunFrames(1);
        }
        return done();
    }

    std::vector<std::string> journal;
    Scenes* flowScenes = nullptr;
    std::shared_ptr<Scenaries::LoadSceneScenario> current;
    int ended = 0;
    Engine::Subscription shown;
    Engine::Subscription hidden;
};

}  // namespace FlowTest

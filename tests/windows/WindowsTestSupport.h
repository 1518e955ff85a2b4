#pragma once

// A headless world with the game's UI set up as the game sets it up: the update
// hub, the root canvas holding the window container and the outside-click closer,
// the service container, and a UI service over a window table.
//
// Windows of the tests are made from small templates given as text (kept in the
// world's resource cache under their path), so that each test authors the kinds,
// orders and flags its case needs. Their view models and views note what was
// done to them in one journal, so a test can check the order of events.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "framework/execution/Executor.h"
#include "framework/startup/Services.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"
#include "resources/UIResources.h"
#include "ui/framework/UIComponents.h"
#include "ui/framework/UIData.h"
#include "ui/framework/UIInitializer.h"
#include "ui/framework/UIService.h"
#include "ui/framework/Window.h"
#include "ui/framework/WindowModels.h"
#include "ui/views/WindowKinds.h"

namespace WindowsTest {

using Stories::Startup::ILogicServices;
using Stories::Startup::IViewServices;
using Vesk::UI::TypeId;
using Vesk::UI::TypeOf;
using Vesk::UI::UIViewType;

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    bool Has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Index of the first line equal to `line`, or -1.
    int IndexOf(const std::string& line) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == line) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

// The journal of the test that runs now (the tests run one at a time).
inline Journal*& CurrentJournal() {
    static Journal* journal = nullptr;
    return journal;
}
inline void Note(const std::string& line) {
    if (auto* j = CurrentJournal()) {
        j->Add(line);
    }
}

// A view-model interface per number, so that one table can hold many rows.
template <int N>
class ITest : public virtual Vesk::UI::IWindowViewModel {};

// A view model that notes its life and answers the back action as told.
template <class Base>
class Probed : public Base {
public:
    std::string name = "model";
    bool acceptBack = false;
    int backs = 0;
    int inits = 0;
    int closings = 0;
    bool TryBack() override {
        ++backs;
        Note(name + " back");
        return acceptBack;
    }

protected:
    void OnIniting() override {
        ++inits;
        Note(name + " init");
    }
    void OnClosing() override {
        ++closings;
        Note(name + " closing");
    }
};

template <int N>
class CreatingModel : public Probed<Vesk::UI::CreatingWindowModel<ILogicServices>>,
                      public virtual ITest<N> {};
template <int N>
class ExistingModel : public Probed<Vesk::UI::ExistingWindowModel<ILogicServices>>,
                      public virtual ITest<N> {};

// A window per number (the policy allows one dialog or screen of a view class).
template <int N>
class TestView final : public Vesk::UI::Window<ITest<N>, IViewServices> {
public:
    int initCount = 0;
    int showings = 0;
    int disposings = 0;
    std::shared_ptr<ITest<N>> model;
    IViewServices* Services() const { return this->Environment; }

protected:
    void OnIniting(std::shared_ptr<ITest<N>> viewModel) override {
        ++initCount;
        model = std::move(viewModel);
        Note(Name() + " init");
    }
    Engine::Routine OnShowing() override {
        ++showings;
        Note(Name() + " showing");
        return Vesk::UI::Window<ITest<N>, IViewServices>::OnShowing();
    }
    void OnDisposing() override {
        ++disposings;
        Note(Name() + " disposing");
    }

private:
    std::string Name() const { return "view" + std::to_string(N); }
};

struct WindowSpec {
    std::string path;  // "UI/Test/Name"
    int view = 1;      // TestView<view>
    UIViewType type = UIViewType::Dialog;
    bool closedOutside = false;
    bool cached = false;
    bool autoClose = false;
    int order = 0;
    std::string extraComponents;  // more component entries, each with a leading comma

    WindowSpec(std::string path, int view, UIViewType type, bool closedOutside = false,
               bool cached = false, bool autoClose = false, int order = 0,
               std::string extraComponents = {})
        : path(std::move(path)),
          view(view),
          type(type),
          closedOutside(closedOutside),
          cached(cached),
          autoClose(autoClose),
          order(order),
          extraComponents(std::move(extraComponents)) {}
};

inline std::string ToJson(const WindowSpec& s) {
    std::ostringstream out;
    out << R"({"name": ")" << s.path.substr(s.path.rfind('/') + 1)
        << R"(", "layer": "UI", "components": [)"
        << R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},)"
        << R"({"type": "UIViewSettings", "viewType": ")" << Vesk::UI::ToString(s.type)
        << R"(", "isClosedOutside": )" << (s.closedOutside ? "true" : "false")
        << R"(, "isCached": )" << (s.cached ? "true" : "false") << R"(, "autoClose": )"
        << (s.autoClose ? "true" : "false") << R"(, "order": )" << s.order << "},"
        << R"({"type": "TestView)" << s.view << R"("})" << s.extraComponents << "]}";
    return out.str();
}

class UIWorld : public ::testing::Test {
protected:
    UIWorld() {
        Engine::SetAssetsPath(STORIES_DATA_DIR);
        CurrentJournal() = &journal;
        Stories::UI::RegisterWindowKinds(world);
        auto& kinds = Engine::ComponentRegistry::Of(world);
        kinds.Register<TestView<1>>("TestView1");
        kinds.Register<TestView<2>>("TestView2");
        kinds.Register<TestView<3>>("TestView3");
        kinds.Register<TestView<4>>("TestView4");
        kinds.Register<TestView<5>>("TestView5");
        kinds.Register<TestView<6>>("TestView6");
        kinds.Register<TestView<7>>("TestView7");
        kinds.Register<TestView<8>>("TestView8");

        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(*hub);
        // The pictures and colours the game's windows look up, as start-up reads them.
        services.SetUIResources(Stories::Resources::UIResources::Parse(
            Engine::Resources::Load<Engine::TextAsset>(world, "UI/UIResources")->Text(),
            "UI/UIResources.json", [this](std::string_view path) {
                return Engine::Resources::Load<Engine::Sprite>(world, path);
            }));
        services.SetExecutor(Vesk::Execution::ExecuteCreator::Create<ILogicServices>(
            *hub, static_cast<ILogicServices&>(services)));
        uiRoot = Engine::CreateUIRoot(world);
        container = &uiRoot.object->AddComponent<Stories::UI::UIContainer>();
        Engine::GameObject& closerObject = world.CreateObject("Closer", uiRoot.object);
        closerButton = &closerObject.AddComponent<Engine::Button>();
        closer = &closerObject.AddComponent<Stories::UI::UICloser>();
        logs = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            logged.push_back(std::string(Engine::ToString(level)) + ": " + text);
        });
    }
    ~UIWorld() override {
        CurrentJournal() = nullptr;
        Engine::SetAssetsPath({});
    }

    void AddTemplate(const std::string& path, const std::string& json) {
        Engine::ResourceCache::Of(world).Store<Engine::Template>(
            path, Engine::Template::Parse(json, path + ".json"));
    }
    void AddWindow(const WindowSpec& spec) { AddTemplate(spec.path, ToJson(spec)); }

    template <class Model, class Interface>
    static Stories::UI::WindowRow Row(const std::string& path, bool madeAtStart = false) {
        return {TypeOf<Model>(), TypeOf<Interface>(), path, madeAtStart};
    }

    void Start(std::vector<Stories::UI::WindowRow> rows, std::vector<TypeId> existed = {}) {
        ui = std::make_unique<Stories::UI::UIService>(
            std::make_unique<Stories::UI::UIData>(world, std::move(rows), std::move(existed)), *hub,
            services);
    }

    Vesk::UI::IUIFacade& Facade() { return ui->Interface(); }

    // Shows and notes when the show has finished.
    void Show(const Vesk::UI::WindowViewModelPtr& model, bool* done = nullptr,
              bool immediatly = false) {
        Facade().ShowWindow(
            model,
            [done] {
                if (done) {
                    *done = true;
                }
            },
            immediatly);
    }

    // The window object made for a view model, or null.
    template <int N>
    TestView<N>* ViewOf(const std::shared_ptr<ITest<N>>& model) {
        for (auto* view : uiRoot.object->GetComponentsInChildren<TestView<N>>(true)) {
            if (view->model == model) {
                return view;
            }
        }
        return nullptr;
    }

    bool Logged(const std::string& line) const {
        return std::find(logged.begin(), logged.end(), line) != logged.end();
    }
    bool LoggedContaining(const std::string& part) const {
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    // The names of the root's children, from the back to the front.
    std::vector<std::string> DrawingOrder() const {
        std::vector<std::string> names;
        for (const auto& child : uiRoot.object->Children()) {
            names.push_back(child->Name());
        }
        return names;
    }

    Journal journal;
    // The container outlives the world, as in the game.
    Stories::Startup::Services services;
    Engine::World world;
    Vesk::Common::FrameEventProvider* hub = nullptr;
    Engine::UIRoot uiRoot;
    Stories::UI::UIContainer* container = nullptr;
    Engine::Button* closerButton = nullptr;
    Stories::UI::UICloser* closer = nullptr;
    std::vector<std::string> logged;
    Engine::Subscription logs;
    std::unique_ptr<Stories::UI::UIService> ui;
};

}  // namespace WindowsTest

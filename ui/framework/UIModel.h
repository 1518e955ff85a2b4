#pragma once

// The registry of window templates and of bound view models.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "ui/framework/IUIData.h"
#include "ui/framework/TypeId.h"
#include "ui/framework/UIView.h"
#include "ui/framework/UIViewModel.h"

namespace Engine {
class Template;
}

namespace Vesk::UI {

class IUIInitializer;

// One window created for one view model.
struct Inst {
    ViewModelPtr Model;  // compared by identity
    Engine::Handle<Engine::GameObject> Gm;
};

// One window template.
//
// The template is read once; its view is a copy of it made inactive (never awake)
// under the model's holder of templates, which is what the policy reads the
// window's settings and view class from. Windows are new copies of the template.
class ViewData {
public:
    // Loads the template at `path` from the bundled data of `world` at once;
    // raises std::runtime_error when there is none or it holds no view.
    ViewData(Engine::World& world, std::string path, bool preload, Engine::GameObject& holder);

    const std::string& ViewTemplateName() const { return _viewTemplateName; }
    std::vector<Inst> Insts;
    bool IsCached() const { return _isCached; }
    // The template's view: the preloaded one, or the template loaded again.
    IUIView& ViewTemplate();
    const Engine::Template& Source() const { return *_source; }

private:
    IUIView& Load();

    Engine::World* _world;
    Engine::GameObject* _holder;
    std::string _viewTemplateName;
    std::shared_ptr<const Engine::Template> _source;
    bool _isCached = false;
    IUIView* _preloadedScreen = nullptr;
    Engine::Handle<Engine::Component> _preloadedAlive;
};

class UIModel {
public:
    // Loads every template of data.ViewPaths (in table order) and makes the view
    // models of data.ExistedViewModels (in list order), each initialised.
    UIModel(IUIData& data, IUIInitializer& initializer);
    ~UIModel();
    UIModel(const UIModel&) = delete;
    UIModel& operator=(const UIModel&) = delete;

    // The interface a class is shown under: the first of its listed interfaces
    // that it implements. Logs and returns none when there is none.
    TypeId GetViewModelId(const TypeId& viewModelClass);
    // The same for an instance (the class is the instance's own).
    TypeId GetViewModelId(const IUIViewModel& viewModel);

    // Raise "Missing View Data" for an id that has no template.
    IUIView& GetTemplateView(const TypeId& id);
    bool IsCreatedView(const TypeId& id, const ViewModelPtr& viewModel);
    template <class T>
    T* GetView(const TypeId& id, const ViewModelPtr& viewModel) {
        return dynamic_cast<T*>(FindView(id, viewModel));
    }
    IWindow& CreateWindow(const TypeId& id, const ViewModelPtr& viewModel);
    // Destroys the window made for `presenter` unless its template is cached.
    // Returns whether it was destroyed.
    bool DestroyViewModel(const TypeId& id, const ViewModelPtr& presenter);

    // Bound view models by class.
    ViewModelPtr Bound(const TypeId& viewModelClass) const;
    void Bind(const TypeId& viewModelClass, ViewModelPtr viewModel);
    bool IsExisted(const TypeId& viewModelClass) const;

    IUIContainer& UIContainer() { return *_uiContainer; }
    IUIData& Data() { return *_data; }
    // Empties both maps (the templates' copies are destroyed).
    void Dispose();
    bool IsDisposed() const { return _disposed; }

    // The number of windows created and not destroyed, over all templates.
    std::size_t InstanceCount() const;

private:
    ViewData& Find(const TypeId& id);
    IUIView* FindView(const TypeId& id, const ViewModelPtr& viewModel);

    IUIData* _data;
    IUIInitializer* _init;
    IUIContainer* _uiContainer = nullptr;
    Engine::Handle<Engine::GameObject> _holder;  // inactive parent of the templates' views
    std::vector<TypeId> _order;                  // ids in table order, for messages
    std::unordered_map<TypeId, std::unique_ptr<ViewData>> _viewDatas;
    std::unordered_map<TypeId, ViewModelPtr> _transactionModels;
    std::unordered_map<TypeId, std::vector<TypeId>> _viewModelViewMap;
    std::vector<TypeId> _existed;
    bool _disposed = false;
};

}  // namespace Vesk::UI

/*
 * Keeps the window templates, the windows made from them and the view models bound by class. A
 * lookup goes from a view model's class through the interface map to an id, then to that id's
 * ViewData, whose Insts pair each view model with its window's object. Engine objects can
 * disappear on their own, for instance at a scene change, so they are held by handles and tested
 * at each use. The constructor must load the templates before anything is looked up, and after
 * Dispose the lookups of windows find nothing.
 */
#include "ui/framework/UIModel.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"
#include "ui/framework/UIInitializer.h"

namespace Vesk::UI {

namespace {
const char* const kMissingViewData = "Missing View Data";
}

// ViewId is the run-time class of the template's view, not its static type, and stays empty
// without a template.
UIDisplayableData::UIDisplayableData(IUIView* templateView, WindowViewModelPtr viewModel,
                                     TypeId viewModelId)
    : ViewModel(std::move(viewModel)),
      ViewId(templateView ? TypeId::Of(typeid(*templateView)) : TypeId()),
      ViewModelId(viewModelId),
      _uiView(templateView) {}

// Without a context the defaults apply; they are static so that the returned reference stays
// valid.
const IUIViewSettings& UIDisplayableData::Settings() const {
    static const UIViewSettings defaults;
    auto* context = GetContext();
    return context ? context->Settings() : defaults;
}

// ---- ViewData ---------------------------------------------------------------

ViewData::ViewData(Engine::World& world, std::string path, bool preload, Engine::GameObject& holder)
    : _world(&world), _holder(&holder), _viewTemplateName(std::move(path)) {
    // A copy is made even without preload, because the cached flag can only be read from the
    // view's context. A view without a context counts as not cached.
    IUIView& view = Load();
    auto* context = view.Context();
    _isCached = context && context->Settings().IsCached();
    if (preload) {
        _preloadedScreen = &view;
        if (auto* component = dynamic_cast<Engine::Component*>(&view)) {
            _preloadedAlive = component->GetHandle();
        }
    } else if (auto* component = dynamic_cast<Engine::Component*>(&view)) {
        // Only the template and the cached flag are kept; ViewTemplate makes a new copy when
        // asked.
        component->GetGameObject().Destroy();
    }
}

IUIView& ViewData::Load() {
    auto source = Engine::Resources::Load<Engine::Template>(*_world, _viewTemplateName);
    if (!source) {
        throw std::runtime_error("The bundled data has no window template \"" + _viewTemplateName +
                                 "\"");
    }
    // Set before the copy is made, and a failed load throws out of the constructor, so Source()
    // has a template to return in any ViewData that was built.
    _source = source;
    Engine::GameObject& copy =
        Engine::Instantiate(*_world, *source, _holder, Engine::InstantiateOptions{false});
    auto* view = copy.GetComponentInChildren<IUIView>(true);
    if (!view) {
        // Removes the copy before raising, so that no useless object stays under the holder.
        copy.Destroy();
        throw std::runtime_error("The window template \"" + _viewTemplateName + "\" (" +
                                 source->Origin() + ") holds no view component");
    }
    return *view;
}

IUIView& ViewData::ViewTemplate() {
    if (_preloadedScreen && _preloadedAlive) {
        return *_preloadedScreen;
    }
    IUIView& view = Load();
    // Only a component has a handle to prove it is still there, so any other view is not
    // remembered and is loaded again on the next call.
    if (auto* component = dynamic_cast<Engine::Component*>(&view)) {
        _preloadedScreen = &view;
        _preloadedAlive = component->GetHandle();
    }
    return view;
}

// ---- UIModel ----------------------------------------------------------------

UIModel::UIModel(IUIData& data, IUIInitializer& initializer) : _data(&data), _init(&initializer) {
    IUIContainer& container = data.UIContainer();
    Engine::World& world = container.Root().GetWorld();
    // The holder survives scene changes, and with it the template copies. It is made inactive
    // before the first copy goes under it.
    Engine::GameObject& holder = world.CreateObject("UITemplates");
    holder.SetActive(false);
    world.DontDestroyOnLoad(holder);
    _holder = holder.GetHandle();
    for (const auto& [id, path] : data.ViewPaths()) {
        _viewDatas[id] = std::make_unique<ViewData>(world, path, true, holder);
        _order.push_back(id);
    }
    _uiContainer = &container;
    for (const auto& [viewModelClass, interfaces] : data.ViewModelViewMap()) {
        _viewModelViewMap[viewModelClass] = interfaces;
    }
    // The start view models come last, so their initialisation runs with the templates and the
    // interface map in place.
    for (const TypeId& viewModelClass : data.ExistedViewModels()) {
        ViewModelPtr instance = viewModelClass.Create();
        if (!instance) {
            throw std::logic_error("The view model " + viewModelClass.FullName() +
                                   " is made at start but has no parameterless constructor");
        }
        _existed.push_back(viewModelClass);
        // Bound before it is initialised, so Bound already returns the instance while
        // InitViewModel runs.
        _transactionModels[viewModelClass] = instance;
        _init->InitViewModel(*instance);
    }
}

// The template copies sit under the holder and go with it. The handle covers a holder the world
// has already destroyed.
UIModel::~UIModel() {
    if (auto* holder = _holder.Get()) {
        holder->Destroy();
    }
}

TypeId UIModel::GetViewModelId(const TypeId& viewModelClass) {
    auto it = _viewModelViewMap.find(viewModelClass);
    if (it == _viewModelViewMap.end()) {
        Engine::Log::Error("Missing View Model Id " + viewModelClass.Name());
        return {};
    }
    // The order of the list decides. For a class listed with A and B that implements both, the id
    // is A; if it implements only B, the id is B.
    for (const TypeId& id : it->second) {
        if (viewModelClass.Implements(id)) {
            return id;
        }
    }
    Engine::Log::Error("No defined interface viewModel from view " + viewModelClass.Name());
    return {};
}

TypeId UIModel::GetViewModelId(const IUIViewModel& viewModel) {
    // This is the exact run-time class, so a class derived from a listed one is not found unless
    // it is listed itself.
    TypeId viewModelClass = TypeId::Of(typeid(viewModel));
    auto it = _viewModelViewMap.find(viewModelClass);
    if (it == _viewModelViewMap.end()) {
        Engine::Log::Error("Missing View Model Id " + viewModelClass.Name());
        return {};
    }
    for (const TypeId& id : it->second) {
        if (id.IsInstance(viewModel)) {
            return id;
        }
    }
    Engine::Log::Error("No defined interface viewModel from view " + viewModelClass.Name());
    return {};
}

ViewData& UIModel::Find(const TypeId& id) {
    auto it = _viewDatas.find(id);
    if (it == _viewDatas.end()) {
        throw std::out_of_range(kMissingViewData);
    }
    return *it->second;
}

IUIView& UIModel::GetTemplateView(const TypeId& id) {
    return Find(id).ViewTemplate();
}

// Tells only that an entry exists; its object may already be gone, so callers must still test what
// GetView returns. The check for an empty map makes the answer false after Dispose, where Find
// would raise.
bool UIModel::IsCreatedView(const TypeId& id, const ViewModelPtr& viewModel) {
    if (_viewDatas.empty()) {
        return false;
    }
    for (const Inst& inst : Find(id).Insts) {
        if (inst.Model == viewModel) {
            return true;
        }
    }
    return false;
}

// Null means one of three things: the model was disposed, no entry matches, or the entry's object
// is gone or holds no view.
IUIView* UIModel::FindView(const TypeId& id, const ViewModelPtr& viewModel) {
    if (_viewDatas.empty()) {
        return nullptr;
    }
    for (const Inst& inst : Find(id).Insts) {
        if (inst.Model == viewModel) {
            Engine::GameObject* object = inst.Gm.Get();
            return object ? object->GetComponentInChildren<IUIView>(true) : nullptr;
        }
    }
    return nullptr;
}

IWindow& UIModel::CreateWindow(const TypeId& id, const ViewModelPtr& viewModel) {
    ViewData& data = Find(id);
    // The returned view is not needed here; the call makes the template copy again if it was
    // destroyed.
    data.ViewTemplate();
    // A window of this view model destroyed behind the framework's back (a scene
    // change) leaves an entry that would shadow the new one.
    auto& insts = data.Insts;
    // Entries of other view models stay, even those whose object is gone.
    insts.erase(
        std::remove_if(insts.begin(), insts.end(),
                       [&](const Inst& inst) { return inst.Model == viewModel && !inst.Gm; }),
        insts.end());
    Engine::GameObject& root = _uiContainer->Root();
    Engine::GameObject& copy = Engine::Instantiate(root.GetWorld(), data.Source(), &root);
    auto* window = copy.GetComponentInChildren<IWindow>(true);
    if (!window) {
        copy.Destroy();
        throw std::runtime_error("The window template \"" + data.ViewTemplateName() +
                                 "\" holds no window component");
    }
    // The window gets its data here, before the caller passes it the view model through Init.
    _init->InitView(*window);
    // The handle is to the root of the copy, since the window component may sit on a child;
    // FindView searches for it again from there.
    data.Insts.push_back(Inst{viewModel, copy.GetHandle()});
    return *window;
}

bool UIModel::DestroyViewModel(const TypeId& id, const ViewModelPtr& presenter) {
    auto it = _viewDatas.find(id);
    if (it == _viewDatas.end()) {
        std::string names;
        for (const TypeId& known : _order) {
            if (_viewDatas.count(known)) {
                names += (names.empty() ? "" : "\n") + known.Name();
            }
        }
        Engine::Log::Error("No in _viewDatas type = " + id.Name() + " " + " _viewDatas = " + names);
        return false;
    }
    auto& insts = it->second->Insts;
    for (auto inst = insts.begin(); inst != insts.end(); ++inst) {
        if (inst->Model != presenter) {
            continue;
        }
        // The entry stays, so the next show of the same view model finds this window instead of
        // creating one.
        if (it->second->IsCached()) {
            return false;
        }
        // An object that is already gone is no failure: the entry is erased and the result is
        // still true.
        if (auto* object = inst->Gm.Get()) {
            object->Destroy();
        }
        // Erasing invalidates the iterator, so the loop must end here.
        insts.erase(inst);
        return true;
    }
    return false;
}

ViewModelPtr UIModel::Bound(const TypeId& viewModelClass) const {
    auto it = _transactionModels.find(viewModelClass);
    return it == _transactionModels.end() ? nullptr : it->second;
}

void UIModel::Bind(const TypeId& viewModelClass, ViewModelPtr viewModel) {
    _transactionModels[viewModelClass] = std::move(viewModel);
}

// Tells whether the class was made at start. Later calls of Bind or Dispose do not change the
// answer.
bool UIModel::IsExisted(const TypeId& viewModelClass) const {
    for (const TypeId& id : _existed) {
        if (id == viewModelClass) {
            return true;
        }
    }
    return false;
}

void UIModel::Dispose() {
    // Windows still open only lose their entries here; their objects are left to the world.
    _viewDatas.clear();
    _transactionModels.clear();
    _disposed = true;
}

// Entries whose object is gone are not counted: three entries with one window lost at a scene
// change give 2. Cached windows count while hidden.
std::size_t UIModel::InstanceCount() const {
    std::size_t count = 0;
    for (const auto& [id, data] : _viewDatas) {
        for (const Inst& inst : data->Insts) {
            count += inst.Gm ? 1 : 0;
        }
    }
    return count;
}

}  // namespace Vesk::UI

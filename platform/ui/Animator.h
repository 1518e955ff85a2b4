#pragma once

// Animation state machines defined in data (a controller file "Animations/Name" or
// inline in a template):
//
//   {
//     "parameters": [{"name": "open", "type": "bool"},
//                    {"name": "out", "type": "trigger"}],
//     "layers": [{
//       "name": "Base", "defaultState": "Idle",
//       "behaviours": [{"type": "IdleVariation", "weights": [1, 3]}],
//       "states": [{
//         "name": "Idle", "length": 1.5, "loop": true, "speed": 1,
//         "tracks": [{"path": "Panel", "property": "position",
//                     "keys": [[0, 0, 0], [0.75, 0, 40]]}],
//         "events": [{"time": 1.5, "name": "Done"}],
//         "behaviours": [{"type": "MyBehaviour", "someSetting": 3}]
//       }],
//       "transitions": [
//         {"from": "Idle", "to": "Open", "conditions": [{"param": "open", "is": true}]},
//         {"from": "Any", "to": "Out", "conditions": [{"param": "out"}]},
//         {"from": "Open", "to": "Idle", "exitTime": 1}]
//     }]
//   }
//
// Behaviours of a state hear that state's enter, update and exit; behaviours of a
// layer hear those of every state of the layer.
//
// Track properties: "position" and "scale" ([t, x, y]), "size" ([t, w, h]), "alpha"
// ([t, a]: the transparency group's alpha, else the graphic's), "color" ([t, r, g, b, a]
// or [t, "#RRGGBBAA"]), "active" ([t, true|false], held until the next key), "fill"
// ([t, amount] of an image) and "float:<name>" ([t, v], a material parameter). Keys
// are in seconds of the state and interpolate linearly. Paths are below the
// animator's object ("" the object itself).
//
// A transition fires when all its conditions hold (bools equal "is"; a trigger is
// set, and is then consumed; floats and integers compare with "greater", "less" or
// "equals") and, with an "exitTime", once the state's normalized time reached it.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animator.h"
#include "platform/core/JsonReader.h"
#include "platform/core/JsonValue.h"
#include "platform/core/World.h"

namespace Engine {

class Animator;
class TemplateSettings;

// Code attached to a state: told when the state is entered, updated and left.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
};

// Behaviour kinds by name, for controllers that name them. Each world has its own.
class StateBehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>(const TemplateSettings&)>;
    static StateBehaviourRegistry& Of(World& world) {
        return world.Service<StateBehaviourRegistry>();
    }
    void Register(std::string kind, Factory factory) {
        _kinds[std::move(kind)] = std::move(factory);
    }
    const Factory* Find(const std::string& kind) const {
        auto it = _kinds.find(kind);
        return it == _kinds.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Factory> _kinds;
};

// Components that want the events of the animations played on their object.
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& name) = 0;
};

struct AnimationTrack {
    enum class Property : std::uint8_t { Position, Scale, Size, Alpha, Color, Active, Fill, Float };
    std::string path;
    Property property = Property::Position;
    std::string parameter;                                   // material parameter of "float:<name>"
    std::vector<std::pair<float, std::vector<float>>> keys;  // time, values
    std::size_t binding = 0;  // the index of `path` in the controller's Bindings()
};

struct AnimationStateDef {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
    std::vector<AnimationTrack> tracks;
    std::vector<std::pair<float, std::string>> events;
    std::vector<const JsonValue*> behaviours;  // settings kept by the controller; made per animator
    // Every track holds one value all along: the pose does not change with time.
    bool still = true;
};

struct AnimatorCondition {
    std::string param;
    std::size_t index = 0;  // of `param` in the controller's Parameters()
    enum class Mode : std::uint8_t { If, IfNot, Trigger, Greater, Less, Equals } mode = Mode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // "Any" for any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;
    float offset = 0;  // normalized start time in the target
    // Indices of the states in the layer's list (`fromState` none for "Any").
    std::optional<std::size_t> fromState;
    std::size_t toState = 0;
};

struct AnimatorLayerDef {
    std::string name;
    std::string defaultState;
    std::vector<const JsonValue*> behaviours;  // of every state of the layer (as above)
    std::vector<AnimationStateDef> states;
    std::vector<AnimatorTransition> transitions;
    const AnimationStateDef* Find(const std::string& state) const;
};

class AnimatorController {
public:
    enum class ParamType : std::uint8_t { Bool, Trigger, Float, Int };
    struct Parameter {
        std::string name;
        ParamType type = ParamType::Bool;
        float defaultValue = 0;
    };

    // Reads a controller file's text (a leading byte-order mark is skipped). A
    // fault throws JsonError naming `origin`, the line:column and the JSON
    // pointer of the offending value.
    static std::shared_ptr<AnimatorController> Parse(std::string_view text,
                                                     const std::string& origin);
    // Reads the value under a cursor; faults name the cursor's file and places.
    static std::shared_ptr<AnimatorController> Parse(const JsonCursor& at);
    // A controller written inside a larger document (a template): `json` lies
    // below `root`, and faults name their places in the whole document.
    static std::shared_ptr<AnimatorController> ParseWithin(const JsonValue& root, JsonSource source,
                                                           const JsonValue& json);
    // A value without its text: faults name `origin` and the pointer only.
    static std::shared_ptr<AnimatorController> ParseValue(const JsonValue& json,
                                                          const std::string& origin);
    AnimatorController() = default;
    AnimatorController(const AnimatorController&) = delete;  // the layers point into its values
    AnimatorController& operator=(const AnimatorController&) = delete;

    const std::string& Origin() const { return _origin; }
    // The file the controller was read from, when it owns it (read from text):
    // faults in behaviour settings then name their places in it.
    const JsonDocument* Document() const { return _document.get(); }
    const std::vector<Parameter>& Parameters() const { return _parameters; }
    const std::vector<AnimatorLayerDef>& Layers() const { return _layers; }
    const Parameter* FindParameter(const std::string& name) const;
    std::optional<std::size_t> ParameterIndex(std::string_view name) const;

    // The distinct paths of the tracks (AnimationTrack::binding indexes them),
    // each with its names from the animator's object down.
    struct Binding {
        std::string path;
        std::vector<std::string> names;
    };
    const std::vector<Binding>& Bindings() const { return _bindings; }
    // Whether two layers animate the same property of the same path: the later
    // layer's value wins, so every layer is then applied whenever one is.
    bool LayersShareTargets() const { return _layersShareTargets; }

private:
    static std::shared_ptr<AnimatorController> Read(const JsonCursor& at,
                                                    std::shared_ptr<const JsonDocument> document);

    std::string _origin;
    std::shared_ptr<const JsonDocument> _document;
    std::deque<JsonValue> _copies;  // behaviour settings from a document it does not own
    std::vector<Parameter> _parameters;
    std::vector<AnimatorLayerDef> _layers;
    std::vector<Binding> _bindings;
    bool _layersShareTargets = false;
    void Link();
};

// Controllers written inside templates, read once and shared by every animator
// made from them (a window made again for each story node would otherwise read
// its controllers again each time, and a stage's characters each time its
// scene's assets are read again). The same value under the same name is the
// same controller. Each world has its own.
class AnimatorControllerCache {
public:
    static AnimatorControllerCache& Of(World& world) {
        return world.Service<AnimatorControllerCache>();
    }
    // The controller written at `json` within `document` (read as ParseWithin
    // does, so that a fault names its place), or, without a document, the value
    // alone named by `origin`.
    std::shared_ptr<const AnimatorController> Within(const JsonDocument* document,
                                                     std::string_view origin,
                                                     const JsonValue& json);
    std::size_t Count() const { return _entries.size(); }

private:
    struct Entry {
        std::string origin;
        JsonValue json;
        std::shared_ptr<const AnimatorController> controller;
    };
    std::vector<Entry> _entries;
    std::size_t _pruneAt = 64;
};

class Animator final : public Component, public IAnimatorState {
public:
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return _controller.get(); }

    // Plays `state` on `layer` from `normalizedTime`; with none, a state already
    // playing goes on and another starts at 0. An unknown state is logged.
    void Play(const std::string& state, int layer = 0,
              std::optional<float> normalizedTime = std::nullopt);
    // Holds `state` at `normalizedTime` on `layer` until the next Play: the
    // animated values follow the given time (a carousel item follows its place).
    void Freeze(const std::string& state, int layer, float normalizedTime);
    bool IsFrozen(int layer) const;
    bool HasState(int layer, const std::string& state) const;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    std::optional<AnimatorStateInfo> CurrentState(int layer) const override;
    int LayerCount() const { return static_cast<int>(_layers.size()); }

    // Advances by `seconds` (scaled by the speed) now; the frame driver does it
    // after LateUpdate of every frame for enabled animators.
    void Advance(float seconds);

    void AddBehaviour(int layer, const std::string& state,
                      std::unique_ptr<StateMachineBehaviour> behaviour);
    template <class T>
    T* GetBehaviour() const {
        for (const auto& layer : _layers) {
            for (const auto& [state, list] : layer.behaviours) {
                for (const auto& b : list) {
                    if (auto* t = dynamic_cast<T*>(b.get())) {
                        return t;
                    }
                }
            }
        }
        return nullptr;
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct LayerState {
        const AnimationStateDef* state = nullptr;
        float time = 0;  // seconds in the state
        bool frozen = false;
        bool entered = false;
        // The pose last applied: of which state, at which time of it, and with
        // the targets of which binding epoch.
        const AnimationStateDef* sampledState = nullptr;
        float sampledTime = 0;
        std::uint64_t sampledEpoch = 0;
        std::map<std::string, std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;
    };
    // The object a binding of the controller names, found once and kept while
    // the tree below the animator stays as it was.
    struct Target {
        Handle<GameObject> object;
        bool tried = false;  // looked for since the tree last changed
        bool found = false;
        bool warned = false;  // its absence was logged
    };
    void Reset();
    void Enter(int layer, const AnimationStateDef* state, float normalizedTime);
    void Sample(int layer);
    bool NeedsSample(const LayerState& layer) const;
    float SampleTime(const LayerState& layer) const;
    GameObject* Resolve(std::size_t binding, const AnimationStateDef& state);
    GameObject* Lookup(std::size_t binding) const;
    void RefreshTargets();
    void SetActiveBelow(GameObject& target, bool active);
    void FireEvents(const AnimationStateDef& state, float from, float to);
    bool Holds(const AnimatorTransition& t, std::size_t layer) const;
    AnimatorStateInfo Info(const LayerState& layer) const;
    void Notify(int layer, const AnimationStateDef* state, int which);

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<LayerState> _layers;
    // Parameters of the controller by their index; values set under other names
    // are kept aside (they can be read back, no condition reads them).
    std::vector<float> _values;  // bools and ints as 0/1 and numbers
    std::vector<char> _triggers;
    std::map<std::string, float, std::less<>> _otherValues;
    std::vector<Target> _targets;       // by the controller's binding index
    std::uint64_t _targetsVersion = 0;  // the object's structure version they were found in
    std::uint64_t _targetsEpoch = 0;    // bumps when a target found differs from the one before
    float _speed = 1;
    bool _started = false;
    std::vector<std::tuple<std::string, int, std::optional<float>>> _pendingPlays;
};

}  // namespace Engine

#include "platform/ui/Animator.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"

namespace Engine {

namespace {

[[noreturn]] void Fail(const std::string& origin, const std::string& where,
                       const std::string& what) {
    throw std::runtime_error(origin + ": " + where + ": " + what);
}

// A number as a float; beyond a float's range it would convert with undefined
// behaviour, so it is refused.
float FloatOf(const JsonValue& v, const std::string& origin, const std::string& where,
              const std::string& what) {
    double d = v.IsNumber() ? v.AsNumber() : std::nan("");
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        Fail(origin, where, what + " is not a number a float holds");
    }
    return static_cast<float>(d);
}

std::string Str(const JsonValue& j, const char* key, const std::string& origin,
                const std::string& where, std::string fallback = {}) {
    auto* v = j.Find(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    if (!v->IsString()) {
        Fail(origin, where, std::string("\"") + key + "\" is not a text");
    }
    return v->AsString();
}

float Num(const JsonValue& j, const char* key, const std::string& origin, const std::string& where,
          float fallback) {
    auto* v = j.Find(key);
    if (!v || v->IsNull()) {
        return fallback;
    }
    return FloatOf(*v, origin, where, std::string("\"") + key + "\"");
}

std::size_t ValueCount(AnimationTrack::Property p) {
    switch (p) {
        case AnimationTrack::Property::Position:
        case AnimationTrack::Property::Scale:
        case AnimationTrack::Property::Size:
            return 2;
        case AnimationTrack::Property::Color:
            return 4;
        default:
            return 1;
    }
}

AnimationTrack ParseTrack(const JsonValue& j, const std::string& origin, const std::string& where) {
    AnimationTrack t;
    t.path = Str(j, "path", origin, where);
    std::string prop = Str(j, "property", origin, where);
    using P = AnimationTrack::Property;
    if (prop == "position") {
        t.property = P::Position;
    } else if (prop == "scale") {
        t.property = P::Scale;
    } else if (prop == "size") {
        t.property = P::Size;
    } else if (prop == "alpha") {
        t.property = P::Alpha;
    } else if (prop == "color") {
        t.property = P::Color;
    } else if (prop == "active") {
        t.property = P::Active;
    } else if (prop == "fill") {
        t.property = P::Fill;
    } else if (prop.rfind("float:", 0) == 0 && prop.size() > 6) {
        t.property = P::Float;
        t.parameter = prop.substr(6);
    } else {
        Fail(origin, where, "unknown property \"" + prop + "\"");
    }
    auto* keys = j.Find("keys");
    if (!keys || !keys->IsArray() || keys->Items().empty()) {
        Fail(origin, where, "\"keys\" is not a list of keys");
    }
    std::size_t count = ValueCount(t.property);
    for (const auto& k : keys->Items()) {
        if (!k.IsArray() || k.Size() < 2 || !k.Items()[0].IsNumber()) {
            Fail(origin, where, "a key is not [time, values...]");
        }
        std::vector<float> values;
        for (std::size_t i = 1; i < k.Size(); ++i) {
            const JsonValue& v = k.Items()[i];
            if (v.IsNumber()) {
                values.push_back(FloatOf(v, origin, where, "a key value"));
            } else if (v.IsBool()) {
                values.push_back(v.AsBool() ? 1.0f : 0.0f);
            } else if (v.IsString()) {
                auto c = Color::Parse(v.AsString());
                if (!c) {
                    Fail(origin, where, "\"" + v.AsString() + "\" is not a colour");
                }
                values.insert(values.end(), {c->r, c->g, c->b, c->a});
            } else {
                Fail(origin, where, "a key value is neither a number, true/false nor a colour");
            }
        }
        if (t.property == P::Color && values.size() == 3) {
            values.push_back(1);
        }
        if (values.size() != count) {
            Fail(origin, where,
                 "a key of \"" + prop + "\" needs " + std::to_string(count) + " value(s)");
        }
        t.keys.emplace_back(FloatOf(k.Items()[0], origin, where, "a key time"), std::move(values));
    }
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    return t;
}

std::vector<float> Evaluate(const AnimationTrack& t, float time) {
    const auto& keys = t.keys;
    if (time <= keys.front().first || keys.size() == 1) {
        return keys.front().second;
    }
    if (time >= keys.back().first) {
        return keys.back().second;
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].first) {
            const auto& [t0, v0] = keys[i - 1];
            const auto& [t1, v1] = keys[i];
            if (t.property == AnimationTrack::Property::Active) {
                return time < t1 ? v0 : v1;
            }
            float f = t1 > t0 ? (time - t0) / (t1 - t0) : 1;
            std::vector<float> out(v0.size());
            for (std::size_t k = 0; k < v0.size(); ++k) {
                out[k] = Lerp(v0[k], v1[k], f);
            }
            return out;
        }
    }
    return keys.back().second;
}

}  // namespace

const AnimationStateDef* AnimatorLayerDef::Find(const std::string& state) const {
    for (const auto& s : states) {
        if (s.name == state) {
            return &s;
        }
    }
    return nullptr;
}

const AnimatorController::Parameter* AnimatorController::FindParameter(
    const std::string& name) const {
    for (const auto& p : _parameters) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const JsonValue& json,
                                                              const std::string& origin) {
    auto c = std::make_shared<AnimatorController>();
    c->_origin = origin;
    if (!json.IsObject()) {
        Fail(origin, "controller", "is not an object");
    }
    if (auto* params = json.Find("parameters")) {
        if (!params->IsArray()) {
            Fail(origin, "parameters", "is not a list");
        }
        for (const auto& p : params->Items()) {
            Parameter param;
            param.name = Str(p, "name", origin, "parameters");
            std::string type = Str(p, "type", origin, "parameter '" + param.name + "'", "bool");
            if (type == "bool") {
                param.type = ParamType::Bool;
            } else if (type == "trigger") {
                param.type = ParamType::Trigger;
            } else if (type == "float") {
                param.type = ParamType::Float;
            } else if (type == "int") {
                param.type = ParamType::Int;
            } else {
                Fail(origin, "parameter '" + param.name + "'", "unknown type \"" + type + "\"");
            }
            if (auto* d = p.Find("default")) {
                std::string where = "parameter '" + param.name + "'";
                param.defaultValue = d->IsBool() ? (d->AsBool() ? 1.0f : 0.0f)
                                                 : FloatOf(*d, origin, where, "\"default\"");
                std::int64_t whole = 0;
                if (param.type == ParamType::Int &&
                    (!WholeNumber(*d, whole) || whole < std::numeric_limits<int>::min() ||
                     whole > std::numeric_limits<int>::max())) {
                    Fail(origin, where, "\"default\" is not a whole number an int holds");
                }
            }
            c->_parameters.push_back(param);
        }
    }
    auto* layers = json.Find("layers");
    if (!layers || !layers->IsArray() || layers->Items().empty()) {
        Fail(origin, "controller", "\"layers\" is not a list of layers");
    }
    for (std::size_t li = 0; li < layers->Items().size(); ++li) {
        const JsonValue& l = layers->Items()[li];
        AnimatorLayerDef layer;
        layer.name =
            Str(l, "name", origin, "layer " + std::to_string(li), "Layer " + std::to_string(li));
        std::string lw = "layer '" + layer.name + "'";
        auto* states = l.Find("states");
        if (!states || !states->IsArray() || states->Items().empty()) {
            Fail(origin, lw, "\"states\" is not a list of states");
        }
        for (const auto& s : states->Items()) {
            AnimationStateDef state;
            state.name = Str(s, "name", origin, lw);
            if (state.name.empty()) {
                Fail(origin, lw, "a state has no name");
            }
            std::string sw = lw + ", state '" + state.name + "'";
            state.length = std::max(0.0f, Num(s, "length", origin, sw, 1));
            state.speed = Num(s, "speed", origin, sw, 1);
            if (auto* loop = s.Find("loop"); loop && loop->IsBool()) {
                state.loop = loop->AsBool();
            }
            if (auto* tracks = s.Find("tracks")) {
                for (const auto& t : tracks->Items()) {
                    state.tracks.push_back(ParseTrack(t, origin, sw));
                }
            }
            if (auto* events = s.Find("events")) {
                for (const auto& e : events->Items()) {
                    state.events.emplace_back(Num(e, "time", origin, sw, 0),
                                              Str(e, "name", origin, sw));
                }
            }
            if (auto* behaviours = s.Find("behaviours")) {
                for (const auto& b : behaviours->Items()) {
                    if (!b.IsObject() || !b.Find("type")) {
                        Fail(origin, sw, "a behaviour has no \"type\"");
                    }
                    state.behaviours.push_back(b);
                }
            }
            layer.states.push_back(std::move(state));
        }
        if (auto* behaviours = l.Find("behaviours")) {
            for (const auto& b : behaviours->Items()) {
                if (!b.IsObject() || !b.Find("type")) {
                    Fail(origin, lw, "a behaviour has no \"type\"");
                }
                layer.behaviours.push_back(b);
            }
        }
        layer.defaultState = Str(l, "defaultState", origin, lw, layer.states.front().name);
        if (!layer.Find(layer.defaultState)) {
            Fail(origin, lw,
                 "the default state \"" + layer.defaultState + "\" is not one of its states");
        }
        if (auto* transitions = l.Find("transitions")) {
            for (const auto& t : transitions->Items()) {
                AnimatorTransition tr;
                tr.from = Str(t, "from", origin, lw, "Any");
                tr.to = Str(t, "to", origin, lw);
                std::string tw = lw + ", transition " + tr.from + " -> " + tr.to;
                if (!layer.Find(tr.to) || (tr.from != "Any" && !layer.Find(tr.from))) {
                    Fail(origin, tw, "names a state the layer does not have");
                }
                if (auto* e = t.Find("exitTime"); e && e->IsNumber()) {
                    tr.exitTime = FloatOf(*e, origin, tw, "\"exitTime\"");
                }
                tr.offset = Num(t, "offset", origin, tw, 0);
                if (auto* conds = t.Find("conditions")) {
                    for (const auto& cj : conds->Items()) {
                        AnimatorCondition cond;
                        cond.param = Str(cj, "param", origin, tw);
                        const Parameter* p = c->FindParameter(cond.param);
                        if (!p) {
                            Fail(origin, tw, "uses the unknown parameter \"" + cond.param + "\"");
                        }
                        if (p->type == ParamType::Trigger) {
                            cond.mode = AnimatorCondition::Mode::Trigger;
                        } else if (p->type == ParamType::Bool) {
                            auto* is = cj.Find("is");
                            cond.mode = !is || !is->IsBool() || is->AsBool()
                                            ? AnimatorCondition::Mode::If
                                            : AnimatorCondition::Mode::IfNot;
                        } else if (cj.Find("greater")) {
                            cond.mode = AnimatorCondition::Mode::Greater;
                            cond.threshold = Num(cj, "greater", origin, tw, 0);
                        } else if (cj.Find("less")) {
                            cond.mode = AnimatorCondition::Mode::Less;
                            cond.threshold = Num(cj, "less", origin, tw, 0);
                        } else {
                            cond.mode = AnimatorCondition::Mode::Equals;
                            cond.threshold = Num(cj, "equals", origin, tw, 0);
                        }
                        tr.conditions.push_back(cond);
                    }
                }
                if (tr.conditions.empty() && !tr.exitTime) {
                    tr.exitTime = 1;
                }
                layer.transitions.push_back(std::move(tr));
            }
        }
        c->_layers.push_back(std::move(layer));
    }
    return c;
}

// ---- Animator -----------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    _values.clear();
    _triggers.clear();
    if (_controller) {
        for (const auto& p : _controller->Parameters()) {
            if (p.type != AnimatorController::ParamType::Trigger) {
                _values[p.name] = p.defaultValue;
            }
        }
    }
    _layers.clear();
    if (!_controller) {
        return;
    }
    _layers.resize(_controller->Layers().size());
    InstanceContext context{&GetGameObject(), _controller->Origin(), &GetWorld()};
    auto& registry = StateBehaviourRegistry::Of(GetWorld());
    for (std::size_t li = 0; li < _layers.size(); ++li) {
        auto make = [&](const JsonValue& b, const std::string& owner, const std::string& key) {
            std::string kind = b.Find("type")->IsString() ? b.Find("type")->AsString() : "";
            const auto* factory = registry.Find(kind);
            if (!factory) {
                Log::Warning(_controller->Origin() + ": " + owner + ": unknown behaviour kind '" +
                             kind + "' skipped");
                return;
            }
            TemplateSettings settings(b, context, owner + ", behaviour " + kind);
            if (auto made = (*factory)(settings)) {
                _layers[li].behaviours[key].push_back(std::move(made));
            }
        };
        const AnimatorLayerDef& def = _controller->Layers()[li];
        for (const auto& b : def.behaviours) {
            make(b, "layer '" + def.name + "'", "");
        }
        for (const auto& state : def.states) {
            for (const auto& b : state.behaviours) {
                make(b, "state '" + state.name + "'", state.name);
            }
        }
    }
    _started = false;
    if (IsActiveAndEnabled()) {
        Reset();
    }
}

void Animator::AddBehaviour(int layer, const std::string& state,
                            std::unique_ptr<StateMachineBehaviour> b) {
    if (layer < 0 || layer >= LayerCount()) {
        throw std::invalid_argument("Animator on '" + Name() + "' has no layer " +
                                    std::to_string(layer));
    }
    _layers[layer].behaviours[state].push_back(std::move(b));
}

AnimatorStateInfo Animator::Info(const LayerState& l) const {
    AnimatorStateInfo info;
    if (l.state) {
        info.name = l.state->name;
        info.length = l.state->length;
        info.loop = l.state->loop;
        info.normalizedTime = l.state->length > 0 ? l.time / l.state->length : 1;
    }
    return info;
}

void Animator::Notify(int layer, const AnimationStateDef* state, int which) {
    if (!state) {
        return;
    }
    AnimatorStateInfo info = Info(_layers[layer]);
    auto handle = GetHandle();
    // The state's own behaviours first, then the layer's.
    for (const std::string& key : {state->name, std::string()}) {
        auto it = _layers[layer].behaviours.find(key);
        if (it == _layers[layer].behaviours.end()) {
            continue;
        }
        for (std::size_t i = 0; i < it->second.size() && handle; ++i) {
            StateMachineBehaviour* b = it->second[i].get();
            if (which == 0) {
                b->OnStateEnter(*this, info, layer);
            } else if (which == 1) {
                b->OnStateUpdate(*this, info, layer);
            } else {
                b->OnStateExit(*this, info, layer);
            }
        }
        if (!handle) {
            return;
        }
    }
}

void Animator::Enter(int layer, const AnimationStateDef* state, float normalizedTime) {
    LayerState& l = _layers[layer];
    if (l.entered && l.state) {
        Notify(layer, l.state, 2);
    }
    l.state = state;
    l.time = state ? normalizedTime * state->length : 0;
    l.frozen = false;
    l.entered = true;
    Notify(layer, state, 0);
}

void Animator::Reset() {
    _started = true;
    for (std::size_t i = 0; i < _layers.size(); ++i) {
        _layers[i].entered = false;
        Enter(static_cast<int>(i),
              _controller->Layers()[i].Find(_controller->Layers()[i].defaultState), 0);
    }
    auto plays = std::move(_pendingPlays);
    _pendingPlays.clear();
    for (auto& [state, layer, time] : plays) {
        Play(state, layer, time);
    }
    for (std::size_t i = 0; i < _layers.size(); ++i) {
        Sample(static_cast<int>(i));
    }
}

void Animator::OnEnable() {
    if (_controller && !_started) {
        Reset();
    }
}

void Animator::OnDisable() {
    // Switching the component off keeps its state; deactivating its object resets
    // the machine to its default states when it is active again.
    if (!GetGameObject().ActiveInHierarchy()) {
        _started = false;
        for (auto& l : _layers) {
            l.entered = false;
        }
    }
}

void Animator::LateUpdate() {
    Advance(static_cast<float>(GetWorld().GetTime().deltaTime));
}

bool Animator::HasState(int layer, const std::string& state) const {
    return _controller && layer >= 0 && layer < LayerCount() &&
           _controller->Layers()[layer].Find(state);
}

void Animator::Play(const std::string& state, int layer, std::optional<float> normalizedTime) {
    if (!_controller || layer < 0 || layer >= LayerCount()) {
        Log::Warning("Animator on '" + Name() + "' cannot play '" + state + "': no layer " +
                     std::to_string(layer));
        return;
    }
    const AnimationStateDef* def = _controller->Layers()[layer].Find(state);
    if (!def) {
        Log::Warning("Animator on '" + Name() + "' has no state '" + state + "' on layer " +
                     std::to_string(layer));
        return;
    }
    if (!_started) {
        _pendingPlays.emplace_back(state, layer, normalizedTime);
        return;
    }
    LayerState& l = _layers[layer];
    if (!normalizedTime && l.state == def) {
        l.frozen = false;
        return;
    }
    Enter(layer, def, normalizedTime.value_or(0));
    Sample(layer);
}

void Animator::Freeze(const std::string& state, int layer, float normalizedTime) {
    if (!HasState(layer, state)) {
        Play(state, layer, normalizedTime);  // logs the fault
        return;
    }
    if (!_started) {
        if (_controller && IsActiveAndEnabled()) {
            Reset();
        } else {
            _pendingPlays.emplace_back(state, layer, normalizedTime);
            return;
        }
    }
    LayerState& l = _layers[layer];
    const AnimationStateDef* def = _controller->Layers()[layer].Find(state);
    if (l.state != def) {
        Enter(layer, def, normalizedTime);
    } else {
        l.time = normalizedTime * def->length;
    }
    l.frozen = true;
    Sample(layer);
}

bool Animator::IsFrozen(int layer) const {
    return layer >= 0 && layer < LayerCount() && _layers[layer].frozen;
}

void Animator::SetBool(const std::string& name, bool value) {
    _values[name] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(const std::string& name) const {
    auto it = _values.find(name);
    return it != _values.end() && it->second != 0;
}
void Animator::SetTrigger(const std::string& name) {
    _triggers[name] = true;
}
void Animator::ResetTrigger(const std::string& name) {
    _triggers.erase(name);
}
void Animator::SetFloat(const std::string& name, float value) {
    _values[name] = value;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = _values.find(name);
    return it == _values.end() ? 0 : it->second;
}
void Animator::SetInteger(const std::string& name, int value) {
    _values[name] = static_cast<float>(value);
}
int Animator::GetInteger(const std::string& name) const {
    return static_cast<int>(GetFloat(name));
}

std::optional<AnimatorStateInfo> Animator::CurrentState(int layer) const {
    if (!IsActiveAndEnabled() || !_controller || layer < 0 || layer >= LayerCount() ||
        !_layers[layer].state) {
        return std::nullopt;
    }
    return Info(_layers[layer]);
}

bool Animator::Holds(const AnimatorTransition& t, const LayerState& l) const {
    if (t.from != "Any" && t.from != l.state->name) {
        return false;
    }
    if (t.from == "Any" && t.to == l.state->name) {
        return false;  // "Any" never restarts the state it is in
    }
    if (t.exitTime) {
        float n = l.state->length > 0 ? l.time / l.state->length : 1;
        if (n < *t.exitTime) {
            return false;
        }
    }
    for (const auto& c : t.conditions) {
        float v = GetFloat(c.param);
        switch (c.mode) {
            case AnimatorCondition::Mode::If:
                if (v == 0)
                    return false;
                break;
            case AnimatorCondition::Mode::IfNot:
                if (v != 0)
                    return false;
                break;
            case AnimatorCondition::Mode::Trigger:
                if (!_triggers.count(c.param))
                    return false;
                break;
            case AnimatorCondition::Mode::Greater:
                if (!(v > c.threshold))
                    return false;
                break;
            case AnimatorCondition::Mode::Less:
                if (!(v < c.threshold))
                    return false;
                break;
            case AnimatorCondition::Mode::Equals:
                if (v != c.threshold)
                    return false;
                break;
        }
    }
    return true;
}

void Animator::FireEvents(const AnimationStateDef& state, float from, float to) {
    if (state.events.empty() || to <= from) {
        return;
    }
    for (const auto& [time, name] : state.events) {
        bool hit = false;
        if (state.loop && state.length > 0) {
            // Every pass through `time` in (from, to].
            float first = std::ceil((from - time) / state.length);
            hit = time + first * state.length <= to && time + first * state.length > from;
        } else {
            hit = time > from && time <= to;
        }
        if (hit) {
            for (const auto& c : GetGameObject().Components()) {
                if (auto* r = dynamic_cast<IAnimationEventReceiver*>(c.get()); r && c->Enabled()) {
                    r->OnAnimationEvent(name);
                }
            }
        }
    }
}

void Animator::Advance(float seconds) {
    if (!_controller || !_started) {
        return;
    }
    auto handle = GetHandle();
    for (int i = 0; i < LayerCount() && handle; ++i) {
        LayerState& l = _layers[i];
        if (!l.state) {
            continue;
        }
        if (!l.frozen) {
            float before = l.time;
            l.time += seconds * _speed * l.state->speed;
            FireEvents(*l.state, before, l.time);
            if (!handle) {
                return;
            }
            for (const auto& t : _controller->Layers()[i].transitions) {
                if (Holds(t, l)) {
                    for (const auto& c : t.conditions) {
                        if (c.mode == AnimatorCondition::Mode::Trigger) {
                            _triggers.erase(c.param);
                        }
                    }
                    Enter(i, _controller->Layers()[i].Find(t.to), t.offset);
                    break;
                }
            }
        }
        if (!handle) {
            return;
        }
        Sample(i);
        Notify(i, l.state, 1);
    }
}

void Animator::Sample(int layer) {
    const LayerState& l = _layers[layer];
    if (!l.state) {
        return;
    }
    float time = l.time;
    if (l.state->loop && l.state->length > 0) {
        time = std::fmod(time, l.state->length);
        if (time < 0) {
            time += l.state->length;
        }
    } else {
        time = std::clamp(time, 0.0f, l.state->length);
    }
    for (const auto& track : l.state->tracks) {
        GameObject* target =
            track.path.empty() ? &GetGameObject() : GetGameObject().Find(track.path);
        if (!target) {
            continue;
        }
        std::vector<float> v = Evaluate(track, time);
        using P = AnimationTrack::Property;
        switch (track.property) {
            case P::Position:
                RectTransform::Of(*target).SetAnchoredPosition({v[0], v[1]});
                break;
            case P::Scale:
                RectTransform::Of(*target).SetLocalScale({v[0], v[1]});
                break;
            case P::Size:
                RectTransform::Of(*target).SetSizeDelta({v[0], v[1]});
                break;
            case P::Alpha:
                if (auto* g = target->GetComponent<CanvasGroup>()) {
                    g->SetAlpha(v[0]);
                } else if (auto* gr = target->GetComponent<Graphic>()) {
                    gr->SetAlpha(v[0]);
                } else if (auto* sr = target->GetComponent<SpriteRenderer>()) {
                    Color c = sr->GetColor();
                    c.a = v[0];
                    sr->SetColor(c);
                }
                break;
            case P::Color:
                if (auto* gr = target->GetComponent<Graphic>()) {
                    gr->SetColor({v[0], v[1], v[2], v[3]});
                } else if (auto* sr = target->GetComponent<SpriteRenderer>()) {
                    sr->SetColor({v[0], v[1], v[2], v[3]});
                }
                break;
            case P::Active:
                if (target != &GetGameObject()) {
                    target->SetActive(v[0] >= 0.5f);
                }
                break;
            case P::Fill:
                if (auto* img = target->GetComponent<Image>()) {
                    img->SetFillAmount(v[0]);
                }
                break;
            case P::Float:
                if (auto* gr = target->GetComponent<Graphic>()) {
                    gr->GetMaterial().SetFloat(track.parameter, v[0]);
                } else if (auto* sr = target->GetComponent<SpriteRenderer>()) {
                    sr->GetMaterial().SetFloat(track.parameter, v[0]);
                }
                break;
        }
    }
}

}  // namespace Engine

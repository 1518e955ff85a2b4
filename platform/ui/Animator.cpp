/*
 * Reads animator controllers from JSON and plays them on game objects. Read() checks the JSON and
 * builds layers of states, tracks and transitions; Link() then turns the names in them into
 * indices. An Animator holds one LayerState per layer, and Advance() moves its time on, fires
 * events, takes at most one transition, applies the pose with Sample() and tells the behaviours.
 * Found targets are kept per binding: the tree's version says when to look again, _targetsEpoch
 * when to apply a pose again. Callbacks may destroy the animator, so the playing loops test a
 * handle before going on.
 */
#include "platform/ui/Animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <tuple>

#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"

namespace Engine {

namespace {

// The reader below names each fault through the cursor of the offending value:
// the file, line:column and JSON pointer are put together only when it fails.

// A member that is absent or null (both mean "not given").
const JsonValue* Given(const JsonCursor& at, std::string_view key) {
    const JsonValue* v = at.Find(key);
    return v && !v->IsNull() ? v : nullptr;
}

// A number as a float; beyond a float's range it would convert with undefined
// behaviour, so it is refused.
float FloatOf(const JsonCursor& at) {
    double d = at.Number();
    // Written as a negated "<=" so that NaN, for which every comparison is false, is refused too.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        at.Fail("the number " + at->ToJson() + " is beyond the range of a float");
    }
    return static_cast<float>(d);
}

// The fallback stands in for a missing or null member only. A member that is given is read through
// its own cursor, so a fault names its place and not that of the object around it; TextOr() and
// BoolOr() work the same way.
float FloatOr(const JsonCursor& at, std::string_view key, float fallback) {
    const JsonValue* v = Given(at, key);
    return v ? FloatOf(at.Member(key, *v)) : fallback;
}

std::string TextOr(const JsonCursor& at, std::string_view key, std::string fallback = {}) {
    const JsonValue* v = Given(at, key);
    return v ? at.Member(key, *v).String() : std::move(fallback);
}

bool BoolOr(const JsonCursor& at, std::string_view key, bool fallback) {
    const JsonValue* v = Given(at, key);
    return v ? at.Member(key, *v).Bool() : fallback;
}

// A member that must be there (null counts as missing).
JsonCursor Required(const JsonCursor& at, std::string_view key) {
    const JsonValue* v = Given(at, key);
    if (!v) {
        at.Fail("the required key \"" + std::string(key) + "\" is missing");
    }
    return at.Member(key, *v);
}

// An optional list: calls `read` for each item; a value that is no list fails.
template <class F>
void ForEachGiven(const JsonCursor& at, std::string_view key, F&& read) {
    if (const JsonValue* v = Given(at, key)) {
        at.Member(key, *v).ForEachItem(read);
    }
}

// A behaviour entry: an object with a "type" text; its settings are read when
// an animator makes it.
void CheckBehaviour(const JsonCursor& at) {
    at.Object();
    Required(at, "type").String();
}

// How many numbers one key of a property holds. TrackValues has room for four, so a property with
// more would be cut short by Copy().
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

// Keys written as [0, 0, 0] and [0.5, 10, 20] under "position" become the values (0, 0) at time 0
// and (10, 20) at 0.5. A track that leaves here has at least one key, the right number of values
// in each and its keys in order of time; Evaluate() relies on all three.
AnimationTrack ParseTrack(const JsonCursor& at) {
    at.Object();
    AnimationTrack t;
    t.path = TextOr(at, "path");
    JsonCursor property = Required(at, "property");
    const std::string& prop = property.String();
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
        // The six characters of "float:" are cut off, so "float:glow" gives the parameter "glow".
        // A bare "float:" fails the size test above and is refused as unknown.
        t.parameter = prop.substr(6);
    } else {
        property.Fail("unknown property \"" + prop + "\"");
    }
    JsonCursor keys = Required(at, "keys");
    if (keys.Array().empty()) {
        keys.Fail("expected at least one key");
    }
    std::size_t count = ValueCount(t.property);
    keys.ForEachItem([&](const JsonCursor& k) {
        if (k.Array().size() < 2) {
            k.Fail("expected a key [time, values...]");
        }
        // Item 0 is the time. The rest become one flat list of numbers: true gives 1, false gives
        // 0 and a colour text gives four, so [0.5, true] is a full key for a property with one
        // value.
        std::vector<float> values;
        for (std::size_t i = 1; i < k->Size(); ++i) {
            JsonCursor v = k.Item(i);
            if (v->IsBool()) {
                values.push_back(v->AsBool() ? 1.0f : 0.0f);
            } else if (v->IsString()) {
                auto c = Color::Parse(v->AsString());
                if (!c) {
                    v.Fail("\"" + v->AsString() + "\" is not a colour");
                }
                values.insert(values.end(), {c->r, c->g, c->b, c->a});
            } else if (v->IsNumber()) {
                values.push_back(FloatOf(v));
            } else {
                v.Wrong("a number, true/false or a colour");
            }
        }
        // A colour given as three numbers is opaque: [0, 1, 0.5, 0] has the time 0 and the values
        // 1, 0.5, 0 and then 1 for alpha.
        if (t.property == P::Color && values.size() == 3) {
            values.push_back(1);
        }
        if (values.size() != count) {
            k.Fail("a key of \"" + prop + "\" needs " + std::to_string(count) + " value(s)");
        }
        t.keys.emplace_back(FloatOf(k.Item(0)), std::move(values));
    });
    // Keys may be written in any order. The sort is stable, so two keys with the same time keep
    // the order of the file and make a jump: the first ends the stretch before it, the second
    // begins the one after.
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    return t;
}

// `keep(entry)` gives the behaviour settings to store for an entry.
template <class Keep>
AnimationStateDef ParseState(const JsonCursor& at, Keep& keep) {
    at.Object();
    AnimationStateDef state;
    JsonCursor name = Required(at, "name");
    state.name = name.String();
    if (state.name.empty()) {
        name.Fail("a state needs a name");
    }
    // A negative length becomes 0. Such a state counts as finished from the start: Info() gives it
    // the normalized time 1.
    state.length = std::max(0.0f, FloatOr(at, "length", 1));
    // Negative speeds are allowed. While the time runs backwards FireEvents() fires nothing.
    state.speed = FloatOr(at, "speed", 1);
    state.loop = BoolOr(at, "loop", false);
    ForEachGiven(at, "tracks", [&](const JsonCursor& t) { state.tracks.push_back(ParseTrack(t)); });
    ForEachGiven(at, "events", [&](const JsonCursor& e) {
        e.Object();
        state.events.emplace_back(FloatOr(e, "time", 0), TextOr(e, "name"));
    });
    ForEachGiven(at, "behaviours",
                 [&](const JsonCursor& b) { state.behaviours.push_back(keep(b)); });
    return state;
}

// The values of a track at `time` (as many as the property has, at most four).
using TrackValues = std::array<float, 4>;

// Values beyond the fourth are left out and missing ones are 0, so callers can read all four
// places.
TrackValues Copy(const std::vector<float>& values) {
    TrackValues out{};
    std::copy_n(values.begin(), std::min(values.size(), out.size()), out.begin());
    return out;
}

// Holds the first value before the first key and the last value after the last one, and blends in
// a straight line between. With 10 at time 0 and 20 at time 2, time 0.5 gives f = 0.25 and the
// value 12.5. The track must have a key, which ParseTrack() sees to.
TrackValues Evaluate(const AnimationTrack& t, float time) {
    const auto& keys = t.keys;
    if (time <= keys.front().first || keys.size() == 1) {
        return Copy(keys.front().second);
    }
    if (time >= keys.back().first) {
        return Copy(keys.back().second);
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].first) {
            const auto& [t0, v0] = keys[i - 1];
            const auto& [t1, v1] = keys[i];
            if (t.property == AnimationTrack::Property::Active) {
                // On and off do not blend: the earlier key holds until the time of the next one is
                // reached. With true at 0 and false at 1 the object is still on at 0.99 and off at
                // 1.
                return Copy(time < t1 ? v0 : v1);
            }
            float f = t1 > t0 ? (time - t0) / (t1 - t0) : 1;
            TrackValues out{};
            for (std::size_t k = 0; k < v0.size() && k < out.size(); ++k) {
                out[k] = Lerp(v0[k], v1[k], f);
            }
            return out;
        }
    }
    // Only a time that is not a number gets here; any other time before the last key was met in
    // the loop.
    return Copy(keys.back().second);
}

// The names along a path below an object, split as GameObject::Find splits them.
std::vector<std::string> NamesOf(std::string_view path) {
    // "panel/icon" gives "panel" and "icon". A slash at the end adds nothing ("panel/" gives
    // "panel" alone), while one at the start gives an empty first name.
    std::vector<std::string> names;
    while (true) {
        auto slash = path.find('/');
        if (slash == std::string_view::npos) {
            names.emplace_back(path);
            break;
        }
        names.emplace_back(path.substr(0, slash));
        path = path.substr(slash + 1);
        if (path.empty()) {
            break;
        }
    }
    return names;
}

}  // namespace

// Where two states share a name the first one answers. The pointer leads into `states`, so it
// holds only while that vector is not changed; Link() and Holds() subtract the start of the vector
// from such pointers to get an index.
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

// The index is also the parameter's place in an Animator's _values and _triggers, which
// SetController() fills in the same order. With a name declared twice the first one answers, as in
// FindParameter().
std::optional<std::size_t> AnimatorController::ParameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        if (_parameters[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text,
                                                              const std::string& origin) {
    // Shared with the controller, which has to keep the document alive: its behaviour settings
    // stay as pointers into it.
    auto document = std::make_shared<const JsonDocument>(JsonDocument::Parse(text, origin));
    return Read(JsonCursor(document->root, document->Source()), document);
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const JsonCursor& at) {
    // No document is handed over, as the JSON belongs to the caller; Read() then copies the
    // behaviour settings.
    return Read(at, nullptr);
}

std::shared_ptr<AnimatorController> AnimatorController::ParseValue(const JsonValue& json,
                                                                   const std::string& origin) {
    return Parse(JsonCursor(json, {origin, {}}));
}

namespace {

// In the order of ParamType.
const std::vector<std::string_view> kParamTypeNames = {"bool", "trigger", "float", "int"};

// Calls `read` with a cursor for `target`, found by walking from `at`; false when
// `target` is not below `at`. No text is put together on the way.
template <class F>
bool AtValue(const JsonCursor& at, const JsonValue* target, F& read) {
    // Compared by address, not by content: an equal value elsewhere in the document would give
    // faults the wrong place.
    if (&at.Value() == target) {
        read(at);
        return true;
    }
    if (at->IsObject()) {
        for (const auto& member : at->AsObject()) {
            if (AtValue(at.Member(member), target, read)) {
                return true;
            }
        }
    } else if (at->IsArray()) {
        for (std::size_t i = 0; i < at->Size(); ++i) {
            if (AtValue(at.Item(i), target, read)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::ParseWithin(const JsonValue& root,
                                                                    JsonSource source,
                                                                    const JsonValue& json) {
    std::shared_ptr<AnimatorController> controller;
    // Parsed during the walk, while the cursor knows the whole way from the root, so that a fault
    // can name its place in the full document.
    auto read = [&](const JsonCursor& at) { controller = Parse(at); };
    if (!AtValue(JsonCursor(root, source), &json, read)) {
        // Not part of that document: its places are only pointers from itself.
        controller = Parse(JsonCursor(json, {source.name, {}}));
    }
    return controller;
}

// The order of reading matters. Parameters come before layers, because conditions look them up in
// _parameters; a layer's states come before its default state and its transitions, whose names are
// checked against them.
std::shared_ptr<AnimatorController> AnimatorController::Read(
    const JsonCursor& at, std::shared_ptr<const JsonDocument> document) {
    auto c = std::make_shared<AnimatorController>();
    c->_origin = std::string(at.Source().name);
    c->_document = std::move(document);
    // Behaviour settings stay where they are in the controller's own file (so
    // that their faults can name their places there); from a document the
    // controller does not own, they are copied.
    auto keep = [&](const JsonCursor& b) -> const JsonValue* {
        CheckBehaviour(b);
        // The address is kept either way, so _copies must be a container that does not move its
        // elements when it grows.
        return c->_document ? &b.Value() : &c->_copies.emplace_back(b.Value());
    };
    at.Object();
    ForEachGiven(at, "parameters", [&](const JsonCursor& p) {
        p.Object();
        Parameter param;
        param.name = Required(p, "name").String();
        if (const JsonValue* type = Given(p, "type")) {
            param.type = static_cast<ParamType>(p.Member("type", *type).EnumIndex(kParamTypeNames));
        }
        if (const JsonValue* d = Given(p, "default")) {
            JsonCursor value = p.Member("default", *d);
            // The type is read first, as it decides how the default is read. All kinds end up as a
            // float: an int 3 as 3, true as 1.
            if (param.type == ParamType::Int) {
                param.defaultValue = static_cast<float>(value.Integer<int>());
            } else if (d->IsBool()) {
                param.defaultValue = d->AsBool() ? 1.0f : 0.0f;
            } else {
                param.defaultValue = FloatOf(value);
            }
        }
        c->_parameters.push_back(std::move(param));
    });
    JsonCursor layers = Required(at, "layers");
    if (layers.Array().empty()) {
        layers.Fail("expected at least one layer");
    }
    layers.ForEachItem([&](const JsonCursor& l) {
        l.Object();
        AnimatorLayerDef layer;
        if (const JsonValue* name = Given(l, "name")) {
            layer.name = l.Member("name", *name).String();
        } else {
            // Numbered by its place: _layers holds the layers read so far, so a first layer
            // without a name is "Layer 0".
            layer.name = "Layer " + std::to_string(c->_layers.size());
        }
        JsonCursor states = Required(l, "states");
        if (states.Array().empty()) {
            states.Fail("expected at least one state");
        }
        states.ForEachItem(
            [&](const JsonCursor& s) { layer.states.push_back(ParseState(s, keep)); });
        ForEachGiven(l, "behaviours",
                     [&](const JsonCursor& b) { layer.behaviours.push_back(keep(b)); });
        if (const JsonValue* d = Given(l, "defaultState")) {
            JsonCursor place = l.Member("defaultState", *d);
            layer.defaultState = place.String();
            if (!layer.Find(layer.defaultState)) {
                place.Fail("the default state \"" + layer.defaultState +
                           "\" is not one of the layer's states");
            }
        } else {
            layer.defaultState = layer.states.front().name;
        }
        ForEachGiven(l, "transitions", [&](const JsonCursor& t) {
            t.Object();
            AnimatorTransition tr;
            if (const JsonValue* from = Given(t, "from")) {
                JsonCursor place = t.Member("from", *from);
                tr.from = place.String();
                // "Any" is a reserved word here: it stands for every state, even if the layer has
                // a state of that name.
                if (tr.from != "Any" && !layer.Find(tr.from)) {
                    place.Fail("the state \"" + tr.from + "\" is not one of the layer's states");
                }
            } else {
                tr.from = "Any";
            }
            JsonCursor to = Required(t, "to");
            tr.to = to.String();
            if (!layer.Find(tr.to)) {
                to.Fail("the state \"" + tr.to + "\" is not one of the layer's states");
            }
            if (const JsonValue* e = Given(t, "exitTime")) {
                tr.exitTime = FloatOf(t.Member("exitTime", *e));
            }
            tr.offset = FloatOr(t, "offset", 0);
            ForEachGiven(t, "conditions", [&](const JsonCursor& cj) {
                cj.Object();
                AnimatorCondition cond;
                JsonCursor param = Required(cj, "param");
                cond.param = param.String();
                const Parameter* p = c->FindParameter(cond.param);
                if (!p) {
                    param.Fail("the parameter \"" + cond.param + "\" is not declared");
                }
                // The declared type decides which keys are looked at: "is" counts for a bool only
                // and nothing more is needed for a trigger. For numbers "greater" goes before
                // "less" and "less" before "equals", and just one is used, so a range takes two
                // conditions. With none of them the value must equal 0.
                if (p->type == ParamType::Trigger) {
                    cond.mode = AnimatorCondition::Mode::Trigger;
                } else if (p->type == ParamType::Bool) {
                    cond.mode = BoolOr(cj, "is", true) ? AnimatorCondition::Mode::If
                                                       : AnimatorCondition::Mode::IfNot;
                } else if (Given(cj, "greater")) {
                    cond.mode = AnimatorCondition::Mode::Greater;
                    cond.threshold = FloatOr(cj, "greater", 0);
                } else if (Given(cj, "less")) {
                    cond.mode = AnimatorCondition::Mode::Less;
                    cond.threshold = FloatOr(cj, "less", 0);
                } else {
                    cond.mode = AnimatorCondition::Mode::Equals;
                    cond.threshold = FloatOr(cj, "equals", 0);
                }
                tr.conditions.push_back(std::move(cond));
            });
            // With nothing to wait for, the transition would be taken at once. It waits for the
            // end of the state instead, which is the normalized time 1.
            if (tr.conditions.empty() && !tr.exitTime) {
                tr.exitTime = 1;
            }
            layer.transitions.push_back(std::move(tr));
        });
        c->_layers.push_back(std::move(layer));
    });
    // Last, as the indices it stores point into lists that must be complete by now.
    c->Link();
    return c;
}

// What playing needs at every frame, found once: the states of the transitions
// and the parameters of their conditions by index, the distinct target paths,
// which states hold still, and whether layers animate the same values.
void AnimatorController::Link() {
    std::map<std::string, std::size_t, std::less<>> bindings;
    std::set<std::tuple<std::size_t, AnimationTrack::Property, std::string>> claimed;
    for (auto& layer : _layers) {
        std::set<std::tuple<std::size_t, AnimationTrack::Property, std::string>> animated;
        for (auto& state : layer.states) {
            for (auto& track : state.tracks) {
                // A new path gets the next free index and a known one keeps its own: the paths a,
                // b, a get the bindings 0, 1, 0.
                auto [it, added] = bindings.try_emplace(track.path, _bindings.size());
                if (added) {
                    // The empty path means the animator's own object. It gets no names at all,
                    // where NamesOf() would give one empty name for Lookup() to compare.
                    _bindings.push_back({track.path, track.path.empty() ? std::vector<std::string>{}
                                                                        : NamesOf(track.path)});
                }
                track.binding = it->second;
                for (const auto& key : track.keys) {
                    // A state holds still when each of its tracks has the same value at all its
                    // keys. One differing key clears the flag for good; NeedsSample() uses it to
                    // skip poses that time cannot change.
                    state.still = state.still && key.second == track.keys.front().second;
                }
                animated.emplace(track.binding, track.property, track.parameter);
            }
        }
        // States of one layer may animate the same value, since only one plays at a time; that is
        // why they are gathered in a set first. Only a value that an earlier layer has claimed
        // sets the flag, for example the alpha of one binding in layers 0 and 1.
        for (const auto& a : animated) {
            _layersShareTargets = _layersShareTargets || !claimed.insert(a).second;
        }
        for (auto& t : layer.transitions) {
            if (t.from != "Any") {
                // Read() has refused unknown states and parameters, so Find() and ParameterIndex()
                // always have an answer here. For "Any" fromState stays empty, which is how
                // Holds() tells it apart.
                t.fromState = static_cast<std::size_t>(layer.Find(t.from) - layer.states.data());
            }
            t.toState = static_cast<std::size_t>(layer.Find(t.to) - layer.states.data());
            for (auto& c : t.conditions) {
                c.index = *ParameterIndex(c.param);
            }
        }
    }
}

// ---- AnimatorControllerCache ----------------------------------------------------

std::shared_ptr<const AnimatorController> AnimatorControllerCache::Within(
    const JsonDocument* document, std::string_view origin, const JsonValue& json) {
    // The same value under the same name reads as the same controller, wherever
    // it lies: a template read again (its scene's assets were let go) finds the
    // controller its earlier copy made.
    for (const auto& e : _entries) {
        if (e.origin == origin && e.json == json) {
            return e.controller;
        }
    }
    std::shared_ptr<const AnimatorController> controller =
        document ? AnimatorController::ParseWithin(document->root, {origin, document->text}, json)
                 : AnimatorController::ParseValue(json, std::string(origin));
    // Entries of templates that are gone are held by nobody else; they go once
    // the list has grown well past what is in use.
    if (_entries.size() >= _pruneAt) {
        // A count of 1 is the list's own reference. The next limit is twice what is left, and at
        // least 64: with 100 entries left the list is searched for unused ones again at 200, not
        // at every new entry.
        std::erase_if(_entries, [](const Entry& e) { return e.controller.use_count() == 1; });
        _pruneAt = std::max<std::size_t>(64, 2 * _entries.size());
    }
    _entries.push_back({std::string(origin), json, controller});
    return controller;
}

// ---- Animator -----------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Values, targets and layers belong to the old controller by index, so they all go, and with
    // the layers the behaviours that AddBehaviour() put there. Plays still waiting in
    // _pendingPlays stay and are tried at the next Reset().
    _controller = std::move(controller);
    _values.clear();
    _triggers.clear();
    _otherValues.clear();
    _targets.clear();
    _layers.clear();
    if (!_controller) {
        return;
    }
    for (const auto& p : _controller->Parameters()) {
        // One entry for each parameter, triggers too, so that the indices from Link() fit. Whether
        // a trigger is set is kept in _triggers instead.
        _values.push_back(p.type != AnimatorController::ParamType::Trigger ? p.defaultValue : 0);
    }
    _triggers.assign(_values.size(), 0);
    _targets.resize(_controller->Bindings().size());
    _layers.resize(_controller->Layers().size());
    InstanceContext context{&GetGameObject(), _controller->Origin(), &GetWorld(),
                            _controller->Document()};
    auto& registry = StateBehaviourRegistry::Of(GetWorld());
    for (std::size_t li = 0; li < _layers.size(); ++li) {
        auto make = [&](const JsonValue& b, const std::string& owner, const std::string& key) {
            // CheckBehaviour() has made sure that "type" is there.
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
            // The empty key stands for the layer itself. ParseState() refuses states without a
            // name, so it cannot clash with a state.
            make(*b, "layer '" + def.name + "'", "");
        }
        for (const auto& state : def.states) {
            for (const auto& b : state.behaviours) {
                make(*b, "state '" + state.name + "'", state.name);
            }
        }
    }
    _started = false;
    // An animator that is switched off is started by OnEnable() later, as _started is false now.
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
    // An empty `state` adds the behaviour to the layer itself. Names are not checked: under a name
    // that no state of the layer has, the behaviour is kept but not called.
    _layers[layer].behaviours[state].push_back(std::move(b));
}

AnimatorStateInfo Animator::Info(const LayerState& l) const {
    AnimatorStateInfo info;
    if (l.state) {
        info.name = l.state->name;
        info.length = l.state->length;
        info.loop = l.state->loop;
        // Not wrapped for a loop: at 5 seconds a looping state of 2 seconds is at 2.5, two full
        // passes and half of the third.
        info.normalizedTime = l.state->length > 0 ? l.time / l.state->length : 1;
    }
    return info;
}

// `which` picks the callback: 0 for enter, 1 for update, anything else for exit. `info` is taken
// once before the first call, so every behaviour is told the same even if one of them plays
// another state.
void Animator::Notify(int layer, const AnimationStateDef* state, int which) {
    if (!state || _layers[layer].behaviours.empty()) {
        return;
    }
    AnimatorStateInfo info = Info(_layers[layer]);
    // A callback may destroy this animator. The handle tells, and from then on no member may be
    // touched.
    auto handle = GetHandle();
    static const std::string kLayerKey;
    // The state's own behaviours first, then the layer's.
    for (const std::string* key : {&state->name, &kLayerKey}) {
        auto it = _layers[layer].behaviours.find(*key);
        if (it == _layers[layer].behaviours.end()) {
            continue;
        }
        // By index, with the size read again each time, as a callback may add a behaviour to this
        // very list.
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
    // The exit is told while the layer still describes the old state, the enter once it describes
    // the new one. Without `entered`, as after Reset(), no exit is told.
    if (l.entered && l.state) {
        Notify(layer, l.state, 2);
    }
    l.state = state;
    // `normalizedTime` is a share of the length: 0.5 in a state of 4 seconds starts at 2 seconds.
    l.time = state ? normalizedTime * state->length : 0;
    l.frozen = false;
    l.entered = true;
    Notify(layer, state, 0);
}

void Animator::Reset() {
    // Set first, so that a Play() from an enter callback acts at once instead of going to
    // _pendingPlays.
    _started = true;
    for (std::size_t i = 0; i < _layers.size(); ++i) {
        _layers[i].entered = false;
        Enter(static_cast<int>(i),
              _controller->Layers()[i].Find(_controller->Layers()[i].defaultState), 0);
    }
    // Waiting plays come after the default states and in the order they were asked for, so the
    // last one for a layer decides. They are taken out first, so that callbacks cannot change the
    // list under the loop.
    auto plays = std::move(_pendingPlays);
    _pendingPlays.clear();
    for (auto& [state, layer, time] : plays) {
        Play(state, layer, time);
    }
    // Done once all layers have their states, in the order of the layers, so that a later layer
    // has the last word on a value they share.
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
    // Layer and name were checked above, so a wrong one is logged now and not when the animator
    // starts.
    if (!_started) {
        _pendingPlays.emplace_back(state, layer, normalizedTime);
        return;
    }
    LayerState& l = _layers[layer];
    // Without a time, playing the state the layer is already in only lets it run on if it was
    // frozen. With a time, even 0, the state is left and entered again, with its callbacks.
    if (!normalizedTime && l.state == def) {
        l.frozen = false;
        return;
    }
    Enter(layer, def, normalizedTime.value_or(0));
    // Applied at once, so that the new pose does not wait for the next LateUpdate().
    Sample(layer);
}

void Animator::Freeze(const std::string& state, int layer, float normalizedTime) {
    if (!HasState(layer, state)) {
        Play(state, layer, normalizedTime);  // logs the fault
        return;
    }
    if (!_started) {
        if (_controller && IsActiveAndEnabled()) {
            // The steps below need the layers to have entered their states, so an active animator
            // is started here.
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
        // The same state only has its time moved, with no exit or enter callback: 0.25 in a state
        // of 2 seconds is 0.5 seconds.
        l.time = normalizedTime * def->length;
    }
    // Set after Enter(), which clears it. While it is set Advance() leaves the layer's time,
    // events and transitions alone, but its behaviours still get their updates.
    l.frozen = true;
    Sample(layer);
}

bool Animator::IsFrozen(int layer) const {
    return layer >= 0 && layer < LayerCount() && _layers[layer].frozen;
}

void Animator::SetBool(const std::string& name, bool value) {
    // Bools, ints and floats share one store of floats, so a parameter can be read as another
    // kind: GetBool() is true for any value but 0.
    SetFloat(name, value ? 1.0f : 0.0f);
}
bool Animator::GetBool(const std::string& name) const {
    return GetFloat(name) != 0;
}
void Animator::SetTrigger(const std::string& name) {
    // Only conditions read triggers, and they name declared parameters.
    if (auto i = _controller ? _controller->ParameterIndex(name) : std::nullopt) {
        // Stays set until a transition that tests it is taken or ResetTrigger() is called; setting
        // it twice before that counts once.
        _triggers[*i] = 1;
    }
}
void Animator::ResetTrigger(const std::string& name) {
    if (auto i = _controller ? _controller->ParameterIndex(name) : std::nullopt) {
        _triggers[*i] = 0;
    }
}
void Animator::SetFloat(const std::string& name, float value) {
    if (auto i = _controller ? _controller->ParameterIndex(name) : std::nullopt) {
        _values[*i] = value;
    } else {
        // Names the controller does not declare, or all names without a controller, are kept
        // aside. GetFloat() gives them back, but no condition reads them and SetController()
        // forgets them.
        _otherValues[name] = value;
    }
}
float Animator::GetFloat(const std::string& name) const {
    if (auto i = _controller ? _controller->ParameterIndex(name) : std::nullopt) {
        return _values[*i];
    }
    auto it = _otherValues.find(name);
    return it == _otherValues.end() ? 0 : it->second;
}
void Animator::SetInteger(const std::string& name, int value) {
    // A float holds whole numbers exactly up to 16777216; beyond that neighbours merge, and
    // 16777217 comes back as 16777216.
    SetFloat(name, static_cast<float>(value));
}
int Animator::GetInteger(const std::string& name) const {
    // The cast cuts the fraction off towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(GetFloat(name));
}

std::optional<AnimatorStateInfo> Animator::CurrentState(int layer) const {
    // Nothing is given while the animator is switched off, though its layers may still hold their
    // states.
    if (!IsActiveAndEnabled() || !_controller || layer < 0 || layer >= LayerCount() ||
        !_layers[layer].state) {
        return std::nullopt;
    }
    return Info(_layers[layer]);
}

bool Animator::Holds(const AnimatorTransition& t, std::size_t layer) const {
    const LayerState& l = _layers[layer];
    // l.state points into the layer's list of states, so the difference is its index, to be
    // compared with those from Link().
    auto current = static_cast<std::size_t>(l.state - _controller->Layers()[layer].states.data());
    if (t.fromState ? *t.fromState != current : t.toState == current) {
        return false;  // from another state; or from "Any", which never restarts the state it is in
    }
    if (t.exitTime) {
        // Since the time is not wrapped, an exit time of 0.75 goes on being met in later passes of
        // a loop: 1.2 is past it as well.
        float n = l.state->length > 0 ? l.time / l.state->length : 1;
        if (n < *t.exitTime) {
            return false;
        }
    }
    for (const auto& c : t.conditions) {
        float v = _values[c.index];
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
                // Only looked at here. Clearing it now would use it up for a transition that a
                // later condition refuses; Advance() clears it when the transition is taken.
                if (!_triggers[c.index])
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
                // An exact comparison, which suits whole numbers; a fraction that was calculated
                // may miss by its rounding.
                if (v != c.threshold)
                    return false;
                break;
        }
    }
    return true;
}

void Animator::FireEvents(const AnimationStateDef& state, float from, float to) {
    // Time that stands still or runs backwards fires nothing.
    if (state.events.empty() || to <= from) {
        return;
    }
    for (const auto& [time, name] : state.events) {
        bool hit = false;
        if (state.loop && state.length > 0) {
            // Every pass through `time` in (from, to].
            float first = std::ceil((from - time) / state.length);
            // `first` is the number of the first pass whose event does not lie before `from`. With
            // length 2, an event at 0.5 and a step from 4.3 to 4.6 it is ceil(3.8 / 2) = 2, and
            // 0.5 + 2 * 2 = 4.5 lies in the step.
            hit = time + first * state.length <= to && time + first * state.length > from;
        } else {
            // The start is left out and the end counts, so an event right on the border of two
            // frames fires once, in the frame that reaches it.
            hit = time > from && time <= to;
        }
        if (hit) {
            for (const auto& c : GetGameObject().Components()) {
                // Events go to the components of the animator's own object only, and those
                // switched off are passed over.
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
    // Done before the layers are looked at, so that NeedsSample() compares with an epoch that is
    // up to date.
    RefreshTargets();
    for (int i = 0; i < LayerCount() && handle; ++i) {
        LayerState& l = _layers[i];
        if (!l.state) {
            continue;
        }
        if (!l.frozen) {
            float before = l.time;
            // Both speeds multiply: 0.1 seconds at an animator speed of 2 in a state of speed 0.5
            // move the time by 0.1.
            l.time += seconds * _speed * l.state->speed;
            // Before the transitions, so that events in the last stretch of a state still fire
            // when it is left in this step.
            FireEvents(*l.state, before, l.time);
            if (!handle) {
                return;
            }
            const AnimatorLayerDef& def = _controller->Layers()[i];
            // The order in the file is the priority: the first transition that holds is taken, and
            // one step takes no more than one per layer.
            for (const auto& t : def.transitions) {
                if (Holds(t, static_cast<std::size_t>(i))) {
                    for (const auto& c : t.conditions) {
                        if (c.mode == AnimatorCondition::Mode::Trigger) {
                            // Cleared before Enter(), so that a trigger set again by a callback
                            // survives. Later layers no longer see it in this step.
                            _triggers[c.index] = 0;
                        }
                    }
                    // The offset is a share of the new state's length, like the time given to
                    // Play().
                    Enter(i, &def.states[t.toState], t.offset);
                    break;
                }
            }
        }
        if (!handle) {
            return;
        }
        // A pose that cannot have changed is not applied again.
        if (NeedsSample(l)) {
            Sample(i);
        }
        // Told after the pose was applied, so what a behaviour changes comes on top of it. After a
        // transition this is already the new state.
        Notify(i, l.state, 1);
    }
}

float Animator::SampleTime(const LayerState& l) const {
    float time = l.time;
    if (l.state->loop && l.state->length > 0) {
        time = std::fmod(time, l.state->length);
        if (time < 0) {
            time += l.state->length;
        }
    } else {
        time = std::clamp(time, 0.0f, l.state->length);
    }
    return time;
}

bool Animator::NeedsSample(const LayerState& l) const {
    // Another state, a changed target, or layers that write the same values: in the last case
    // another layer may have written over this pose since, so it is applied in every step.
    if (l.sampledState != l.state || l.sampledEpoch != _targetsEpoch ||
        _controller->LayersShareTargets()) {
        return true;
    }
    // A state that does not loop stays at its length once it has ended, so its pose is not applied
    // again.
    return !l.state->still && SampleTime(l) != l.sampledTime;
}

// The target last found for a binding, if it is still where its path says.
GameObject* Animator::Lookup(std::size_t binding) const {
    const Target& t = _targets[binding];
    GameObject* o = t.object.Get();
    if (!o) {
        return nullptr;
    }
    // Renaming an object does not count as a change of the tree: the names are
    // compared on the way up (a few short comparisons, where the search was a walk).
    const GameObject* at = o;
    const auto& names = _controller->Bindings()[binding].names;
    // From the last name to the first; the test counts down before the body, so the unsigned index
    // does not pass below zero. For "panel/icon" the object must be called "icon" and its parent
    // "panel", and the next parent up must be the animator's object.
    for (std::size_t k = names.size(); k-- > 0;) {
        if (!at || at->Name() != names[k]) {
            return nullptr;
        }
        at = at->Parent();
    }
    return at == &GetGameObject() ? o : nullptr;
}

// Any change of the tree below the animator (an object made, destroyed, moved,
// (de)activated, put in another order) may change what a path finds: the
// targets looked for are looked for again, and a pose whose target changed is
// applied again.
void Animator::RefreshTargets() {
    std::uint64_t version = GetGameObject().StructureVersion();
    if (version == _targetsVersion) {
        return;
    }
    _targetsVersion = version;
    const auto& bindings = _controller->Bindings();
    for (std::size_t i = 0; i < _targets.size(); ++i) {
        Target& t = _targets[i];
        // Resolve() has not looked for this one yet, so no applied pose depends on it.
        if (!t.tried) {
            continue;
        }
        GameObject* before = t.found ? t.object.Get() : nullptr;
        GameObject* now =
            bindings[i].path.empty() ? &GetGameObject() : GetGameObject().Find(bindings[i].path);
        // The second part catches a target that was found and then destroyed with nothing in its
        // place: `before` and `now` are both null then and would look unchanged.
        if (now != before || (t.found && !before)) {
            // One epoch serves all bindings, so a single changed target makes every layer apply
            // its pose again.
            ++_targetsEpoch;
        }
        t.object = now ? now->GetHandle() : Handle<GameObject>();
        t.found = now != nullptr;
    }
}

GameObject* Animator::Resolve(std::size_t binding, const AnimationStateDef& state) {
    // Again for each track, as applying the one before may have switched an object and changed the
    // tree.
    RefreshTargets();
    Target& t = _targets[binding];
    if (GameObject* o = Lookup(binding)) {
        return o;
    }
    // Not there (or no longer): looked for again, as a rename may bring it back.
    const auto& path = _controller->Bindings()[binding].path;
    GameObject* now = path.empty() ? &GetGameObject() : GetGameObject().Find(path);
    // A first search is no change. Only an answer that differs from an earlier one makes the poses
    // count as out of date.
    if (t.tried && now != t.object.Get()) {
        ++_targetsEpoch;  // renamed or gone: whatever holds the pose now gets it
    }
    t.tried = true;
    t.object = now ? now->GetHandle() : Handle<GameObject>();
    t.found = now != nullptr;
    // One warning for each binding until the controller is set again, even if the object turns up
    // in between and is lost once more.
    if (!now && !t.warned) {
        t.warned = true;
        Log::Warning("Animator on '" + Name() + "': state '" + state.name + "' animates '" + path +
                     "', which is not below it");
    }
    return now;
}

// Switching an object below on or off counts as a change of the tree, yet
// changes nothing a path finds: when nothing else changed with it (its
// components' callbacks made, moved or destroyed nothing), the targets stay.
void Animator::SetActiveBelow(GameObject& target, bool active) {
    std::uint64_t before = GetGameObject().StructureVersion();
    target.SetActive(active);
    // The targets must have been up to date before, and the version must have moved by exactly
    // one. From 7 to 8 was the switch alone and is taken over; 9 means a callback changed more,
    // and RefreshTargets() looks again.
    if (before == _targetsVersion && GetGameObject().StructureVersion() == before + 1) {
        _targetsVersion = before + 1;
    }
}

void Animator::Sample(int layer) {
    LayerState& l = _layers[layer];
    if (!l.state) {
        return;
    }
    float time = SampleTime(l);
    // State, time and epoch record what is being applied; NeedsSample() compares with them in the
    // next step.
    l.sampledState = l.state;
    l.sampledTime = time;
    // Taken before: a target that changes while the pose is applied (a callback
    // of an object switched on or off) has the pose applied again next time.
    l.sampledEpoch = _targetsEpoch;
    for (const auto& track : l.state->tracks) {
        GameObject* target = Resolve(track.binding, *l.state);
        // Only this track is passed over; the rest of the pose is still applied.
        if (!target) {
            continue;
        }
        TrackValues v = Evaluate(track, time);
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
                // The first of the three that the object has takes the alpha: where there is a
                // group, a graphic beside it keeps its own.
                if (auto* g = target->GetComponent<CanvasGroup>()) {
                    g->SetAlpha(v[0]);
                } else if (auto* gr = target->GetComponent<Graphic>()) {
                    gr->SetAlpha(v[0]);
                } else if (auto* sr = target->GetComponent<SpriteRenderer>()) {
                    // Read back first, so that red, green and blue stay as they are.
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
                // The animator's own object is left alone: switched off, it would stop the
                // animator that has to switch it on again.
                if (target != &GetGameObject()) {
                    // Keys may be plain numbers as well as true and false; from 0.5 up they mean
                    // on.
                    SetActiveBelow(*target, v[0] >= 0.5f);
                }
                break;
            case P::Fill:
                if (auto* img = target->GetComponent<Image>()) {
                    img->SetFillAmount(v[0]);
                }
                break;
            case P::Float:
                // The graphic goes before the sprite renderer, as for colours. On an object with
                // neither the track does nothing, and no warning is logged.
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

#pragma once

// What a link's transition is to the story graph: a kind and a parameter, as
// written, that a factory turns into an object deciding when the link may be
// followed. The graph itself holds no transition objects: they carry the state of
// one visit of a node (timers, the node's view model) and belong to whoever plays it.

#include <memory>
#include <string_view>

#include "scheme/JsonValue.h"

namespace Stories::Logic::Settings {

// Whether a link may be followed now.
class IGameNodeTransition {
public:
    virtual ~IGameNodeTransition() = default;
    virtual bool Match() = 0;
};

// Turns a link's transition (kind, parameter) into a transition object. The playback
// layer supplies the implementation; whoever reads or plays the graph is given one.
class GameNodeTransitionCreator {
public:
    virtual ~GameNodeTransitionCreator() = default;

    // A new transition object. Throws what DoCreate throws for a kind or parameter
    // it does not take, and std::logic_error when it makes nothing.
    std::unique_ptr<IGameNodeTransition> Create(std::string_view typeStr,
                                                const Scheme::JsonValue& param) const;

protected:
    virtual std::unique_ptr<IGameNodeTransition> DoCreate(std::string_view typeStr,
                                                          const Scheme::JsonValue& param) const = 0;
};

}  // namespace Stories::Logic::Settings

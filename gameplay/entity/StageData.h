#pragma once

// The places of a stage as its author set them up.

#include "platform/core/World.h"

namespace Stories::Data {

// A place on the stage: the object characters stand under, and the drawing order
// they get there.
struct CharacterContainer {
    static constexpr int kNoSortingLayer = -666;
    enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

    Engine::GameObject* _container = nullptr;
    int _sortingLayer = kNoSortingLayer;
    MaskInteraction _maskInteraction = MaskInteraction::None;
};

// Which way a portrait at a place faces.
struct AvatarDirection {
    enum class Directions { Left = 0, Right = 1 };
    Directions _direction = Directions::Left;
};

}  // namespace Stories::Data

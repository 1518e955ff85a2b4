// An animation controller file: parsed, then played by an animator in a world
// for a few frames with every parameter set, as a stage or window would use it.

#include <memory>
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/ui/Animator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        StoriesFuzz::QuietLog();
        return true;
    }();
    (void)ready;
    std::shared_ptr<Engine::AnimatorController> controller;
    try {
        controller = Engine::AnimatorController::Parse(StoriesFuzz::Text(data, size),
                                                       "Animations/Fuzz.json");
    } catch (const std::runtime_error&) {
        return 0;
    }
    Engine::World world;
    auto& root = world.CreateObject("root");
    world.CreateObject("Panel", &root);
    auto& animator = root.AddComponent<Engine::Animator>();
    try {
        animator.SetController(controller);
    } catch (const std::runtime_error&) {
        // Behaviour settings are checked when the animator takes the controller.
        return 0;
    }
    world.RunFrames(2);
    for (const auto& parameter : controller->Parameters()) {
        using Type = Engine::AnimatorController::ParamType;
        switch (parameter.type) {
            case Type::Bool:
                animator.SetBool(parameter.name, true);
                break;
            case Type::Trigger:
                animator.SetTrigger(parameter.name);
                break;
            case Type::Float:
                animator.SetFloat(parameter.name, 1.5F);
                break;
            case Type::Int:
                animator.SetInteger(parameter.name, 3);
                break;
        }
    }
    world.RunFrames(3);
    return 0;
}

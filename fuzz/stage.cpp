// A stage or character template as the stage reads it: its game scene, figures,
// portraits, looks and desaturation settings read from a copy, then the looks,
// emotions and directions put on and a few frames run on a headless world.

#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "gameplay/entity/AvatarCombiner.h"
#include "gameplay/entity/Desaturation.h"
#include "gameplay/entity/GameScene.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Template.h"

// Parses the input as a template, copies it into a fresh headless world and then drives the
// avatars, characters and scenes found under each root before running frames. Text that does not
// parse, or settings refused while copying, end the run early. The entity kinds are registered and
// the UI root is made before the copy.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        StoriesFuzz::QuietLog();
        Engine::SetAssetsPath(STORIES_DATA_DIR);
        return true;
    }();
    (void)ready;
    std::shared_ptr<Engine::Template> parsed;
    try {
        parsed = Engine::Template::Parse(StoriesFuzz::Text(data, size), "Stages/Fuzz.json");
    } catch (const std::runtime_error&) {
        return 0;
    }
    using namespace Stories::Gameplay::Entity;
    Engine::World world;
    RegisterEntityKinds(world);
    Engine::CreateUIRoot(world);
    std::vector<Engine::GameObject*> roots;
    try {
        roots = Engine::InstantiateAll(world, *parsed);
    } catch (const std::runtime_error&) {
        return 0;  // malformed settings
    }
    Stories::Logic::Settings::LookSkin skin;
    // One look is put on every combiner, whether or not the template has pictures for these names.
    skin.Merge("body_tan", "hair_long", "haircolor_red", "eyes_blue", "circle_stars", "frame_gold");
    // From here on nothing is caught: a template that was copied without an error must take all
    // these calls and the frames, since an exception leaving this function ends the fuzz run as a
    // crash.
    for (auto* object : roots) {
        for (auto* combiner : object->GetComponentsInChildren<AvatarCombiner>(true)) {
            combiner->ChangeAvatar(skin);
        }
        for (auto* avatar : object->GetComponentsInChildren<Avatar>(true)) {
            avatar->SetEmotion(Stories::Logic::Settings::Emotion::Smile);
            // Going custom and back is done as a pair, after an emotion has been set.
            avatar->PrepareForCustom();
            avatar->BackToNormalFromCustom();
        }
        for (auto* character : object->GetComponentsInChildren<Character>(true)) {
            character->SetDirection(Stories::Logic::Settings::Direction::Right);
            character->StopSpeech();
            character->Show(true);
        }
        // The answers are dropped; the calls are made only to run the lookups on whatever the
        // template holds.
        for (auto* scene : object->GetComponentsInChildren<GameScene>(true)) {
            (void)scene->GetActiveInteractive();
            (void)scene->GetMinigame();
        }
    }
    world.RunFrames(3);
    return 0;
}

// The customization screen: its carousel driven frame by frame (spawning, the glide
// to the centre, a fling that coasts, the wrap-around and its sound), the view
// model's modes and what Accept stores and pays, and the window over the bundled
// templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../CaseNames.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"
#include "tests/screens/ScreensTestSupport.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/views/CustomizationCarousel.h"
#include "ui/views/CustomizationScreen.h"

namespace CustomizationTest {

using namespace Stories;
using Logic::Settings::CustomizeMode;
using UI::ViewModels::CustomizationData;
using UI::ViewModels::CustomizationScreenModel;
using UI::Views::CustomizationCarousel;
using UI::Views::CustomizationItem;

// An item without a speed curve, so that every item moves by the carousel's delta.
constexpr const char* kPlainItem = R"({
 "name": "Item",
 "components": [
  {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0.5, 0.5],
   "size": [200, 200], "position": [0, 0]},
  {"type": "Toggle", "graphic": {"ref": "Mark"}},
  {"type": "CustomizationFrames", "toggle": {"ref": "."}, "priceTag": {"ref": "Price"},
   "price": {"ref": "Price"}}
 ],
 "children": [
  {"name": "Mark", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
  {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}
 ]
})";

// The skin is derived from the id ("b" gives "skin_b"), so that Start can name the default item by
// its id. A cost of 0 is still inserted, so a free item has one cost entry and not an empty map.
CustomizationData Entry(const std::string& id, int cost = 0) {
    CustomizationData data;
    data.Id = id;
    data.Skin = Logic::Data::SkinId("skin_" + id);
    data.CostData.Insert(Logic::Data::ResourceId("crystals"), cost);
    return data;
}

using Sounds = ScreensTest::Audio;

// Drives a real carousel without the screen around it. The clock moves by 1/60 second per frame
// whatever the machine does, so frame counts stand for exact times: 30 frames are half a second.
// Time passes only when a test calls world.Frame(), and the objects behind the raw pointers belong
// to the world.
class CarouselTest : public ::testing::Test {
protected:
    CarouselTest() : world(std::make_unique<Engine::FixedStepClock>(1.0 / 60)) {
        root = Engine::CreateUIRoot(world);
        // The plain item's template names a component of the customization screen, so these
        // components have to be known to this world's registry before an item is created from it.
        UI::Views::RegisterCustomizationItems(Engine::ComponentRegistry::Of(world));
        auto& strip = world.CreateObject("Carousel", root.object);
        auto& rect = strip.AddComponent<Engine::RectTransform>();
        // The anchors span the parent from edge to edge and the width delta is 0, so the strip is
        // as wide as the root: the 1080 units that the tests reckon with.
        rect.SetAnchors({0, 0.5f}, {1, 0.5f});
        rect.SetSizeDelta({0, 300});
        group = &strip.AddComponent<Engine::ToggleGroup>();
        carousel = &strip.AddComponent<CustomizationCarousel>();
        auto& container = world.CreateObject("Container", &strip);
        container.AddComponent<Engine::RectTransform>().Stretch();
        carousel->SetContainer(&container);
        carousel->SetAudio(&sounds);
        carousel->SetSound(Audio::AudioId("sfx_swipe"));
        item = Engine::Template::Parse(kPlainItem, "plain item");
    }

    // Builds the items through the screen's own CustomizationItemsFactory, but records each
    // selection for the tests. The callback captures this object, so the factory has to live as
    // long as an item may still call it; Start hands it over as a shared_ptr for the carousel to
    // hold.
    class Factory final : public UI::Views::ICarouselFactory<CustomizationData> {
    public:
        Factory(CarouselTest& test) : _test(test) {}
        CustomizationItem* Create(Engine::GameObject& container) override {
            UI::Views::CustomizationItemsFactory inner(
                _test.item, _test.group,
                [this](const CustomizationData& data) {
                    // What the screen does: glide, then take the item.
                    _test.carousel->CenterSelected();
                    // The ids pile up over the whole test, while the positions are cleared first
                    // and so belong to the latest selection alone.
                    _test.selections.push_back(data.Id);
                    _test.positionsAtSelection.clear();
                    for (auto* i : _test.carousel->Items()) {
                        _test.positionsAtSelection.push_back(i->PosX());
                    }
                },
                nullptr);
            return inner.Create(container);
        }

    private:
        CarouselTest& _test;
    };

    // The last argument lists the items already bought, none here. The items do not exist yet when
    // this returns: a frame has to run before Items() can be used.
    void Start(std::vector<CustomizationData> entries, const std::string& selected) {
        carousel->Initialize(std::move(entries), std::make_shared<Factory>(*this),
                             Logic::Data::SkinId("skin_" + selected), 1.0f, {});
    }
    // Selected() is null when no item matched the default skin; the text "(none)" then makes a
    // readable failure instead of a crash.
    std::string SelectedId() const {
        auto* on = carousel->Selected();
        return on && on->Data() ? on->Data()->Id : std::string("(none)");
    }
    // Frames until the carousel rests; the frames it took.
    int Settle(int limit = 2000) {
        // The frame runs before the check because the items are built in the first frame, so the
        // state right after Start says nothing yet. The limit ends a glide that never rests; the
        // result is then the limit itself.
        int frames = 0;
        do {
            world.Frame();
            ++frames;
        } while (!carousel->Settled() && frames < limit);
        return frames;
    }
    // The order is that of the ring from left to right, so it changes whenever an item goes round
    // from one end to the other.
    std::vector<std::string> Order() const {
        std::vector<std::string> ids;
        for (auto* i : carousel->Items()) {
            ids.push_back(i->Data()->Id);
        }
        return ids;
    }

    Engine::World world;
    Engine::UIRoot root;
    Engine::ToggleGroup* group = nullptr;
    CustomizationCarousel* carousel = nullptr;
    std::shared_ptr<Engine::Template> item;
    Sounds sounds;
    std::vector<std::string> selections;
    std::vector<float> positionsAtSelection;
};

TEST_F(CarouselTest, ThreeItemsSpawnAFullStepApartAndTheDefaultGlidesToTheCentre) {
    Start({Entry("a"), Entry("b"), Entry("c")}, "b");
    world.Frame();
    ASSERT_FLOAT_EQ(carousel->ContainerSize(), 1080);
    ASSERT_EQ(carousel->Items().size(), 3u);
    EXPECT_EQ(carousel->Items()[1]->GetGameObject().Name(), "CustomizationItem1");
    // The positions were recorded inside the selection callback, before the first move: a step of
    // 500 from 0 on. From there b has 40 units to go to the centre at 540, and its neighbours end
    // up at 40 and 1040.
    EXPECT_EQ(positionsAtSelection, (std::vector<float>{0, 500, 1000}))
        << "spawned at the step before anything moves";
    EXPECT_EQ(selections, (std::vector<std::string>{"b"})) << "the default skin is switched on";
    EXPECT_TRUE(carousel->Snapping());

    Settle();
    EXPECT_EQ(SelectedId(), "b");
    auto* b = carousel->Selected();
    // The value is the item's place across the strip, 540 / 1080 = 0.5. Its tolerance of 0.001 is
    // about 1.08 units, hence the 1.2 allowed for the position below.
    EXPECT_NEAR(b->AnimValue(), 0.5f, 0.001f);
    EXPECT_NEAR(b->PosX(), 540, 1.2f);
    EXPECT_NEAR(carousel->Items()[0]->PosX(), b->PosX() - 500, 0.01f) << "the step is kept";
    EXPECT_NEAR(carousel->Items()[2]->PosX(), b->PosX() + 500, 0.01f);
    EXPECT_EQ(carousel->Wraps(), 0) << "40 units to the centre leave the first item inside";
    // Children are drawn in order, so the last child lies over the others. The order of Items() is
    // another matter: there b stays in the middle.
    EXPECT_EQ(&carousel->Container()
                   ->Children()
                   .back()
                   ->GetComponent<CustomizationItem>()
                   ->GetGameObject(),
              &b->GetGameObject())
        << "the centred item is drawn in front";
}

// A drag of 4 x 60 units is released while still moving. The coast that follows adds more than 400
// units, so the whole way is nearer to one step of 500 than to two, and the right neighbour ends
// up as the centred item.
TEST_F(CarouselTest, AFlingCoastsLosingAnEighthPerFrameAndSnapsTheNewItem) {
    Start({Entry("a"), Entry("b"), Entry("c")}, "a");
    Settle();
    ASSERT_EQ(SelectedId(), "a");

    carousel->BeginDrag();
    for (int i = 0; i < 4; ++i) {
        carousel->Drag(-60);
        world.Frame();
    }
    carousel->EndDrag();
    ASSERT_EQ(carousel->State(), CustomizationCarousel::DragState::Inertia);
    float previous = carousel->DeltaMove();
    // The last drag of one frame becomes the starting speed of the coast. Without a frame after
    // each Drag the four moves would not be spread out like a finger's.
    EXPECT_FLOAT_EQ(previous, -60);
    int coasting = 0;
    // The limit of 200 keeps the loop finite if the coast never ends; the count is checked below.
    while (carousel->State() == CustomizationCarousel::DragState::Inertia && coasting < 200) {
        world.Frame();
        ++coasting;
        EXPECT_NEAR(carousel->DeltaMove(), previous * 0.875f, 1e-4f) << "frame " << coasting;
        previous = carousel->DeltaMove();
    }
    EXPECT_EQ(carousel->State(), CustomizationCarousel::DragState::Off);
    // The two checks hold the border from both sides: after 36 frames the speed is about 0.49, and
    // one frame before it was about 0.56, still above 0.5.
    EXPECT_LT(std::abs(carousel->DeltaMove()), 0.5f) << "stops once slower than the border";
    EXPECT_GE(std::abs(carousel->DeltaMove() / 0.875f), 0.5f) << "and not a frame later";
    EXPECT_EQ(coasting, 36) << "-60 * 0.875^36 is the first below 0.5";
    EXPECT_TRUE(carousel->Snapping()) << "the stop starts the glide";

    Settle();
    EXPECT_EQ(SelectedId(), "b") << "the fling carried the right neighbour to the centre";
    EXPECT_NEAR(carousel->Selected()->AnimValue(), 0.5f, 0.001f);
    EXPECT_EQ(selections.front(), "a");
    EXPECT_EQ(selections.back(), "b");
}

// One Drag counts for one frame. If its delta were applied again in frames without a drag event,
// the 30 resting frames would carry the item 300 units further instead of leaving it 10 from where
// it was. So small a move does not change the selection, and the release glides back to b.
TEST_F(CarouselTest, AFingerHeldStillMovesNothing) {
    Start({Entry("a"), Entry("b"), Entry("c")}, "b");
    Settle();
    const float before = carousel->Selected()->PosX();
    carousel->BeginDrag();
    carousel->Drag(-10);
    world.Frame();
    for (int i = 0; i < 30; ++i) {
        world.Frame();  // no drag events: the finger rests
    }
    EXPECT_NEAR(carousel->Selected()->PosX(), before - 10, 0.01f);
    carousel->EndDrag();
    Settle();
    EXPECT_EQ(SelectedId(), "b");
}

TEST_F(CarouselTest, AnItemLeavingOneEndComesBackAtTheOtherWithASwish) {
    Start({Entry("a"), Entry("b"), Entry("c")}, "b");
    Settle();  // 40, 540, 1040: the last item is 40 short of the right padding
    // The swish is held back for half a second after the items are built. These 30 frames make
    // sure that this time has passed, however short the glide was.
    world.RunFrames(30);
    ASSERT_TRUE(carousel->SoundAvailable());
    sounds.played.clear();

    // The three items move to 20, 520 and 1020. The right end now needs another item, so a leaves
    // the left end and lands at 1020 + 500 = 1520.
    carousel->UpdatePositions(-20);  // the last item comes to 1020, within the padding
    EXPECT_EQ(carousel->Wraps(), 1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_NEAR(carousel->Items()[2]->PosX(), carousel->Items()[1]->PosX() + 500, 0.01f)
        << "the first item goes a step beyond the last";
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"sfx_swipe"}));

    carousel->UpdatePositions(-1);
    EXPECT_EQ(carousel->Wraps(), 1) << "the new last item is far from the right end";

    // From 519, 1019 and 1519 the items are carried to 1119, 1619 and 2119. That leaves the left
    // end empty, and a, the last one, comes round to the front. More room may be left there, but a
    // single call moves one item only.
    carousel->UpdatePositions(600);  // to the right: the left end has room
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(carousel->Wraps(), 2) << "one wrap per move at most";
    EXPECT_EQ(sounds.played.size(), 2u);
}

// Moving the items keeps the tree as it is until another item comes nearest the
// centre: re-ordering them every frame made drawing and layout walk the whole
// screen afresh in every frame of a drag.
TEST_F(CarouselTest, ADragReordersTheItemsOnlyWhenAnotherComesNearestTheCentre) {
    // Five items are needed here: with c centred there are two on either side, so the drag changes
    // which item is nearest without an item going round, which could touch the tree as well.
    Start({Entry("a"), Entry("b"), Entry("c"), Entry("d"), Entry("e")}, "c");
    Settle();  // -460, 40, 540, 1040, 1540: nothing goes round while c leaves
    auto front = [&] {
        return carousel->Container()->Children().back()->GetComponent<CustomizationItem>();
    };
    carousel->BeginDrag();
    carousel->Drag(-20);
    // Item d stands at 1020, 480 from the centre, and b at 20, 520 from it. This one change of
    // order is let through before the counters are read, so that the moves after it should cause
    // none.
    world.Frame();  // d is now nearer than b: put behind c, before b
    const auto structure = world.StructureVersion();
    const auto layouts = root.canvas->LayoutPasses();
    // Eight moves of 20 bring c from 520 to 360. That is still right of 324, the edge of the band
    // in which an item stays selected, so neither the selection nor the drawing order has a reason
    // to change.
    for (int i = 0; i < 8; ++i) {
        // c at 360, d at 860: c is still the nearest, and still selected (a new
        // selection switches the toggles' graphics, a change of the tree too)
        carousel->Drag(-20);
        world.Frame();
    }
    EXPECT_EQ(world.StructureVersion(), structure);
    EXPECT_EQ(root.canvas->LayoutPasses(), layouts);
    EXPECT_EQ(front()->Data()->Id, "c");
    // With c at 280 it is 260 from the centre, and d at 780 is 240 from it, so the front item
    // changes. The counters are not compared again, since this reorder is expected.
    for (int i = 0; i < 4; ++i) {
        carousel->Drag(-20);  // c at 280, d at 780
        world.Frame();
    }
    EXPECT_EQ(front()->Data()->Id, "d") << "d is the nearer now, and drawn in front";
}

// With two items the ring is shorter than the strip: as a glides from 0 to 540, b is pushed from
// 500 to 1040 and has to come round to the left. The selected item must not go round itself during
// its glide, or its way to the centre could start over again and again.
TEST_F(CarouselTest, ARingOfTwoGlidesToTheCentreAndRests) {
    Start({Entry("a"), Entry("b")}, "a");  // a glides from 0 to 540 past b's end
    const int frames = Settle();
    EXPECT_TRUE(carousel->Settled()) << "still gliding after " << frames << " frames";
    EXPECT_EQ(SelectedId(), "a");
    EXPECT_NEAR(carousel->Selected()->AnimValue(), 0.5f, 0.001f);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "a"})) << "b went round, a never does";
}

// Just one frame has passed since Start, so the wrap takes place and is counted, but its sound is
// held back. After 31 more frames, a little over half a second, sound is available again.
TEST_F(CarouselTest, AWrapRightAfterTheItemsAreBuiltIsSilent) {
    Start({Entry("a"), Entry("b"), Entry("c")}, "b");
    world.Frame();
    sounds.played.clear();
    carousel->UpdatePositions(-100);  // 1000 - 100: within the padding
    EXPECT_EQ(carousel->Wraps(), 1);
    EXPECT_TRUE(sounds.played.empty()) << "the ring is being built: no sound for 0.5 s";
    world.RunFrames(31);
    EXPECT_TRUE(carousel->SoundAvailable());
}

TEST_F(CarouselTest, DraggingPastTheBandSelectsTheNeighbour) {
    Start({Entry("a"), Entry("b"), Entry("c"), Entry("d")}, "b");
    Settle();
    // Clears the entry made when b was switched on at the start, so the list holds only what the
    // drag selects.
    selections.clear();
    carousel->BeginDrag();
    // The band is checked before each frame's move: after 8 moves of 30 the item is
    // at 300, below 30 % of 1080 (324), and the 9th frame hands over to its right
    // neighbour.
    for (int i = 0; i < 9; ++i) {
        carousel->Drag(-30);
        world.Frame();
    }
    EXPECT_EQ(SelectedId(), "c");
    EXPECT_EQ(selections, (std::vector<std::string>{"c"})) << "the stage look follows the drag";
}

// A default skin that matches no item is not replaced by the first one: nothing is switched on and
// the callback never runs. Code that asks for Selected() therefore has to allow for null.
TEST_F(CarouselTest, NoItemOfTheDefaultSkinLeavesNothingSelected) {
    Start({Entry("a"), Entry("b")}, "zzz");
    world.Frame();
    EXPECT_EQ(carousel->Selected(), nullptr);
    EXPECT_TRUE(selections.empty());
}

TEST_F(CarouselTest, APriceTagShowsOnlyForAnItemThatCostsAndIsNotBought) {
    // Start cannot be used here because it passes an empty list of bought items. "paid" and
    // "owned" cost the same 20 and differ only in that list, which hides the price of the second.
    carousel->Initialize({Entry("free"), Entry("paid", 20), Entry("owned", 20)},
                         std::make_shared<Factory>(*this), Logic::Data::SkinId("skin_free"), 1,
                         {"owned"});
    world.Frame();
    ASSERT_EQ(carousel->Items().size(), 3u);
    std::vector<bool> shown;
    for (auto* i : carousel->Items()) {
        shown.push_back(i->PriceShown());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

// With the strip's own step (330 units in 1080), a ring of any size comes to rest
// with an item on either side of the centred one, and keeps them so after a swipe
// each way: an item goes round only from beyond the end it leaves.
struct RingCase {
    int items;
    int selected;  // from 0
};

// CarouselTest already derives from ::testing::Test, so only the parameter interface is added;
// ::testing::TestWithParam would bring in that base a second time.
class RingTest : public CarouselTest, public ::testing::WithParamInterface<RingCase> {
protected:
    // Looks for items one step of 330 from the centred one, so with the centre at 540 they should
    // stand at 210 and 870. The places are searched by position and not by index, because the
    // ring's order changes with each wrap. The text names the moment in a failure message.
    void ExpectNeighbours(const char* when) {
        const float centre = carousel->Selected()->PosX();
        bool left = false, right = false;
        for (auto* i : carousel->Items()) {
            left = left || std::abs(i->PosX() - (centre - 330)) < 0.5f;
            right = right || std::abs(i->PosX() - (centre + 330)) < 0.5f;
        }
        EXPECT_NEAR(centre, 540, 1.2f) << when;
        EXPECT_TRUE(left) << "no item on the left " << when << ": " << Positions();
        EXPECT_TRUE(right) << "no item on the right " << when << ": " << Positions();
    }
    // Used in failure messages only; the positions are cut to whole units.
    std::string Positions() const {
        std::string out;
        for (auto* i : carousel->Items()) {
            out += std::to_string(static_cast<int>(i->PosX())) + " ";
        }
        return out;
    }
    // One step of 330 spread over 11 frames is 30 units each. The release leaves that speed to the
    // coast, so a swipe may carry further than the drag itself. The tests therefore check the
    // neighbours at rest and not which item was reached.
    void Swipe(float dx) {
        carousel->BeginDrag();
        for (int i = 0; i < 11; ++i) {
            carousel->Drag(dx / 11);
            world.Frame();
        }
        carousel->EndDrag();
        Settle();
    }
};

TEST_P(RingTest, RestsWithAnItemOnEitherSideOfTheCentre) {
    auto settings = carousel->GetSettings();
    // The step is set before Start, because the items take their first places by it. The other
    // settings keep their values since the whole set is read, changed in one field and put back.
    settings.stepX = 330;
    carousel->SetSettings(settings);
    std::vector<CustomizationData> entries;
    for (int i = 0; i < GetParam().items; ++i) {
        entries.push_back(Entry(std::string(1, static_cast<char>('a' + i))));
    }
    Start(entries, std::string(1, static_cast<char>('a' + GetParam().selected)));
    Settle();
    ExpectNeighbours("at rest");
    Swipe(-330);
    ExpectNeighbours("after a swipe to the left");
    Swipe(330);
    Swipe(330);
    ExpectNeighbours("after two swipes to the right");
}

// Three items are the fewest that can give the centred one a neighbour on each side. In the case
// {3, 0} they start at 0, 330 and 660; gliding the first to 540 takes the last to 1200, so it must
// come round to 210. The other cases start from the last item, from inside, and with rings wider
// than the strip.
const RingCase kRings[] = {{3, 0}, {3, 2}, {4, 1}, {5, 0}, {6, 3}};

INSTANTIATE_TEST_SUITE_P(Rings, RingTest, ::testing::ValuesIn(kRings), [](const auto& info) {
    return TestCases::Name(info.index, std::to_string(info.param.items) + " items from item " +
                                           std::to_string(info.param.selected + 1));
});

// --- the view model -----------------------------------------------------------------------

// The running scene as the model reaches it: the heroine on the stage, whose look the
// model changes in place.
class Scene final : public Gameplay::Core::ISceneController {
public:
    // The property needs a shared_ptr, but the data is a member of this object, so the deleter
    // does nothing. The pointer stays valid only as long as the Scene itself lives and is not
    // moved.
    explicit Scene(Logic::Settings::VariantCharacterPtr heroine) {
        data.characters.Add(std::move(heroine));
        property.SetValue(std::shared_ptr<Gameplay::Data::IGameSceneData>(&data, [](auto*) {}));
    }
    Vesk::Common::ObservableProperty<Gameplay::Data::GameSceneDataPtr>& Data() override {
        return property;
    }
    void Init(std::shared_ptr<Gameplay::Core::ScriptRunner>, Audio::IAudioController&) override {}
    // The changer receives the present variant and returns the one to put in its place, at the
    // same index. An unknown id throws, so a model that asks for the wrong character fails the
    // test instead of changing nothing.
    void ChangeCharacter(const Logic::Data::CharacterId& id,
                         const CharacterChanger& changer) override {
        for (std::size_t i = 0; i < data.characters.Count(); ++i) {
            if (data.characters[i]->Id() == id) {
                data.characters.Set(i, changer(data.characters[i]));
                return;
            }
        }
        throw std::invalid_argument("not on the stage");
    }
    void ExitGameScene() override {}
    bool CheckScriptRanerExisting() override { return true; }
    bool CheckCurentAnimationEnd() override { return false; }
    void Dispose() override {}

    // Skin() is null for a variant that has been given no look, so this may be called only after
    // the model has dressed the heroine.
    const Logic::Settings::LookSkin& Worn() const { return *data.characters[0]->Skin(); }

    // The property points at this data. It is declared after it and so is destroyed before it.
    BubblesTest::SceneData data;
    Vesk::Common::ObservableProperty<Gameplay::Data::GameSceneDataPtr> property;
};

// Gives the services a game logic of its own, built on looks.json, with 10 crystals and the
// heroine on a stage double. The amounts in the tests below all start from these 10.
class ModelTest : public ScreensTest::ScreensWorld {
protected:
    ModelTest() {
        // A catalogue of its own (three body colours, hairs, hair and eye colours,
        // two circles and frames), so that the bundled one may grow.
        looks = Logic::Settings::LoadGameSettings(std::filesystem::path(STORIES_TEST_DIR) /
                                                  "fixtures" / "looks.json");
        looksStory = looks->FindStory(Logic::Data::StoryId("customize"));
        looksStory->StoryRecord().Graph().GetEntry();
        looksState = Logic::NewState(services.Config());
        services.SetLogic(std::make_unique<Logic::Logic>(
                              *looksState, *looks, Logic::Data::StoryId("customize"), preferences),
                          folder);
        // A new game's 10 crystals.
        auto balance = std::make_shared<Logic::ResourceMap>();
        balance->Insert(Logic::Data::ResourceId("crystals"), 10);
        services.Logic().Data().Resources.SetValue(balance);
        // The heroine as the mirror node puts her on the stage.
        const auto* mirror = looksStory->StoryRecord().Graph().FindNode("mirror");
        const auto* heroine = mirror->Characters().Find(Logic::Data::CharacterId("heroine"));
        auto sceneDouble = std::make_unique<Scene>(*heroine);
        // Ownership moves to the services in the next line, so this plain pointer is taken first.
        // It is valid as long as the services keep this controller.
        scene = sceneDouble.get();
        services.SetSceneController(std::move(sceneDouble));
    }

    // SetData is what opens the mode: it fills the lists and the first choices, so a model made
    // without it has nothing to select from. The flag canBack says whether the node has a way
    // back; tests that step back without choosing pass true.
    std::shared_ptr<CustomizationScreenModel> Open(CustomizeMode mode, bool canBack = false) {
        auto model = std::make_shared<CustomizationScreenModel>(Logic::Data::CharacterId("heroine"),
                                                                mode, canBack);
        model->SetData(services);
        return model;
    }
    // Reads the first resource whatever its name. That works because the fixture puts in crystals
    // and nothing else; a second resource could come first and change the result.
    int Crystals() { return services.Logic().Query().GetResources()->First().second; }
    // The map only names the resource, with an amount of 0; how much is added comes from the
    // second argument. After AddCrystals(30) the 10 become 40.
    void AddCrystals(int amount) {
        Logic::CostData crystals;
        crystals.Insert(Logic::Data::ResourceId("crystals"), 0);
        services.Logic().Commands().AddFunds(crystals, amount);
    }
    // This is a reference into the live game state, not a snapshot. To compare before and after,
    // take a copy, as ModeReset does.
    const Logic::Settings::LookState& Stored() {
        return services.Logic().Query().GetLookState(Logic::Data::CharacterId("heroine"));
    }
    // An entry can be known by either of its two ids, so both are tried. A wrong id throws with
    // its name. The result points into the model's list, so the model has to outlive it.
    static const CustomizationData& Find(const UI::ViewModels::CustomizationList& list,
                                         const std::string& id) {
        for (const auto& d : list) {
            if (d.Id == id || d.SubId == id) {
                return d;
            }
        }
        throw std::invalid_argument("no entry " + id);
    }

    std::unique_ptr<Logic::Settings::GameSettings> looks;
    Logic::Settings::StoryGameSettings* looksStory = nullptr;
    std::unique_ptr<Logic::StaticGameState> looksState;
    Scene* scene = nullptr;
};

TEST_F(ModelTest, ABoughtFrameIsFreeTheSecondTime) {
    ASSERT_EQ(Crystals(), 10);
    // 40 crystals are enough to pay the 20 for the gold frame twice. A second payment would
    // therefore go through and show as 0 crystals left, instead of being hidden by a refusal for
    // lack of money.
    AddCrystals(30);
    ASSERT_EQ(Crystals(), 40);
    auto first = Open(CustomizeMode::Frame);
    first->SetFrame(Find(first->Frames(), "gold"));
    EXPECT_EQ(first->SelectedCost()->First().second, 20);
    EXPECT_TRUE(first->Accept());
    EXPECT_EQ(Crystals(), 20);
    EXPECT_EQ(Stored().Frame().Value(), "gold");

    auto second = Open(CustomizeMode::Frame);
    second->SetFrame(Find(second->Frames(), "gold"));
    // The cost keeps its entry, with the amount lowered to 0. An empty optional would mean that
    // nothing is selected.
    EXPECT_EQ(second->SelectedCost()->First().second, 0) << "gold is among the bought items";
    EXPECT_TRUE(second->Accept());
    EXPECT_EQ(Crystals(), 20) << "not paid again";
}

// Unlike a frame, a hair is not remembered as bought. Both visits choose the same one and pay 10
// each, so exactly nothing is left of the 20.
TEST_F(ModelTest, AHairIsPaidEveryTimeItIsChosen) {
    AddCrystals(10);
    for (int visit = 0; visit < 2; ++visit) {
        auto model = Open(CustomizeMode::HairStyle);
        model->SetHair(Find(model->Hairs(), "curly"));
        EXPECT_TRUE(model->Accept());
    }
    EXPECT_EQ(Crystals(), 0) << "10 and 10 of the 20";
    EXPECT_EQ(Stored().Hair().Value(), "curly");
}

// The colour costs 5 of the 10 crystals, so a second payment would be possible and would leave 0.
// Match(0) asks for the link of Accept and Match(1) for the way back; once Accept has taken its
// link, StepBack no longer changes it.
TEST_F(ModelTest, ChooseTappedTwiceStoresAndPaysOnce) {
    auto model = Open(CustomizeMode::HairColor);
    model->SetHairColor(Find(model->HairColors(), "red"));
    EXPECT_TRUE(model->Accept());
    EXPECT_FALSE(model->Accept()) << "one accept per visit";
    EXPECT_EQ(Crystals(), 5);
    model->StepBack();
    EXPECT_TRUE(model->Match(0)) << "the accept link stays the one taken";
    EXPECT_FALSE(model->Match(1));
}

TEST_F(ModelTest, TooFewCrystalsChangeNothingAndBackIsStillPossible) {
    auto model = Open(CustomizeMode::Frame, true);
    model->SetFrame(Find(model->Frames(), "gold"));  // 20 of the 10
    EXPECT_FALSE(model->CanPaySelected());
    EXPECT_FALSE(model->Accept());
    EXPECT_EQ(Crystals(), 10);
    // A refused Accept takes no link, so neither way out matches and the node goes on waiting.
    // Only StepBack then settles it.
    EXPECT_FALSE(model->Match(0));
    EXPECT_FALSE(model->Match(1));
    model->StepBack();
    EXPECT_TRUE(model->Match(1));
    EXPECT_FALSE(model->Match(0));
}

// The mode has items but none was selected, which differs from a screen without any items, where
// Accept lets the player pass. Taken() is -1 as long as no link is taken.
TEST_F(ModelTest, NothingSelectedAcceptsNothing) {
    auto model = Open(CustomizeMode::EyesColor);
    EXPECT_FALSE(model->Accept());
    EXPECT_EQ(model->Taken(), -1);
}

TEST_F(ModelTest, TheSelectedItemIsOnTheStageAtOnceAndAcceptStoresIt) {
    auto model = Open(CustomizeMode::EyesColor);
    // Selecting changes the heroine's variant on the stage only. The stored look stays as it was
    // until Accept, which is why the two are checked apart.
    model->SetEyesColor(Find(model->EyesColors(), "blue"));
    EXPECT_EQ(scene->Worn().EyesColorSkin(), "eyes_blue") << "the preview, before any choice";
    EXPECT_TRUE(Stored().EyeColor().IsUndefined()) << "nothing stored yet";
    EXPECT_TRUE(model->Accept());
    EXPECT_EQ(Stored().EyeColor().Value(), "blue");
}

TEST_F(ModelTest, OpeningTheEyeColourModeKeepsTheStoredEyeColour) {
    auto chosen = Open(CustomizeMode::EyesColor);
    // Brown is the last of the three eye colours. If the second visit started from the first entry
    // instead of the stored one, the default skin would be that of green.
    chosen->SetEyesColor(Find(chosen->EyesColors(), "brown"));
    ASSERT_TRUE(chosen->Accept());

    auto again = Open(CustomizeMode::EyesColor, true);
    EXPECT_EQ(Stored().EyeColor().Value(), "brown") << "opening the screen stores nothing";
    again->StepBack();
    EXPECT_EQ(Stored().EyeColor().Value(), "brown");
    EXPECT_EQ(again->EyesColorDefaultSkin().Value(), "eyes_brown")
        << "the carousel starts at the stored colour";
}

TEST_F(ModelTest, BodyColourSetsTheHomeLayerAndAcceptStoresTheBody) {
    auto model = Open(CustomizeMode::BodyColor);
    // Opening this mode already changes the state of the main screen, before anything is chosen.
    // Accept changes it again, to Customization.
    EXPECT_EQ(MainModel()->State().Value(), UI::ViewModels::MainScreenState::SceneStatic);
    model->SetBodyColor(Find(model->BodyColors(), "dark"));
    EXPECT_EQ(scene->Worn().BodyColorSkin(), "body_dark");
    // The player chose only a body, yet the hair on the stage is set as well: a body brings its
    // own first hair along.
    EXPECT_EQ(scene->Worn().HairSkin(), "hair_bob") << "the body's first hair comes with it";
    EXPECT_TRUE(model->Accept());
    EXPECT_EQ(MainModel()->State().Value(), UI::ViewModels::MainScreenState::Customization);
    EXPECT_EQ(Stored().BodyColor().Value(), "dark");
}

// What opening each mode sets up, before the player touches anything.
struct ResetCase {
    CustomizeMode mode;
    std::vector<std::string> items;  // the carousel's entries, by item id
    std::string defaultSkin;         // the entry switched on first
    std::string chosen;              // the part's id chosen so far
};

// Serves both the test's name and the text that gtest prints for a parameter.
std::string Describe(const ResetCase& c) {
    return std::string(Logic::Settings::EnumName(c.mode));
}

// gtest finds this function by the type of its argument, so it has to stay in the namespace of
// ResetCase. Without it a failure would print the parameter's raw bytes.
void PrintTo(const ResetCase& c, std::ostream* out) {
    *out << Describe(c);
}

class ModeReset : public ModelTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ModeReset, FillsTheModesListAndFirstChoiceAndStoresNothing) {
    const auto& c = GetParam();
    services.Logic().Query().GetLook(Logic::Data::CharacterId("heroine"));  // a new game's
    // Copied on purpose: Stored() returns a reference, and comparing the live state with itself at
    // the end would prove nothing.
    const auto before = Stored();
    auto model = Open(c.mode);
    // Each case of the switch has to set this, because the loop below dereferences it. There is no
    // default label, so a mode added to the enumeration needs a case here too.
    const UI::ViewModels::CustomizationList* list = nullptr;
    std::string chosen;
    Logic::Data::SkinId skin;
    switch (c.mode) {
        case CustomizeMode::BodyColor:
            list = &model->BodyColors();
            chosen = model->ChosenBodyColor().Value();
            skin = model->BodyColorDefaultSkin();
            break;
        case CustomizeMode::HairStyle:
            list = &model->Hairs();
            chosen = model->ChosenHair().Value();
            skin = model->HairsDefaultSkin();
            break;
        case CustomizeMode::HairColor:
            list = &model->HairColors();
            chosen = model->ChosenHairColor().Value();
            skin = model->HairColorDefaultSkin();
            break;
        case CustomizeMode::EyesColor:
            list = &model->EyesColors();
            chosen = model->ChosenEyesColor().Value();
            skin = model->EyesColorDefaultSkin();
            break;
        case CustomizeMode::EmotionCircle:
            list = &model->EmotionCircles();
            chosen = model->ChosenEmotionCircle().Value();
            skin = model->EmotionCircleDefaultSkin();
            break;
        case CustomizeMode::Frame:
            list = &model->Frames();
            chosen = model->ChosenFrame().Value();
            skin = model->FrameDefaultSkin();
            break;
    }
    std::vector<std::string> ids;
    for (const auto& d : *list) {
        // ItemIdOf picks the id that belongs to the mode, since an entry can carry two of them.
        ids.push_back(UI::ViewModels::ItemIdOf(d, c.mode));
    }
    EXPECT_EQ(ids, c.items);
    EXPECT_EQ(skin.Value(), c.defaultSkin);
    // A part counts as chosen as soon as the mode opens, although no item is selected yet. The
    // missing cost below is what marks the difference and keeps Accept from storing this first
    // choice.
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(model->Mode().Value(), c.mode);
    EXPECT_EQ(model->Taken(), -1);
    EXPECT_FALSE(model->SelectedCost().has_value()) << "nothing selected: Accept waits";
    // Each part is compared by itself, so a failure names the one that opening the mode has
    // changed.
    const auto& after = Stored();
    EXPECT_EQ(after.BodyColor(), before.BodyColor());
    EXPECT_EQ(after.Hair(), before.Hair());
    EXPECT_EQ(after.HairColor(), before.HairColor());
    EXPECT_EQ(after.EyeColor(), before.EyeColor());
    EXPECT_EQ(after.EmotionCircle(), before.EmotionCircle());
    EXPECT_EQ(after.Frame(), before.Frame());
}

// In a new game the entry switched on first is the first of its list, as the six cases show. A
// change to the order in looks.json has to be followed here.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeReset,
    ::testing::Values(
        ResetCase{CustomizeMode::BodyColor, {"light", "tan", "dark"}, "body_light", "light"},
        ResetCase{CustomizeMode::HairStyle, {"bob", "long", "curly"}, "hair_bob", "bob"},
        ResetCase{CustomizeMode::HairColor, {"brown", "black", "red"}, "haircolor_brown", "brown"},
        ResetCase{CustomizeMode::EyesColor, {"green", "blue", "brown"}, "eyes_green", "green"},
        ResetCase{CustomizeMode::EmotionCircle, {"plain", "stars"}, "circle_plain", "plain"},
        ResetCase{CustomizeMode::Frame, {"plain", "gold"}, "frame_plain", "plain"}),
    [](const auto& info) { return TestCases::Name(info.index, Describe(info.param)); });

// Having no items is treated as done: Accept takes the link without storing or paying. Otherwise a
// node opened without a way back would hold the player for good.
TEST_F(ModelTest, AScreenWithNothingToOfferLetsThePlayerGoOnAndStoresNothing) {
    auto model = std::make_shared<CustomizationScreenModel>(Logic::Data::CharacterId("nobody"),
                                                            CustomizeMode::Frame, false);
    model->SetData(services);  // the story has no such character: no look, no items
    EXPECT_FALSE(model->HasItems());
    EXPECT_TRUE(model->Accept()) << "not stuck on an empty screen";
    EXPECT_TRUE(model->Match(0));
    EXPECT_EQ(Crystals(), 10);
}

TEST_F(ModelTest, AModeOutsideTheSixIsUnhandled) {
    auto model = Open(CustomizeMode::Frame);
    // The inner handler checks the message and throws again, so that EXPECT_THROW can still check
    // the type. Without the second throw the outer check would see no exception and fail.
    EXPECT_THROW(
        {
            try {
                model->Reset(static_cast<CustomizeMode>(9));
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "Unhandled mode: 9");
                throw;
            }
        },
        std::out_of_range);
}

// --- the window ----------------------------------------------------------------------------

class ScreenTest : public ModelTest {
protected:
    // The window needs real resources, so the bundled list is read and its sprites are loaded into
    // this test's world. The heroine's portrait is added to the stage for the screen to take over.
    ScreenTest() {
        services.SetUIResources(Resources::UIResources::Parse(
            Engine::Resources::Load<Engine::TextAsset>(world, "UI/UIResources")->Text(),
            "UI/UIResources.json", [this](std::string_view path) {
                return Engine::Resources::Load<Engine::Sprite>(world, path);
            }));
        AddPortrait("heroine");
    }
    // Runs the same scenario that shows the window in the game and then waits for its view.
    // Callers check the result for null before they use it.
    UI::Views::CustomizationScreen* Show(std::shared_ptr<CustomizationScreenModel> model) {
        Run(std::make_shared<Scenaries::ShowWindowScenario<CustomizationScreenModel>>(model,
                                                                                      false));
        return WaitForView<UI::Views::CustomizationScreen>();
    }
};

TEST_F(ScreenTest, TheWindowBuildsTheModesItemsAndChooseBuysTheCentredOne) {
    auto model = std::make_shared<CustomizationScreenModel>(Logic::Data::CharacterId("heroine"),
                                                            CustomizeMode::HairStyle, false);
    auto* view = Show(model);
    ASSERT_NE(view, nullptr);
    auto* carousel = view->Carousel();
    ASSERT_NE(carousel, nullptr);
    // Being settled is not enough, as a carousel without items has nothing to move; the wait asks
    // for the items too.
    RunUntil([&] { return carousel->Settled() && !carousel->Items().empty(); });
    ASSERT_EQ(carousel->Items().size(), 3u);
    EXPECT_FALSE(view->GetParts().backButton->ActiveSelf()) << "no back link, no back button";
    auto& portrait = *stage.portraits["heroine"];
    EXPECT_EQ(portrait.object->Parent(), view->GetParts().avatarPlaceHolder)
        << "the heroine stands in the screen";
    // Centred() gives the id and the price of the middle item, and nothing while there is none, so
    // the optional is checked before it is read.
    ASSERT_TRUE(view->Centred().has_value());
    EXPECT_EQ(view->Centred()->first, "bob");

    // Two steps to the left bring the curly hair (10 crystals) to the centre.
    for (int step = 0; step < 2; ++step) {
        carousel->BeginDrag();
        for (int i = 0; i < 12; ++i) {
            carousel->Drag(-45);
            world.Frame();
        }
        carousel->EndDrag();
        // The next drag must start from a centred item, so each swipe is left to coast and glide
        // to its end first.
        RunUntil([&] { return carousel->Settled(); });
    }
    ASSERT_TRUE(view->Centred().has_value());
    EXPECT_EQ(view->Centred()->first, "curly");
    EXPECT_EQ(view->Centred()->second, 10);
    EXPECT_EQ(scene->Worn().HairSkin(), "hair_curly") << "the stage shows it while choosing";
    EXPECT_TRUE(view->CanChoose());
    EXPECT_TRUE(view->Choose());
    // The hair would cost 10 again, but the first tap has already taken the link, so the balance
    // below ends at exactly 0.
    EXPECT_FALSE(view->Choose()) << "a second tap takes nothing";
    EXPECT_EQ(Crystals(), 0);
    EXPECT_EQ(Stored().Hair().Value(), "curly");
    EXPECT_TRUE(model->Match(0));

    model->Close();
    // Closing takes some frames, as the window leaves before its view disappears. The portrait's
    // counter is read only after that.
    RunUntil([&] { return ShownView<UI::Views::CustomizationScreen>() == nullptr; });
    EXPECT_GE(portrait.detached, 1) << "the portrait leaves the screen before it goes";
}

// The screen's title and its hint stand below the top bar over it (its home and
// sound buttons and the crystal counter), not under them.
TEST_F(ScreenTest, TheTitleAndItsHintStandBelowTheTopBar) {
    auto* main = ShowMain();
    ASSERT_NE(main, nullptr);
    auto* view = Show(Open(CustomizeMode::EmotionCircle));
    ASSERT_NE(view, nullptr);
    // Starts higher than any bar could stand, so the first part measured replaces it. The loop
    // then keeps the lowest lower edge among the four parts.
    float barBottom = 1e9f;
    for (const char* part :
         {"Bar/Buttons", "Bar/Panels", "Bar/Buttons/Home", "Bar/Buttons/Sound"}) {
        auto* object = main->GetGameObject().Find(part);
        ASSERT_NE(object, nullptr) << part;
        barBottom = std::min(barBottom, Engine::RectTransform::Of(*object).RootRect().y);
    }
    auto* hint = view->GetGameObject().Find("ModeHint");
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(view->GetParts().currentModeLabel, nullptr);
    for (auto* object : {&view->GetParts().currentModeLabel->GetGameObject(), hint}) {
        const Engine::Rect rect = Engine::RectTransform::Of(*object).RootRect();
        // Here y grows upwards: rect.y is the lower edge and rect.y + rect.height the upper one.
        // Both sides are measured from the root, so parts of two different windows can be compared
        // directly.
        EXPECT_LE(rect.y + rect.height, barBottom)
            << object->Name() << " reaches under the top bar";
    }
}

// The heroine stands in the screen of every mode, whether it opens on its own or
// while the screen of the node before it still plays its way out (the story's
// customization nodes follow each other).
struct PreviewCase {
    CustomizeMode mode;
    bool afterAnother;
};

class PreviewTest : public ScreenTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewTest, ThePortraitShowsInTheScreenOfEveryMode) {
    const PreviewCase c = GetParam();
    auto& portrait = *stage.portraits["heroine"];
    std::shared_ptr<CustomizationScreenModel> before;
    if (c.afterAnother) {
        // The screen before must be in another mode than the one under test: body colour, or frame
        // when body colour itself is tested.
        before = Open(c.mode == CustomizeMode::BodyColor ? CustomizeMode::Frame
                                                         : CustomizeMode::BodyColor);
        auto* first = Show(before);
        ASSERT_NE(first, nullptr);
        // The carousel at rest is not yet enough for a tap to count; CanChoose has to hold too, or
        // the assertion on Choose could fail.
        RunUntil([&] { return first->Carousel()->Settled() && first->CanChoose(); });
        ASSERT_TRUE(first->Choose());
        // The node handler hides it as the next node opens its screen: it plays its
        // way out meanwhile.
        Run(std::make_shared<Scenaries::HideWindowScenario<CustomizationScreenModel>>(before));
    }
    auto model = Open(c.mode);
    Run(std::make_shared<Scenaries::ShowWindowScenario<CustomizationScreenModel>>(model, false));
    // Two screens of the same type can exist for a while, the leaving one and the new one. They
    // are told apart by their model, since the type alone might return the wrong view.
    auto mine = [&]() -> UI::Views::CustomizationScreen* {
        for (auto* view : Views<UI::Views::CustomizationScreen>()) {
            if (view->ViewModel() == model) {
                return view;
            }
        }
        return nullptr;
    };
    // Waits until the old screen is gone, because its way out is what could still take the
    // portrait from the new one.
    RunUntil(
        [&] { return mine() != nullptr && Views<UI::Views::CustomizationScreen>().size() == 1; });
    auto* view = mine();
    ASSERT_NE(view, nullptr);
    // The condition is never true, so this simply lets 1.5 seconds pass. A portrait that is taken
    // away or hidden late would otherwise go unnoticed.
    RunUntil([] { return false; }, 1.5f);  // as long as a player looks before choosing
    ASSERT_TRUE(portrait.object);
    EXPECT_EQ(portrait.object->Parent(), view->GetParts().avatarPlaceHolder)
        << "the heroine stands in the screen";
    // The right parent alone does not make the portrait visible: it and everything above it must
    // be active as well.
    EXPECT_TRUE(portrait.object->ActiveInHierarchy()) << "and shows";
}

// Each of the six modes appears twice, first opened on its own and then following another screen.
// A new mode needs a line in both groups.
const PreviewCase kPreviews[] = {
    {CustomizeMode::BodyColor, false},     {CustomizeMode::HairStyle, false},
    {CustomizeMode::HairColor, false},     {CustomizeMode::EyesColor, false},
    {CustomizeMode::EmotionCircle, false}, {CustomizeMode::Frame, false},
    {CustomizeMode::BodyColor, true},      {CustomizeMode::HairStyle, true},
    {CustomizeMode::HairColor, true},      {CustomizeMode::EyesColor, true},
    {CustomizeMode::EmotionCircle, true},  {CustomizeMode::Frame, true},
};

// The names are looked up by the numeric value of the mode, so their order has to match that of
// the enumeration, starting at 0. A mode without a name here would read past the end of the array.
std::string PreviewName(const ::testing::TestParamInfo<PreviewCase>& info) {
    static const char* const kModes[] = {"body colour", "hair style",     "hair colour",
                                         "eyes colour", "emotion circle", "frame"};
    return TestCases::Name(info.index,
                           std::string(kModes[static_cast<int>(info.param.mode)]) +
                               (info.param.afterAnother ? " after another screen" : " on its own"));
}

INSTANTIATE_TEST_SUITE_P(Modes, PreviewTest, ::testing::ValuesIn(kPreviews), PreviewName);

}  // namespace CustomizationTest

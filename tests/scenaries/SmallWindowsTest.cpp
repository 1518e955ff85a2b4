// The small windows over their bundled templates, in the game's service
// container: the loading screen, the terms of use and their start-up step, the
// settings, the tap-to-continue prompt, the pop-up messages, the name window and
// the fade screen.

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScenariesTestSupport.h"
#include "audio/AudioController.h"
#include "framework/common/PlayHooks.h"
#include "framework/startup/CreateServicesTask.h"
#include "localization/LocaleString.h"
#include "platform/core/Preferences.h"
#include "platform/core/UrlOpener.h"
#include "tests/CaseNames.h"
#include "tests/support/AudioDoubles.h"
#include "ui/startup/InitTermsOfUseTask.h"
#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/viewmodels/MessageScreenModel.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/viewmodels/SettingsScreenModel.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/views/FadeScreen.h"
#include "ui/views/LoadingScreen.h"
#include "ui/views/MessageScreen.h"
#include "ui/views/NameWindow.h"
#include "ui/views/SettingsScreen.h"
#include "ui/views/TapToContinueScreen.h"
#include "ui/views/TermsOfUseScreen.h"

namespace ScenariesTest {
namespace {

using namespace Stories::UI::ViewModels;
using namespace Stories::UI::Views;
using Vesk::Localization::LocaleStringBase;

// What the play hooks report of fades and names.
class Reports final : public Stories::Play::IObserver {
public:
    // Observing starts here and ends when the token is destroyed. The token is the last member, so
    // the two lists exist before the first report can arrive and outlive the last one.
    Reports() : _token(Stories::Play::Hooks::Get().Observe(*this)) {}
    void Fade(const std::string& type, const std::string& color, float seconds) override {
        // std::to_string writes six decimals and the cut leaves four characters: 0.5 becomes
        // "0.500000" and then "0.50". That is two decimals, cut and not rounded, for times from 0
        // to below 10 seconds.
        fades.push_back(type + " " + color + " " + std::to_string(seconds).substr(0, 4));
    }
    void NameEntered(const std::string& name) override { names.push_back(name); }
    std::vector<std::string> fades;
    std::vector<std::string> names;

private:
    Engine::Subscription _token;
};

// An audio controller that notes its switches.
class Audio final : public Tests::SilentAudio {
public:
    // Keeps the order of the switches, so the last entry is the effect of the latest move, for
    // example "Music off".
    void SetAudioVol(AudioType type, bool vol) override {
        switches.push_back(Stories::Audio::ToString(type) + (vol ? " on" : " off"));
    }
    std::vector<std::string> switches;
};

// The player's folder of the test, set before the world opens its preferences.
struct PlayerFolder {
    PlayerFolder() { Engine::SetPersistentDataPath(path); }
    ~PlayerFolder() {
        // The static path is emptied before the folder goes, so that nothing started afterwards is
        // pointed at a removed directory.
        Engine::SetPersistentDataPath({});
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path = LogicParts::MakeFolder();
};

// PlayerFolder has to be the first base: it sets the path before the world is built, and it is
// destroyed last, so the files are removed only when the world is gone.
class SmallWindows : protected PlayerFolder, public ScenarioWorld {
protected:
    // Translations are static and would otherwise be carried over into the next test.
    ~SmallWindows() override { LocaleStringBase::ClearTranslations(); }

    // Runs frames until the window reports that it is shown. The limit of 400 frames turns a show
    // that never finishes into a false result instead of an endless loop, and a callback made
    // during the call itself costs no frame.
    bool ShowAndWait(const Vesk::UI::WindowViewModelPtr& model) {
        bool done = false;
        GameFacade().ShowWindow(model, [&] { done = true; });
        for (int i = 0; i < 400 && !done; ++i) {
            world.Frame();
        }
        return done;
    }
    bool HideAndWait(const Vesk::UI::WindowViewModelPtr& model) {
        bool done = false;
        GameFacade().HideWindow(model, [&] { done = true; });
        for (int i = 0; i < 400 && !done; ++i) {
            world.Frame();
        }
        return done;
    }
    // Gives the model that the interface already holds. The name window is different: its tests
    // make a model and bind it themselves.
    template <class T>
    std::shared_ptr<T> Existing() {
        return GameFacade().GetViewModel<T>();
    }
    // Each call builds a new table from just the pairs given, so tests repeat the texts that stay
    // the same next to the one that changes.
    static void Translate(std::vector<std::pair<std::string, std::string>> pairs) {
        auto data = std::make_shared<Vesk::Localization::TranslationData>();
        for (auto& [key, text] : pairs) {
            (*data)[key] = text;
        }
        LocaleStringBase::UpdateTranslations(std::move(data), true);
    }
    // Press and release fall in separate frames, so a window that looks at the input once per
    // frame gets to see both.
    void Tap() {
        world.Input().PointerPressed({100, 100});
        world.Frame();
        world.Input().PointerReleased({100, 100});
        world.Frame();
    }
};

// --- loading screen -------------------------------------------------------------------

struct ProgressCase {
    float progress;
    const char* label;
};

class ProgressLabels : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressLabels, ReadTheProgressTruncatedToAWholePercent) {
    EXPECT_EQ(ProgressLabel(GetParam().progress), GetParam().label);
}

// The percentage is cut, not rounded: 0.999 is 99.9 percent and reads "99%", so "100%" appears
// only at the real end. Values outside 0 to 1 are held at the nearer end. NaN needs its own case
// because every ordered comparison with it is false and converting it to an integer is undefined.
INSTANTIATE_TEST_SUITE_P(
    Progress, ProgressLabels,
    ::testing::Values(ProgressCase{0, "0%"}, ProgressCase{0.009f, "0%"}, ProgressCase{0.5f, "50%"},
                      ProgressCase{0.999f, "99%"}, ProgressCase{1, "100%"},
                      ProgressCase{1.5f, "100%"}, ProgressCase{-0.2f, "0%"},
                      ProgressCase{std::numeric_limits<float>::quiet_NaN(), "0%"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.label); });

class Progress final : public Vesk::Common::IProgressProvider {
public:
    float GetProgress() override { return value; }
    float value = 0;
};

TEST_F(SmallWindows, TheLoadingScreenFollowsItsProgressSourceFrameByFrame) {
    Progress progress;
    auto model = Existing<LoadingScreenModel>();
    ASSERT_TRUE(model);
    // The model reads through this pointer on later frames and does not own the source, so the
    // test must take it back before the local goes.
    model->SetInitializer(&progress);
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<LoadingScreen>();
    ASSERT_NE(view, nullptr);
    // Starts from the first text so that the pointer is never null. If no object were named
    // "Percent", the comparisons below would most likely fail on a wrong text, without a crash.
    auto* percent = view->GetGameObject().GetComponentsInChildren<Engine::Text>()[0];
    for (auto* text : view->GetGameObject().GetComponentsInChildren<Engine::Text>()) {
        if (text->GetGameObject().Name() == "Percent") {
            percent = text;
        }
    }
    progress.value = 0.999f;
    world.Frame();
    EXPECT_EQ(percent->GetText(), "99%");
    progress.value = 1;
    world.Frame();
    EXPECT_EQ(percent->GetText(), "100%");
    // The source may go before the screen does: the last reading stays.
    model->SetInitializer(nullptr);
    world.Frame();
    // Without a source the progress stays at its last value, 1, and does not fall back to 0, which
    // would make the bar jump just before the screen closes.
    EXPECT_FLOAT_EQ(model->GetProgress(), 1);
    EXPECT_EQ(percent->GetText(), "100%");
}

TEST_F(SmallWindows, TheLoadingScreenShowsOneOfTheSeventeenHintsAndSaysSoWhenStartUpFails) {
    // Only hint 9 has a translation, and the pick is not known in advance. The expected text is
    // therefore worked out below from the number the view reports, which covers translated and
    // untranslated keys alike.
    Translate({{"loading_screen_hint_9", "Press Back to return."}});
    auto model = Existing<LoadingScreenModel>();
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<LoadingScreen>();
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->HintNumber(), 1);
    EXPECT_LE(view->HintNumber(), 17);
    Engine::GameObject* failure = nullptr;
    Engine::GameObject* card = nullptr;
    Engine::Text* hint = nullptr;
    // The failure text and the card are looked for among the direct children only, while the hint
    // may sit deeper and is searched through the whole tree.
    for (const auto& child : view->GetGameObject().Children()) {
        if (child->Name() == "Failure") {
            failure = child.get();
        }
        if (child->Name() == "HintCard") {
            card = child.get();
        }
    }
    for (auto* text : view->GetGameObject().GetComponentsInChildren<Engine::Text>()) {
        if (text->GetGameObject().Name() == "Hint") {
            hint = text;
        }
    }
    ASSERT_NE(failure, nullptr);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetText(), Vesk::Localization::LocaleString("loading_screen_hint_" +
                                                                std::to_string(view->HintNumber()))
                                   .Translation());
    // Checked before the report as well: a failure text that was active from the start would make
    // the later check worthless.
    EXPECT_FALSE(failure->ActiveSelf());
    model->ReportFailure();
    world.Frame();
    EXPECT_TRUE(failure->ActiveSelf());
    EXPECT_FALSE(card->ActiveSelf()) << "no hint, nor its card, under a start that failed";
}

// The language's texts may arrive after the loading screen is up (its window is
// shown before the locale is read): the hint it picked follows in the new
// language, and the sample the template draws with never takes its place.
TEST_F(SmallWindows, TheLoadingHintFollowsTheLanguageReadAfterItShows) {
    auto model = Existing<LoadingScreenModel>();
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<LoadingScreen>();
    ASSERT_NE(view, nullptr);
    Engine::Text* hint = nullptr;
    for (auto* text : view->GetGameObject().GetComponentsInChildren<Engine::Text>()) {
        if (text->GetGameObject().Name() == "Hint") {
            hint = text;
        }
    }
    ASSERT_NE(hint, nullptr);
    std::vector<std::pair<std::string, std::string>> russian;
    // Every hint is translated, since any of them may have been picked. The numbers run from 1 to
    // kHintCount inclusive, as HintNumber does.
    for (int i = 1; i <= LoadingScreen::kHintCount; ++i) {
        russian.emplace_back("loading_screen_hint_" + std::to_string(i),
                             "совет " + std::to_string(i));
    }
    Translate(russian);
    world.RunFrames(2);
    // The number is read again from the view: the language changes the text of the hint, and both
    // must still agree on which hint it is.
    EXPECT_EQ(hint->GetText(), "совет " + std::to_string(view->HintNumber()));
}

TEST_F(SmallWindows, TheLoadingScreenHidesWhenItsOutAnimationHasPlayed) {
    auto model = Existing<LoadingScreenModel>();
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<LoadingScreen>();
    ASSERT_NE(view, nullptr);
    // The object is held by its handle so that its state can still be asked for after the window
    // has been hidden.
    auto object = view->GetGameObject().GetHandle();
    bool hidden = false;
    GameFacade().HideWindow(model, [&] { hidden = true; });
    // Three frames are too short for the closing animation, so the object must still be active;
    // the full second afterwards is long enough for it to end and for the callback to arrive.
    world.RunFrames(3);
    EXPECT_TRUE(object->ActiveSelf()) << "still fading out";
    world.RunFor(1);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(object->ActiveSelf());
}

// --- terms of use -------------------------------------------------------------------

class TermsOfUse : public SmallWindows {
protected:
    // The texts must be in place before the step runs, because acceptance is stored as a hash of
    // the text that the player was shown.
    TermsOfUse() {
        Translate({{"terms_of_use_label", "Terms, version 1"},
                   {"privacy_policy_label", "Policy, version 1"}});
    }
    // Runs the start-up step (a new one, as in a new start) until it is done or
    // waits for the player; true when it shows the window.
    bool StartTask() {
        // Kept in a member because the task is given it as context by reference and goes on using
        // it while the routine runs over several frames.
        _services = std::make_shared<Stories::Startup::CreateServicesTask>(services);
        task = std::make_shared<Stories::Startup::InitTermsOfUseTask>();
        task->SetContext(*_services);
        done = false;
        // The flag is a member as well, since the callback may come long after this function has
        // returned, when Accept is called.
        hub->StartRoutine(task->Start([this] { done = true; }));
        world.RunFrames(3);
        return gameUI->IsViewShown<TermsOfUseScreenModel>();
    }
    // Goes through the model, as the window's button would, and then lets the waiting routine
    // notice it and the window close.
    void Accept() {
        Existing<TermsOfUseScreenModel>()->Accept();
        world.RunFrames(3);
    }
    std::string Stored(const char* key) { return world.PlayerPrefs().GetString(key); }

    std::shared_ptr<Stories::Startup::CreateServicesTask> _services;
    std::shared_ptr<Stories::Startup::InitTermsOfUseTask> task;
    bool done = false;
};

TEST_F(TermsOfUse, AreAskedOnTheFirstStartAndNotOnTheNext) {
    ASSERT_TRUE(StartTask());
    EXPECT_FALSE(done) << "start-up waits for the player";
    Accept();
    EXPECT_TRUE(done);
    EXPECT_FALSE(gameUI->IsViewShown<TermsOfUseScreenModel>());
    // With a single accepted version the stored value is just that number as text, without any
    // separator.
    EXPECT_EQ(Stored("termOfUse"), std::to_string(Stories::Startup::TextHash("Terms, version 1")));
    EXPECT_EQ(Stored("privacyPolicy"),
              std::to_string(Stories::Startup::TextHash("Policy, version 1")));
    world.PlayerPrefs().Save();
    EXPECT_FALSE(StartTask());
    EXPECT_TRUE(done);
    // The second StartTask made a new task, so this is the answer for the second start alone and
    // not a leftover of the first.
    EXPECT_FALSE(task->AskedThisRun());
}

TEST_F(TermsOfUse, AreAskedAgainWhenEitherTextChangesAndEveryAcceptedVersionIsKept) {
    ASSERT_TRUE(StartTask());
    Accept();
    Translate({{"terms_of_use_label", "Terms, version 1"},
               {"privacy_policy_label", "Policy, version 2"}});
    ASSERT_TRUE(StartTask()) << "the policy changed";
    Accept();
    // The stored list grows with each accepted version, here to two hashes. The terms were
    // accepted twice with the same text, and the same hash is stored once.
    const auto policies = Stories::Startup::ParseAcceptedHashes(Stored("privacyPolicy"));
    EXPECT_TRUE(policies.contains(Stories::Startup::TextHash("Policy, version 1")));
    EXPECT_TRUE(policies.contains(Stories::Startup::TextHash("Policy, version 2")));
    EXPECT_EQ(Stories::Startup::ParseAcceptedHashes(Stored("termOfUse")).size(), 1u);
    // Back to the first texts (another language accepted before): not asked.
    Translate({{"terms_of_use_label", "Terms, version 1"},
               {"privacy_policy_label", "Policy, version 1"}});
    EXPECT_FALSE(StartTask());
    // A language whose texts were never accepted: asked.
    Translate({{"terms_of_use_label", "Условия, версия 1"},
               {"privacy_policy_label", "Policy, version 1"}});
    // The policy is one accepted before, but the terms are new: one unknown text is enough to ask
    // again.
    EXPECT_TRUE(StartTask());
}

struct HashListCase {
    const char* name;
    const char* stored;
    // Has to be in ascending order without repeats, because the parsed result is an ordered set
    // that is copied out from its beginning.
    std::vector<std::int32_t> read;
};

class AcceptedHashLists : public ::testing::TestWithParam<HashListCase> {};

TEST_P(AcceptedHashLists, ReadWhatIsAWholeNumberAndSkipTheRest) {
    const auto read = Stories::Startup::ParseAcceptedHashes(GetParam().stored);
    EXPECT_EQ(std::vector<std::int32_t>(read.begin(), read.end()), GetParam().read);
}

// An item counts only when all of it is a whole number: "1.5" and "8e3" are dropped and not read
// as 1 or 8. Spaces around a number and empty items do no harm. 2147483648 is one more than 32
// signed bits can hold and is skipped, while -2147483648 is the smallest value that fits.
INSTANTIATE_TEST_SUITE_P(
    Preferences, AcceptedHashLists,
    ::testing::Values(HashListCase{"Absent", "", {}}, HashListCase{"Two", "-17,42", {-17, 42}},
                      HashListCase{"SpacesAndEmptyItems", " 5 ,, 6,", {5, 6}},
                      HashListCase{"NotNumbers", "x,7,1.5,8e3", {7}},
                      HashListCase{"OutOfRange", "2147483648,-2147483648", {-2147483648}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AcceptedHashes, AreWrittenBackAsTheyAreRead) {
    // A negative number, zero and the largest value go through both directions. The set keeps them
    // ascending, so the written text is predictable.
    const std::set<std::int32_t> hashes{-3, 0, 2147483647};
    EXPECT_EQ(Stories::Startup::FormatAcceptedHashes(hashes), "-3,0,2147483647");
    EXPECT_EQ(Stories::Startup::ParseAcceptedHashes("-3,0,2147483647"), hashes);
    EXPECT_EQ(Stories::Startup::TextHash("Terms"), Stories::Startup::TextHash("Terms"));
    // A single added full stop must give another hash, or a small change to the terms would not be
    // put to the player again.
    EXPECT_NE(Stories::Startup::TextHash("Terms"), Stories::Startup::TextHash("Terms."));
}

TEST_F(TermsOfUse, TheBackKeyClosesAnOpenDocumentAndNeverTheWindow) {
    ASSERT_TRUE(StartTask());
    auto model = Existing<TermsOfUseScreenModel>();
    auto* view = ShownView<TermsOfUseScreen>();
    ASSERT_NE(view, nullptr);
    // True means that the key was handled. If it were refused here, it would be passed on and
    // could act on something behind a window that must be answered.
    EXPECT_TRUE(model->TryBack()) << "nothing open: the key is taken all the same";
    EXPECT_TRUE(gameUI->IsViewShown<TermsOfUseScreenModel>());
    view->OpenPolicy();
    EXPECT_EQ(view->OpenPanel(), "Policy");
    EXPECT_TRUE(model->TryBack());
    EXPECT_EQ(view->OpenPanel(), "");
    // The open document listens for the back key only while it is open; a listener left behind
    // would take the next press for a panel that is already closed.
    EXPECT_FALSE(model->HasBackListeners());
    world.RunFrames(3);
    EXPECT_TRUE(gameUI->IsViewShown<TermsOfUseScreenModel>());
    EXPECT_FALSE(done);
}

TEST_F(TermsOfUse, EachDocumentsButtonOpensItsAddressInTheBrowser) {
    // One link is wrapped in a link tag and the other is a bare address, so both forms are
    // followed from label to browser.
    Translate(
        {{"terms_of_use_label", "Terms, version 1"},
         {"privacy_policy_label", "Policy, version 1"},
         {"terms_of_use_link", R"(<link="https://example.org/terms">example.org/terms</link>)"},
         {"privacy_policy_link", "https://example.org/privacy"}});
    ASSERT_TRUE(StartTask());
    auto* view = ShownView<TermsOfUseScreen>();
    ASSERT_NE(view, nullptr);
    view->OpenTermsLink();
    view->OpenPolicyLink();
    // The opener keeps the addresses in the order in which they were requested, and the tag's
    // target is opened, not the shorter text between the tags.
    EXPECT_EQ(
        world.Service<Engine::UrlOpener>().Recorded(),
        (std::vector<std::string>{"https://example.org/terms", "https://example.org/privacy"}));
}

// An empty address means that the label must not open anything.
struct LinkCase {
    const char* label;
    std::optional<std::string> address;
};

class LinkAddresses : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkAddresses, AreOpenedOnlyWhenTheyAreWebAddresses) {
    EXPECT_EQ(LinkAddress(GetParam().label), GetParam().address);
}

// The target may stand in double quotes, in single quotes or bare, but it must begin with http or
// https. Other schemes such as file and javascript give none, as do an empty label and a tag whose
// quote is never closed.
INSTANTIATE_TEST_SUITE_P(
    Labels, LinkAddresses,
    ::testing::Values(LinkCase{R"(<link="https://example.org/terms">Terms of Use</link>)",
                               "https://example.org/terms"},
                      LinkCase{"http://example.org/privacy", "http://example.org/privacy"},
                      LinkCase{R"(<link='https://example.org/a'>a</link>)",
                               "https://example.org/a"},
                      LinkCase{R"(<link="file:///etc/passwd">Terms</link>)", std::nullopt},
                      LinkCase{"javascript:alert(1)", std::nullopt},
                      LinkCase{R"(<link="https://example.org)", std::nullopt},
                      LinkCase{"", std::nullopt}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.label); });

// --- settings ---------------------------------------------------------------------

TEST_F(SmallWindows, SettingsStartAtFullVolumeAndAMovedSwitchMutesAndIsRemembered) {
    Audio audio;
    world.Service<Stories::Audio::AudioControllerProvider>().Initialize(audio);
    auto model = Existing<SettingsScreenModel>();
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<SettingsScreen>();
    ASSERT_NE(view, nullptr);
    auto* music = view->SliderOf(Stories::Audio::AudioType::Music);
    auto* sound = view->SliderOf(Stories::Audio::AudioType::Sound);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(music->Value(), 1);
    EXPECT_FLOAT_EQ(sound->Value(), 1);
    // The fallback of -1 tells a volume that was really stored as 1 from a key that is missing.
    // All five kinds are stored, including those without a slider.
    for (const char* kind : {"None", "Music", "Sound", "Effect", "All"}) {
        EXPECT_FLOAT_EQ(world.PlayerPrefs().GetFloat(kind, -1), 1) << kind;
    }
    // One move has to reach three places: the running audio, the stored preferences and what the
    // model loads back.
    music->SetValue(0);
    EXPECT_EQ(audio.switches.back(), "Music off");
    EXPECT_FLOAT_EQ(world.PlayerPrefs().GetFloat("Music", -1), 0);
    EXPECT_FLOAT_EQ(model->LoadVolume(Stories::Audio::AudioType::Music), 0);
    // Here the back key closes the window, unlike in the terms of use, and the 30 frames give it
    // time to go.
    EXPECT_TRUE(model->TryBack());
    world.RunFrames(30);
    EXPECT_FALSE(gameUI->IsViewShown<SettingsScreenModel>());
    ASSERT_TRUE(ShowAndWait(model));
    // The sliders found at the first show are used again: reopening brings back the same window,
    // which has to reload its values.
    EXPECT_FLOAT_EQ(music->Value(), 0) << "reopened: the stored value";
    EXPECT_FLOAT_EQ(sound->Value(), 1);
    // The controller is a local of this test, while the provider belongs to the world and lives
    // longer, so it must let go of it first.
    world.Service<Stories::Audio::AudioControllerProvider>().Forget(audio);
}

// --- tap to continue ----------------------------------------------------------------

TEST_F(SmallWindows, TapToContinueClosesOnTheNextTapAndRunsItsCloseAction) {
    Translate({{"tap_to_continue", "Tap to continue"}, {"tap_to_wake", "Tap to wake up"}});
    auto model = Existing<TapToContinueScreenModel>();
    int closed = 0;
    model->SetCloseAction([&] { ++closed; });
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<TapToContinueScreen>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Label()->GetText(), "Tap to continue");
    world.RunFrames(5);
    EXPECT_EQ(closed, 0) << "nothing pressed";
    Tap();
    EXPECT_EQ(closed, 1);
    // The window is still visible while it fades, so a second tap can reach it. It must not run
    // the close action again, or whatever waits on the prompt would be moved on twice.
    Tap();  // while it fades out
    EXPECT_EQ(closed, 1) << "one close action per show";
    world.RunFrames(30);
    EXPECT_FALSE(gameUI->IsViewShown<TapToContinueScreenModel>());
    // The cached window says the label of its next show.
    model->SetLabel(Vesk::Localization::LocalesDictionary::Create("tap_to_wake"));
    // The view pointer of the first show is still used, so the label has to be set at each show
    // and not only when the window is made.
    ASSERT_TRUE(ShowAndWait(model));
    EXPECT_EQ(view->Label()->GetText(), "Tap to wake up");
    // Null does not mean an empty label: it puts back the default text.
    model->SetLabel(nullptr);
    EXPECT_EQ(model->GetLabel()->Translation(), "Tap to continue");
}

// --- messages ---------------------------------------------------------------------

class Messages : public SmallWindows {
protected:
    // The checks are here and not in a constructor, where the fatal ASSERT macros cannot be used.
    // When one fails in SetUp, the test body is not run, so tests may use the model and the view
    // without asking again.
    void SetUp() override {
        model = Existing<MessageScreenModel>();
        ASSERT_TRUE(ShowAndWait(model));
        view = ShownView<MessageScreen>();
        ASSERT_NE(view, nullptr);
    }
    void Text(const std::string& text) {
        model->ShowMessage({MessageType::SingleText, Engine::Color::White(), "", text, ""});
    }
    void Picture(const std::string& title) {
        model->ShowMessage({MessageType::Image, Engine::Color::White(), title, "", "hint"});
    }
    // Lists the messages from the oldest to the newest. Pictures are reduced to the word "image",
    // since only their place in the queue matters here.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (auto* m : view->Shown()) {
            auto* image = dynamic_cast<ImageMessage*>(m);
            texts.push_back(image ? "image" : m->Label()->GetText());
        }
        return texts;
    }
    std::shared_ptr<MessageScreenModel> model;
    MessageScreen* view = nullptr;
};

TEST_F(Messages, TheFifthTextMessageRemovesTheFirstAndTheOthersFadeOutOneAfterAnother) {
    // The four messages come at 0, 0.5, 1 and 1.5 s. At 2 s, when m5 arrives, m1 would still have
    // a second to stay, so its removal is due to the limit of four and not to its time.
    for (int i = 1; i <= 4; ++i) {
        Text("m" + std::to_string(i));
        world.RunFor(0.5);
    }
    EXPECT_EQ(Shown(), (std::vector<std::string>{"m1", "m2", "m3", "m4"}));
    Text("m5");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"m2", "m3", "m4", "m5"})) << "at once";
    // m2 came at 0.5 s: shown until 3.5 s, faded out by 4.5 s. Now is 2 s.
    world.RunFor(2);
    EXPECT_EQ(Shown().size(), 4u);
    EXPECT_LT(view->Shown().front()->Alpha(), 1) << "m2 is fading";
    // Now is 4 s. m5 came at 2 s and stays at full strength until 5 s.
    EXPECT_FLOAT_EQ(view->Shown().back()->Alpha(), 1);
    // At 4.6 s m2 is past its end at 4.5 s, while m3, which came at 1 s, has begun to fade but is
    // still listed until 5 s.
    world.RunFor(0.6);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"m3", "m4", "m5"}));
    world.RunFor(3);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Messages, AnImageMessageRemovesTheOldestQueuedMessageWhateverItsKind) {
    Text("m1");
    Text("m2");
    // Only two messages are queued, well below the limit for texts: a picture pushes out the
    // oldest one regardless of how many there are.
    Picture("gift");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"m2", "image"}));
    Picture("second gift");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"image", "image"}));
}

TEST_F(Messages, AMessagesHideRemovesItselfNotTheOldestOfTheQueue) {
    Text("slow");
    // New times apply to messages made afterwards. "slow" keeps its 3 s and 1 s of fading, while
    // "quick" is gone after 0.5 + 0.5 = 1 s, before the check at 1.2 s.
    view->SetTimes(0.5f, 0.5f);
    Text("quick");
    world.RunFor(1.2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"slow"})) << "the quick one went by itself";
    world.RunFor(3);
    EXPECT_TRUE(Shown().empty());
    // Both earlier messages ended by themselves. If they were still counted, the limit of four
    // would be reached too early and some of these would be pushed out.
    for (int i = 1; i <= 4; ++i) {
        Text("n" + std::to_string(i));
    }
    EXPECT_EQ(Shown().size(), 4u) << "the queue counts only what is shown";
}

// --- name input -------------------------------------------------------------------

TEST_F(SmallWindows, ANameTooShortShowsTheErrorForItsTimeAndKeepsTheWindowOpen) {
    Reports reports;
    auto model = std::make_shared<NameWindowModel>();
    // A model made by the test has to be bound before use: binding gives it the services through
    // which it reads and sets the player's name.
    GameFacade().BindViewModel(model);
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<NameWindow>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Stories::Play::Hooks::Get().Name(), view) << "offered to a headless player";
    view->Enter("A");
    EXPECT_TRUE(view->ShortNameShown());
    EXPECT_FALSE(model->CanBePassed());
    world.RunFor(1.5);
    view->Enter("B");  // a second try restarts the time
    // This is 1 s after the second try but 2.5 s after the first. The error stays for more than 1
    // s and at most 2.1 s after a try, so a time still running from the first would have ended by
    // now.
    world.RunFor(1);
    EXPECT_TRUE(view->ShortNameShown());
    world.RunFor(1.1);
    EXPECT_FALSE(view->ShortNameShown());
    EXPECT_TRUE(gameUI->IsViewShown<NameWindowModel>());
    // The refused name must leave no trace, neither in the player's data nor in the reports.
    EXPECT_FALSE(services.Logic().Data().Name.Value().has_value());
    EXPECT_TRUE(reports.names.empty());
}

TEST_F(SmallWindows, AValidNameNamesThePlayerAndClosesTheWindow) {
    Reports reports;
    auto model = std::make_shared<NameWindowModel>();
    GameFacade().BindViewModel(model);
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<NameWindow>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(model->GetMaxNameLength(), 8);
    // Seven characters with the spaces, within the limit of 8. The spaces around the name are
    // removed before it is stored and reported.
    view->Enter("  Anna ");
    EXPECT_TRUE(model->CanBePassed());
    EXPECT_EQ(services.Logic().Data().Name.Value(), std::optional<std::string>("Anna"));
    EXPECT_EQ(reports.names, (std::vector<std::string>{"Anna"}));
    world.RunFrames(60);
    EXPECT_FALSE(gameUI->IsViewShown<NameWindowModel>());
    // The view offered itself to the hooks while it was open and must withdraw when it closes, or
    // a headless player would be left with a window that is gone.
    EXPECT_EQ(Stories::Play::Hooks::Get().Name(), nullptr);
    // A player with a name passes a second name node without being asked.
    EXPECT_TRUE(std::make_shared<NameWindowModel>()->CanBePassed() == false)
        << "an unbound model reads nothing";
    auto again = std::make_shared<NameWindowModel>();
    GameFacade().BindViewModel(again);
    EXPECT_TRUE(again->CanBePassed());
}

// --- fade -------------------------------------------------------------------------

TEST_F(SmallWindows, AFadeOfNoTimeIsInstantAndPassesAtOnce) {
    Reports reports;
    auto model = Existing<FadeScreenModel>();
    // A time of 0 is a legal fade. The test allows it two frames and does not use ShowAndWait,
    // which would also accept a slow one.
    model->SetFadeData(Logic::Settings::FadeType::Open, Logic::Data::ColorId("black"), 0);
    bool done = false;
    GameFacade().ShowWindow(model, [&] { done = true; });
    world.RunFrames(2);
    EXPECT_TRUE(done);
    EXPECT_TRUE(model->CanBePassed());
    auto* view = ShownView<FadeScreen>();
    ASSERT_NE(view, nullptr);
    auto* anim = view->GetComponent<Engine::Animator>();
    ASSERT_NE(anim, nullptr);
    // An animation speed worked out by dividing by the fade time would be infinite at 0, so the
    // zero has to be handled before it reaches the animator.
    EXPECT_TRUE(std::isfinite(anim->Speed()));
    EXPECT_EQ(reports.fades, (std::vector<std::string>{"Open black 0.00"}));
}

TEST_F(SmallWindows, EveryFadeTakesItsOwnColourAndTime) {
    Reports reports;
    auto model = Existing<FadeScreenModel>();
    model->SetFadeData(Logic::Settings::FadeType::Open, Logic::Data::ColorId("red"), 0.5f);
    ASSERT_TRUE(ShowAndWait(model));
    auto* view = ShownView<FadeScreen>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Color(), services.UIResources().GetColor(Logic::Data::ColorId("red")));
    EXPECT_FLOAT_EQ(view->Time(), 0.5f);
    // New fade data takes back the permission to pass: the model was passable after the red fade
    // and must wait again until this one has run.
    model->SetFadeData(Logic::Settings::FadeType::Hide, Logic::Data::ColorId("white"), 1.25f);
    EXPECT_FALSE(model->CanBePassed());
    const double start = world.GetTime().time;
    ASSERT_TRUE(HideAndWait(model));
    // Slightly below the 1.25 s asked for, to leave room for the length of a frame, yet far above
    // the 0.5 s of the earlier fade, so a reused time would be caught.
    EXPECT_GE(world.GetTime().time - start, 1.2) << "the new time";
    EXPECT_TRUE(model->CanBePassed());
    EXPECT_EQ(view->Color(), services.UIResources().GetColor(Logic::Data::ColorId("white")));
    EXPECT_EQ(reports.fades, (std::vector<std::string>{"Open red 0.50", "Hide white 1.25"}));
}

// A scene's fade out still running when a node fades in again: the earlier fade
// must neither hide the window shown again nor pass the newer node, or the next
// fade finds the window hidden and its node waits for good.
TEST_F(SmallWindows, AFadeShownAgainDuringItsHideIsNotHiddenOrPassedByThatHide) {
    Reports reports;
    auto model = Existing<FadeScreenModel>();
    // A fade of no time brings the window up at once, so that the times below are counted from the
    // start of the hide.
    model->SetFadeData(Logic::Settings::FadeType::Open, Logic::Data::ColorId("black"), 0);
    ASSERT_TRUE(ShowAndWait(model));
    model->SetFadeData(Logic::Settings::FadeType::Hide, Logic::Data::ColorId("black"), 0.75f);
    // Started without waiting, because the point is to interrupt it. Counted from here, it would
    // end at 0.75 s.
    GameFacade().HideWindow(model, [] {});
    world.RunFor(0.25);
    // Comes at 0.25 s and lasts until 1.25 s. The checks after the next wait fall at 0.9 s, when
    // the hide's time is over and the new fade is still running.
    model->SetFadeData(Logic::Settings::FadeType::Open, Logic::Data::ColorId("red"), 1.0f);
    GameFacade().ShowWindow(model, [] {});
    world.RunFor(0.65);  // past the end of the hide, short of the new fade's
    auto* view = ShownView<FadeScreen>();
    ASSERT_NE(view, nullptr) << "the window shown again stays shown";
    EXPECT_TRUE(view->GetGameObject().ActiveSelf());
    EXPECT_FALSE(model->CanBePassed()) << "the red fade has not run its second";
    // Now at 1.4 s, past the end of the red fade, so its node may pass.
    world.RunFor(0.5);
    EXPECT_TRUE(model->CanBePassed());

    model->SetFadeData(Logic::Settings::FadeType::Hide, Logic::Data::ColorId("white"), 0);
    // Shows that the interrupted hide left nothing behind: the window can still be hidden and its
    // callback arrives.
    ASSERT_TRUE(HideAndWait(model)) << "the next fade runs";
    EXPECT_TRUE(model->CanBePassed());
    // Four fades were asked for and each is reported once, in order, including the one that was
    // interrupted.
    EXPECT_EQ(reports.fades, (std::vector<std::string>{"Open black 0.00", "Hide black 0.75",
                                                       "Open red 1.00", "Hide white 0.00"}));
}

}  // namespace
}  // namespace ScenariesTest

// The speaker of a dialog: how long the portrait talks per phrase, with and
// without voice acting, and that it goes with the dialog's last phrase.

#include <algorithm>
#include <set>
#include <utility>

#include "ScenariesTestSupport.h"
#include "audio/AudioSpeaker.h"
#include "gameplay/scenaries/SpeechSpeaker.h"
#include "platform/audio/AudioClip.h"
#include "tests/support/AudioDoubles.h"

namespace ScenariesTest {
namespace {

using Scenaries::DefaultSpeechController;
using Scenaries::SpeechSpeaker;
using Scenaries::VoiceActingSpeechController;
using UI::ViewModels::PhraseData;

class FakeDialog final : public UI::ViewModels::IDialogViewModel {
public:
    // The members that return fixed values or do nothing satisfy the interface. What these tests
    // drive and observe is the phrase property and the count of StopAnimation calls.
    void Close() override {}
    void SetCloser(Vesk::UI::IUIFacade&) override {}
    bool TryBack() override { return false; }
    const CharacterId& CharacterID() const override { return speaker; }
    // Hands out the property itself rather than a copy, so a subscription made through the
    // interface hears later Say calls, and the test can count subscribers on the same object.
    Vesk::Common::ObservableProperty<UI::ViewModels::PhrasePtr>& Phrase() override {
        return phrase;
    }
    void StopAnimation() override { ++stops; }
    UI::ViewModels::LocaleStringPtr Name() const override { return nullptr; }
    Logic::Settings::Sex Sex() const override { return Logic::Settings::Sex::Female; }
    float InputAvailabilityDelay() const override { return 0; }
    float TextChangeTime() const override { return 0; }
    void Next() override {}
    void Accept() override {}

    // Each call stores a newly allocated PhraseData, so repeating a text or clip still sets a
    // different pointer. Leaving out the clip gives an AudioId made from an empty string, the
    // unvoiced case.
    void Say(std::string text, std::string clip = {}) {
        phrase.SetValue(std::make_shared<PhraseData>(
            PhraseData{std::move(text), Audio::AudioId(clip), Logic::Settings::Emotion::Neutral}));
    }
    CharacterId speaker{"alice"};
    Vesk::Common::ObservableProperty<UI::ViewModels::PhrasePtr> phrase;
    // Counts every StopAnimation call, so a stop that should have been called off shows up as one
    // too many.
    int stops = 0;
};

// Notes what the voice-acting speaker asks of the audio.
class FakeAudio final : public Tests::SilentAudio {
public:
    explicit FakeAudio(Engine::Component& host) : speaker(host, 1) {}
    // The call is noted before its outcome is decided, so failed loads appear in `calls` too. A
    // failure returns null without running the callback, which leaves the null as its sole signal.
    // Otherwise the callback runs inside Load, before the return, or waits in `pending` until
    // Answer.
    Stories::Audio::AudioSpeaker* Load(const Stories::Audio::AudioId& id, bool,
                                       Stories::Audio::SpeakerCallback callback) override {
        calls.push_back("Load " + id.ToString());
        if (failLoads) {
            return nullptr;
        }
        if (answerLater) {
            pending.push_back(std::move(callback));
        } else {
            callback(speaker);
        }
        return &speaker;
    }
    // Answers the loads under way, as a clip read from a container does frames later.
    void Answer() {
        // The exchange empties `pending` before any callback runs, so a callback that calls Load
        // again appends to the fresh vector and not to the one being walked.
        for (auto& callback : std::exchange(pending, {})) {
            callback(speaker);
        }
    }
    // Gives the speaker a clip of `seconds`.
    void ClipOf(double seconds) {
        // Silent mono samples give the length: 0.5 seconds at 8000 samples a second is 4000 zeros.
        // The one `speaker` is shared by every id, so all clips have the length set last.
        const int rate = 8000;
        speaker.SetClip(std::make_shared<Engine::AudioClip>(
                            "voice", rate, 1,
                            std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f)),
                        nullptr, Stories::Audio::AudioPriority::Normal, false, false);
    }
    Stories::Audio::AudioSpeaker* Play(const Stories::Audio::AudioId& id, bool, float,
                                       float) override {
        calls.push_back("Play " + id.ToString());
        return &speaker;
    }
    // Every id counts as present unless a test lists it in `missing`.
    bool Has(const Stories::Audio::AudioId& id) const override {
        return missing.count(id.ToString()) == 0;
    }
    void Stop(const Stories::Audio::AudioId& id, float fadeTime) override {
        // std::to_string writes six decimals, so a fade of 0.15 becomes "0.150000", and the first
        // four characters leave "0.15" for an exact string comparison.
        calls.push_back("Stop " + id.ToString() + " " + std::to_string(fadeTime).substr(0, 4));
    }

    Stories::Audio::AudioSpeaker speaker;
    std::vector<std::string> calls;
    bool answerLater = false;
    bool failLoads = false;
    std::set<std::string> missing;  // ids the manifest lacks
    std::vector<Stories::Audio::SpeakerCallback> pending;
};

class SpeechSpeakerTest : public ScenarioWorld {
protected:
    // Tests say a phrase before calling this, so Initialize has to pick up the phrase already in
    // the property as well as later ones. The object is kept as a handle because a test asks about
    // it after it may have been destroyed.
    SpeechSpeaker& MakeSpeaker(std::unique_ptr<Scenaries::ISpeechController> controller) {
        auto& object = world.CreateObject("SpeechSpeaker");
        speakerObject = object.GetHandle();
        auto& speaker = object.AddComponent<SpeechSpeaker>();
        speaker.Initialize(dialog, std::move(controller));
        return speaker;
    }
    // Gives up after 600 frames, ten seconds at 60 frames a second, so a stop that fails to come
    // cannot hang the test. Reaching the limit reports nothing; the caller has to check the
    // result.
    void RunUntilStops(int stops) {
        for (int i = 0; i < 600 && dialog->stops < stops; ++i) {
            world.Frame();
        }
    }
    std::shared_ptr<FakeDialog> dialog = std::make_shared<FakeDialog>();
    Engine::Handle<Engine::GameObject> speakerObject;
};

TEST_F(SpeechSpeakerTest, ThePortraitTalksForTheConfiguredTimeOfEachPhrase) {
    dialog->Say("Hello.");
    MakeSpeaker(std::make_unique<DefaultSpeechController>(*hub, 0.5f));
    world.RunFrames(20);  // a third of a second
    EXPECT_EQ(dialog->stops, 0);
    // The half second is 30 frames. The check at 20 falls before it, and the one at 35 after it.
    world.RunFrames(15);
    EXPECT_EQ(dialog->stops, 1);
}

TEST_F(SpeechSpeakerTest, ANewPhraseStartsTheTalkingTimeAgain) {
    dialog->Say("Hello.");
    MakeSpeaker(std::make_unique<DefaultSpeechController>(*hub, 0.5f));
    world.RunFrames(20);
    dialog->Say("Who is there?");
    // Now 40 frames have passed since the first phrase, beyond its 30, but 20 since the second.
    // The last 15 bring the second to 35, so exactly one stop is due.
    world.RunFrames(20);
    EXPECT_EQ(dialog->stops, 0) << "the first phrase's stop was called off";
    world.RunFrames(15);
    EXPECT_EQ(dialog->stops, 1);
}

TEST_F(SpeechSpeakerTest, TheSpeakerGoesWithTheLastPhrase) {
    dialog->Say("Hello.");
    MakeSpeaker(std::make_unique<DefaultSpeechController>(*hub, 0.5f));
    // A null phrase marks the dialog's end. The handle is tested with no frame run in between, so
    // the object must go during SetValue itself. The 40 frames afterwards outlast the 30 a
    // leftover stop would need.
    dialog->phrase.SetValue(nullptr);
    EXPECT_FALSE(speakerObject);
    world.RunFrames(40);
    EXPECT_EQ(dialog->stops, 0) << "nothing talks after the dialog's end";
    EXPECT_EQ(dialog->phrase.SubscriberCount(), 0u);
}

TEST_F(SpeechSpeakerTest, VoiceActingPlaysEachClipAndStopsThePreviousOne) {
    FakeAudio audio(*hub);
    dialog->Say("Hello.", "alice_hello");
    MakeSpeaker(std::make_unique<VoiceActingSpeechController>(*hub, audio));
    dialog->Say("Who is there?", "alice_who");
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"Play alice_hello", "Load alice_hello",
                                                     "Stop alice_hello 0.15", "Play alice_who",
                                                     "Load alice_who"}));
    // No frame ran between the two phrases, so the first one's stop was still waiting when the
    // second replaced it. That is why two answered loads give a single stop.
    world.RunFrames(2);
    EXPECT_EQ(dialog->stops, 1) << "the talking lasts the clip's length (none here)";
}

TEST_F(SpeechSpeakerTest, TheTalkingLastsTheClipsLengthFromWhenItsLoadAnswers) {
    FakeAudio audio(*hub);
    audio.answerLater = true;
    audio.ClipOf(1.0);
    dialog->Say("Tickets, please.", "conductor_tickets");
    MakeSpeaker(std::make_unique<VoiceActingSpeechController>(*hub, audio));
    world.RunFrames(30);  // half a second of loading
    EXPECT_EQ(dialog->stops, 0) << "a clip still loading has no length to stop after";
    audio.Answer();
    // Time is taken from the answer, not from the phrase. Counting from the phrase would leave
    // about 0.5 seconds here instead of 1.0, well outside the tolerance of 0.05, which is three
    // frames.
    const double answered = world.GetTime().time;
    RunUntilStops(1);
    EXPECT_NEAR(world.GetTime().time - answered, 1.0, 0.05) << "the clip's own length";
}

TEST_F(SpeechSpeakerTest, AnAnswerForAPhraseAlreadyPassedStartsNothing) {
    FakeAudio audio(*hub);
    audio.answerLater = true;
    audio.ClipOf(0.2);
    dialog->Say("Tickets, please.", "conductor_tickets");
    MakeSpeaker(std::make_unique<VoiceActingSpeechController>(*hub, audio));
    dialog->Say("Hm.", "conductor_hm");
    audio.Answer();  // both loads answer now; only the second phrase's counts
    // The clip lasts 0.2 seconds, about 12 frames, so 60 frames leave ample room for a second,
    // unwanted stop to be counted.
    world.RunFrames(60);
    EXPECT_EQ(dialog->stops, 1);
}

TEST_F(SpeechSpeakerTest, AClipThatCannotLoadStopsTheTalkingAtOnce) {
    FakeAudio audio(*hub);
    // Load returns null and its callback is not run, so the speaker has to act on the return
    // value; waiting for an answer would leave the portrait talking.
    audio.failLoads = true;
    dialog->Say("Tickets, please.", "conductor_tickets");
    MakeSpeaker(std::make_unique<VoiceActingSpeechController>(*hub, audio));
    world.RunFrames(2);
    EXPECT_EQ(dialog->stops, 1);
}

TEST_F(SpeechSpeakerTest, AClipTheManifestLacksIsNamedInAWarningAndTheNextPhraseIsVoiced) {
    // The warning is given once per clip and that memory outlives a single test, so it is cleared
    // first. Otherwise an earlier test naming the same clip could swallow the line expected here.
    Engine::Log::ForgetFirstTimes();
    FakeAudio audio(*hub);
    audio.missing = {"conductor_tickets"};
    audio.ClipOf(0.5);
    dialog->Say("Tickets, please.", "conductor_tickets");
    MakeSpeaker(std::make_unique<VoiceActingSpeechController>(*hub, audio));
    EXPECT_TRUE(
        Logged("warning: No voice clip \"conductor_tickets\" in the audio manifest: the "
               "phrase is shown without its voice (said once for each clip)"));
    EXPECT_TRUE(audio.calls.empty()) << "neither played nor loaded";
    world.RunFrames(2);
    EXPECT_EQ(dialog->stops, 1) << "the portrait stops talking at once";

    dialog->Say("Hm.", "conductor_hm");
    // The Stop names the missing clip although it was not played: moving to the next phrase stops
    // the previous id regardless. Has is asked before Play and Load, which is why neither appears
    // for that clip.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"Stop conductor_tickets 0.15",
                                                     "Play conductor_hm", "Load conductor_hm"}))
        << "the next phrase's clip plays";
    RunUntilStops(2);
    EXPECT_FALSE(LoggedContaining("error:"));
}

// A story recorded in part would name the same missing clip at every phrase
// that reuses it: each clip is named once, every other one still gets its own.
TEST_F(SpeechSpeakerTest, AMissingClipIsNamedOnceHoweverManyPhrasesUseIt) {
    Engine::Log::ForgetFirstTimes();
    FakeAudio audio(*hub);
    audio.missing = {"sigh", "cough"};
    dialog->Say("Hm.", "sigh");
    MakeSpeaker(std::make_unique<VoiceActingSpeechController>(*hub, audio));
    // With the phrase said before the loop, "sigh" comes up four times and "cough" twice. The list
    // begins with "sigh" again, so an immediate repeat is covered as well as one after another
    // clip.
    for (const char* clip : {"sigh", "cough", "sigh", "cough", "sigh"}) {
        dialog->Say("...", clip);
        world.RunFrames(2);
    }
    const auto named = [&](const std::string& clip) {
        return std::count_if(logged.begin(), logged.end(), [&](const std::string& line) {
            return line.find("No voice clip \"" + clip + "\"") != std::string::npos;
        });
    };
    EXPECT_EQ(named("sigh"), 1);
    EXPECT_EQ(named("cough"), 1);
}

TEST_F(SpeechSpeakerTest, APhraseWithoutAClipIsNeitherPlayedNorStopped) {
    FakeAudio audio(*hub);
    dialog->Say("Hmm.");
    MakeSpeaker(std::make_unique<VoiceActingSpeechController>(*hub, audio));
    // The second phrase also covers leaving an unvoiced phrase: with an empty id there is nothing
    // to stop. No clip length is involved either, so the portrait is not told to stop within these
    // ten frames.
    dialog->Say("…");
    world.RunFrames(10);
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_EQ(dialog->stops, 0);
}

}  // namespace
}  // namespace ScenariesTest

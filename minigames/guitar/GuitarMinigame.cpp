/*
 * Plays a rhythm game in which notes fall from a spawner through a click area and are tapped on
 * their way. Binding a model loads the two audio tracks and works out the falling speed; a button
 * then starts a run, whose routine schedules the spawning, the music and the end as delayed calls.
 * Update moves the notes and judges those that pass the centre, while taps reach a note through
 * its body; both paths add points to the model. The spawner fills the same note list that Update
 * walks and EndRun empties. A run number, raised at the start and end of a run, makes delayed
 * calls of an earlier run do nothing.
 */
#include "minigames/guitar/GuitarMinigame.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "audio/AudioSpeaker.h"
#include "audio/IAudioController.h"
#include "framework/startup/ServiceViews.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"

namespace Stories::Minigames::Guitar {

namespace {

// Tap points are given on a screen of this size, whatever the real one measures.
constexpr float kReferenceWidth = 1080;
constexpr float kReferenceHeight = 1920;

Engine::Vector2 RootPositionOf(const Engine::GameObject* object) {
    if (!object) {
        return {};
    }
    if (auto* rect = Engine::RectTransform::Find(*object)) {
        return rect->RootPosition();
    }
    return {};
}

float SqrDistance(Engine::Vector2 a, Engine::Vector2 b) {
    return Engine::SqrLength(a - b);
}

// Scales a pixel to the reference size and turns y over, so that it counts from the opposite edge.
// On a 540 by 960 screen the pixel (270, 240) becomes (540, 1440): 270 * 1080 / 540 and (960 -
// 240) * 1920 / 960. A screen without a size gives no point, which also avoids dividing by zero.
std::optional<Engine::Vector2> ToReference(const Engine::World& world, Engine::Vector2 pixel) {
    const Engine::Vector2 screen = Engine::Screen::Size(world);
    if (screen.x <= 0 || screen.y <= 0) {
        return std::nullopt;
    }
    return Engine::Vector2{pixel.x * kReferenceWidth / screen.x,
                           (screen.y - pixel.y) * kReferenceHeight / screen.y};
}

// Where a stage object is on the screen, through the camera in front that sees it.
std::optional<Engine::Vector2> StageReferencePoint(const Engine::GameObject& object) {
    auto* rect = Engine::RectTransform::Find(object);
    if (!rect) {
        return std::nullopt;
    }
    const Engine::Vector2 position = rect->RootPosition();
    auto cameras = Engine::Camera::All(object.GetWorld());
    // Walked from the back of the list, so of several cameras that see the layer the last one is
    // used.
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        if ((*it)->IsActiveAndEnabled() && (*it)->Sees(object.Layer())) {
            return ToReference(object.GetWorld(), (*it)->WorldToScreen().Apply(position));
        }
    }
    return std::nullopt;
}

// Where a UI element is on the screen: its centre in its root canvas's units.
std::optional<Engine::Vector2> UIReferencePoint(const Engine::GameObject& object) {
    auto* rect = Engine::RectTransform::Find(object);
    Engine::Canvas* canvas = nullptr;
    // The walk does not stop at the first canvas: each one found higher up replaces the one
    // before, which leaves the outermost.
    for (auto* o = &object; o; o = o->Parent()) {
        if (auto* c = o->GetComponent<Engine::Canvas>()) {
            canvas = c;
        }
    }
    if (!rect || !canvas || !object.ActiveInHierarchy()) {
        return std::nullopt;
    }
    auto* canvasRect = Engine::RectTransform::Find(canvas->GetGameObject());
    if (!canvasRect) {
        return std::nullopt;
    }
    // The centre passes through four spaces: the element's own, the root's, the canvas's (hence
    // the inverse) and the screen's pixels, which ToReference then scales.
    const Engine::Vector2 inRoot = rect->LocalToRoot().Apply(rect->LocalRect().Center());
    const Engine::Vector2 inCanvas = canvasRect->LocalToRoot().Inverse(inRoot);
    return ToReference(object.GetWorld(), canvas->CanvasToScreen().Apply(inCanvas));
}

// Accepts null because most screens and titles are optional in the template.
void SetActive(Engine::GameObject* object, bool active) {
    if (object) {
        object->SetActive(active);
    }
}

}  // namespace

// --- the click area -----------------------------------------------------------------------

void GuitarClickArea::SetLines(Engine::GameObject* topLine, Engine::GameObject* downLine) {
    _topLine = topLine ? topLine->GetHandle() : Engine::Handle<Engine::GameObject>{};
    _downLine = downLine ? downLine->GetHandle() : Engine::Handle<Engine::GameObject>{};
}

Engine::Vector2 GuitarClickArea::Position() const {
    return RootPositionOf(&GetGameObject());
}

Engine::Vector2 GuitarClickArea::LosingPoint() const {
    return RootPositionOf(_downLine.Get());
}

// Turns each half of the area into a circle that spans the way from the centre to its line. With
// the centre at y 0 and the top line at y 100, the circle sits at y 50 with radius 50, so it
// covers 0 to 100 in that column and touches the lower circle at the centre. The results are kept,
// so lines moved afterwards have no effect until this runs again.
void GuitarClickArea::Initialize() {
    const Engine::Vector2 centre = Position();
    const Engine::Vector2 top = RootPositionOf(_topLine.Get());
    const Engine::Vector2 down = RootPositionOf(_downLine.Get());
    _topCentre = (top + centre) * 0.5f;
    _downCentre = (down + centre) * 0.5f;
    _topHalfHeight = Engine::Length(_topCentre - centre);
    _downHalfHeight = Engine::Length(_downCentre - centre);
}

// The edge belongs to this half but not to the lower one, so a note exactly at the centre counts
// as early and is left for Update to score.
bool GuitarClickArea::CheckPointTopSegment(Engine::Vector2 point) const {
    return SqrDistance(point, _topCentre) <= _topHalfHeight * _topHalfHeight;
}

bool GuitarClickArea::CheckPointDownSegment(Engine::Vector2 point) const {
    return SqrDistance(point, _downCentre) < _downHalfHeight * _downHalfHeight;
}

void GuitarClickArea::Enable() {
    Play(kEnable);
}
void GuitarClickArea::Disable() {
    Play(kDisable);
}

// An area without an animator, or an animator without the state, is left as it is: the animation
// is decoration and the game runs without it.
void GuitarClickArea::Play(const char* state) {
    if (auto* animator = GetGameObject().GetComponent<Engine::Animator>()) {
        if (animator->HasState(0, state)) {
            animator->Play(state, 0, 0.0f);
        }
    }
}

// --- a note's body --------------------------------------------------------------------------

void NoteBody::SetImages(std::shared_ptr<Engine::Sprite> positive,
                         std::shared_ptr<Engine::Sprite> negative) {
    _positive = std::move(positive);
    _negative = std::move(negative);
}

void NoteBody::SetFire(Engine::GameObject* fire) {
    _fire = fire ? fire->GetHandle() : Engine::Handle<Engine::GameObject>{};
}

// Places the body's own object in its lane. Hits are judged by Note::Position, which reads the
// note's object instead.
void NoteBody::Initialize(Engine::Vector2 position, std::function<void()> clickAction) {
    Engine::RectTransform::Of(GetGameObject()).SetRootPosition(position);
    _clickAction = std::move(clickAction);
}

// Gives the body its final look. Switching the collider off makes Tappable false, so a settled
// note takes no further taps; a missing image just keeps the present sprite.
void NoteBody::Settle(const std::shared_ptr<Engine::Sprite>& image) {
    if (auto* renderer = GetGameObject().GetComponent<Engine::SpriteRenderer>();
        renderer && image) {
        renderer->SetSprite(image);
    }
    if (auto* area = GetGameObject().GetComponent<Engine::Collider2D>()) {
        area->SetEnabled(false);
    }
    SetActive(_fire.Get(), false);
}

void NoteBody::SetPositive() {
    Settle(_positive);
}
void NoteBody::SetNegative() {
    Settle(_negative);
}

// A body without a collider counts as tappable for as long as it is active.
bool NoteBody::Tappable() const {
    auto* area = GetGameObject().GetComponent<Engine::Collider2D>();
    return GetGameObject().ActiveInHierarchy() && (!area || area->Enabled());
}

Engine::Vector2 NoteBody::Position() const {
    return RootPositionOf(&GetGameObject());
}

void NoteBody::OnPointerDown(Engine::PointerEventData& eventData) {
    // The event is used up even when the body is no longer tappable and the tap does nothing.
    eventData.Use();
    if (_clickAction && Tappable()) {
        _clickAction();
    }
}

// --- a note -------------------------------------------------------------------------------

void Note::SetBody(NoteBody* body) {
    _body = body ? Engine::Object::HandleTo(*body) : Engine::Handle<NoteBody>{};
}

// Keeps only a pointer to the checker, so the click area must outlive the note. The body stays
// hidden until Activate, which also keeps it from being tapped, since Tappable asks for an active
// object.
void Note::Initialize(Engine::Vector2 bodyPosition, const INotePositionChecker& positionChecker,
                      std::function<void()> clickAction) {
    _positionChecker = &positionChecker;
    _clickAction = std::move(clickAction);
    if (auto* body = _body.Get()) {
        body->Initialize(bodyPosition, [this] { OnClicked(); });
        body->GetGameObject().SetActive(false);
    }
}

// Called when the note's time comes; until then Update passes the note by.
void Note::Activate() {
    if (auto* body = _body.Get()) {
        body->GetGameObject().SetActive(true);
    }
    _canMove = true;
}

void Note::SetPositiveState() {
    _isClicked = true;
    if (auto* body = _body.Get()) {
        body->SetPositive();
    }
}

// Does nothing the second time. It leaves _canMove alone, so a lost note goes on falling until the
// run ends and its notes are destroyed.
void Note::SetNegativeState() {
    if (_lost) {
        return;
    }
    _lost = true;
    if (auto* body = _body.Get()) {
        body->SetNegative();
    }
}

void Note::PlayBubbleAnimation() {
    // Update skips a note that cannot move, so one that has been scored is never judged or scored
    // again.
    _canMove = false;
    if (auto* animator = GetGameObject().GetComponent<Engine::Animator>()) {
        if (animator->HasState(0, kBubble)) {
            animator->Play(kBubble, 0, 0.0f);
        }
    }
}

void Note::UpdatePosition(Engine::Vector2 offset) {
    auto& rect = Engine::RectTransform::Of(GetGameObject());
    rect.SetAnchoredPosition(rect.AnchoredPosition() + offset);
}

Engine::Vector2 Note::Position() const {
    return RootPositionOf(&GetGameObject());
}

// A tap counts once, and only on a note that is not lost. Outside both halves it changes nothing,
// so the player may tap the same note again later.
void Note::OnClicked() {
    if (!_positionChecker || _isClicked || _lost) {
        return;
    }
    const Engine::Vector2 position = Position();
    if (_positionChecker->CheckPointTopSegment(position)) {
        // Early: the point counts when the note passes the centre.
        SetPositiveState();
    } else if (_positionChecker->CheckPointDownSegment(position)) {
        // Late: the note has already passed the centre, so the point is given here through the
        // click action. Stopping the note in the same step keeps Update from giving it a second
        // time.
        SetPositiveState();
        PlayBubbleAnimation();
        if (_clickAction) {
            _clickAction();
        }
    }
}

// --- the spawner --------------------------------------------------------------------------

void NoteSpawner::SetContainer(Engine::GameObject* container) {
    _container = container ? container->GetHandle() : Engine::Handle<Engine::GameObject>{};
}

void NoteSpawner::SetSpawnPoints(const std::vector<Engine::GameObject*>& points) {
    _spawnPoints.clear();
    for (auto* point : points) {
        if (point) {
            _spawnPoints.push_back(point->GetHandle());
        }
    }
}

Engine::Vector2 NoteSpawner::Position() const {
    return RootPositionOf(&GetGameObject());
}

// The list is shared with the minigame, so notes added here are seen by its Update. The checker is
// held by pointer and must outlive the spawner's notes.
void NoteSpawner::Initialize(std::vector<float> timePoints, std::shared_ptr<NoteList> notes,
                             const INotePositionChecker& positionChecker,
                             std::function<void()> clickAction) {
    _timePoints = std::move(timePoints);
    _notes = std::move(notes);
    _positionChecker = &positionChecker;
    _clickAction = std::move(clickAction);
}

// Creates the notes of the run all at once, each hidden and waiting for its own time point,
// counted from this call. RunRoutine makes the call one falling time before the music, so a note
// reaches the centre at its time point in the song. With a start delay of 3 s, a falling time of 2
// s and a point at 1.5 s, the call comes at 1 s, the note starts to fall at 2.5 s and arrives at
// 4.5 s, which is 1.5 s into the music.
void NoteSpawner::StartSpawn() {
    if (!_note || !_notes || !_positionChecker) {
        Engine::Log::Error("The note spawner \"" + GetGameObject().Name() +
                           "\" has no note template or was not initialised");
        return;
    }
    // Without a container the notes become children of the spawner itself.
    Engine::GameObject* container = _container ? _container.Get() : &GetGameObject();
    const Engine::Vector2 origin = Position();
    for (float point : _timePoints) {
        Engine::Vector2 lane = origin;
        if (!_spawnPoints.empty()) {
            // The distribution includes both bounds, hence the - 1; the check for an empty list
            // keeps that from wrapping round. With no spawn points, the lane is the spawner's own
            // position.
            std::uniform_int_distribution<std::size_t> pick(0, _spawnPoints.size() - 1);
            lane = RootPositionOf(_spawnPoints[pick(_random)].Get());
        }
        Engine::GameObject& object = Engine::Instantiate(*_note, *container);
        // Every note starts at the spawner whatever its lane, so all of them have the same way to
        // fall and one speed suits them all.
        Engine::RectTransform::Of(object).SetRootPosition(origin);
        Note* note = object.GetComponent<Note>();
        if (!note) {
            Engine::Log::Error("The note template has no Note component");
            // A template without a Note would fail for every time point, so the useless copy is
            // removed and spawning stops here.
            object.Destroy();
            return;
        }
        note->Initialize(lane, *_positionChecker, _clickAction);
        // Notes enter the list in the order of the time points, and NextNoteTapPoint relies on
        // that order to find the next one to tap.
        _notes->push_back(Engine::Object::HandleTo(*note));
        auto handle = Engine::Object::HandleTo(*note);
        // The delayed call holds a handle, not a pointer, because the note can be destroyed before
        // its time comes.
        note->StartRoutine(Engine::CallAfter(point, [handle] {
            if (auto* n = handle.Get()) {
                n->Activate();
            }
        }));
    }
}

// --- the minigame -------------------------------------------------------------------------

void GuitarMinigame::SetParts(const Parts& parts) {
    _parts = parts;
    // Dropped before new ones are added, so that setting the parts again replaces the button
    // subscriptions instead of piling them up.
    _buttons.clear();
    _startButton = parts.startButton ? Engine::Object::HandleTo(*parts.startButton)
                                     : Engine::Handle<Engine::Button>{};
    _restartButton = parts.restartButton ? Engine::Object::HandleTo(*parts.restartButton)
                                         : Engine::Handle<Engine::Button>{};
    _endButton = parts.endButton ? Engine::Object::HandleTo(*parts.endButton)
                                 : Engine::Handle<Engine::Button>{};
    if (parts.startButton) {
        _buttons.push_back(parts.startButton->OnClick().Subscribe([this] { StartGame(); }));
    }
    if (parts.restartButton) {
        _buttons.push_back(parts.restartButton->OnClick().Subscribe([this] { Restart(); }));
    }
    if (parts.endButton) {
        _buttons.push_back(parts.endButton->OnClick().Subscribe([this] { End(); }));
    }
}

void GuitarMinigame::Awake() {
    // Nothing shows until the node activates the minigame.
    SetActive(_parts.infoScreen, false);
    SetActive(_parts.playScreen, false);
    SetActive(_parts.endScreen, false);
    SetActive(_parts.board, false);
    // The screens are drawn by the stage's camera, under the game's windows.
    if (auto* scene = GetGameObject().GetScene()) {
        // The first root object with a camera in its tree supplies it and ends the search. A
        // canvas that already has a camera keeps it, and one not in camera mode is left alone.
        for (auto* root : scene->RootObjects()) {
            if (auto* camera = root->GetComponentInChildren<Engine::Camera>()) {
                for (auto* canvas : GetGameObject().GetComponentsInChildren<Engine::Canvas>(true)) {
                    if (canvas->Mode() == Engine::RenderMode::Camera && !canvas->GetCamera()) {
                        canvas->SetCamera(camera);
                    }
                }
                break;
            }
        }
    }
}

// Null until the view services have been set; callers then go on without sound.
Audio::IAudioController* GuitarMinigame::AudioController() const {
    return _viewServices ? &_viewServices->AudioController() : nullptr;
}

// Runs each time a model is bound. The view services must be set before that: without them the
// music counts as missing, and the run is timed by its notes.
void GuitarMinigame::OnIniting(const std::shared_ptr<GuitarMinigameModel>& model) {
    _musicLength.reset();
    _musicMissing = false;
    if (auto* audio = AudioController()) {
        // Loading may finish after this component is gone, so the callback checks the handle
        // before it touches any member.
        Engine::Handle<Engine::Component> self = GetHandle();
        auto* music =
            audio->Load(model->Music(), false, [this, self](Audio::AudioSpeaker& speaker) {
                if (self) {
                    _musicLength = speaker.AudioClipLength();
                }
            });
        // The callback may already have run inside Load, so a null result means missing music only
        // if no length has arrived either. Without this flag RunRoutine would wait forever.
        if (!music && !_musicLength) {
            _musicMissing = true;
        }
        // Loaded ahead so that it can start together with the music; its length is not needed.
        audio->Load(model->Sound(), false, [](Audio::AudioSpeaker&) {});
    } else {
        _musicMissing = true;
    }
    if (_parts.clickArea) {
        _parts.clickArea->Initialize();
    }
    if (_parts.spawner && _parts.clickArea) {
        const Engine::Vector2 from = _parts.spawner->Position();
        const Engine::Vector2 to = _parts.clickArea->Position();
        const float fallingTime = model->NoteFallingTime();
        // The speed that covers the way from spawner to centre in exactly the falling time: 1200
        // units in 2 s give 600 units per second. A falling time of zero or less gives speed 0
        // instead of a division by zero.
        const float speed = fallingTime > 0 ? Engine::Length(to - from) / fallingTime : 0;
        // Straight down the stage: a spawner's local up axis is the stage's.
        _noteMovement = Engine::Vector2{0, -1} * speed;
        // PositiveNote is the click action, which a note calls only for a tap after the centre.
        _parts.spawner->Initialize(model->TimePoints(), _notes, *_parts.clickArea,
                                   [this] { PositiveNote(); });
        // Seeded from the clock, so the choice of lanes differs from one binding to the next.
        _parts.spawner->SetSeed(static_cast<std::uint32_t>(
            std::chrono::steady_clock::now().time_since_epoch().count()));
    }
}

void GuitarMinigame::Activate() {
    SetActive(_parts.board, true);
    SetActive(_parts.endScreen, false);
    SetActive(_parts.playScreen, false);
    SetActive(_parts.infoScreen, true);
    _tapOffer = Play::Hooks::Get().OfferTap(*this);
}

void GuitarMinigame::StartGame() {
    // A second press during a run is ignored; two runs at once would share one note list and one
    // model.
    if (_running || !_model) {
        return;
    }
    _tapOffer = {};
    SetActive(_parts.infoScreen, false);
    SetActive(_parts.playScreen, true);
    StartRun();
}

void GuitarMinigame::Restart() {
    if (_running || !_model) {
        return;
    }
    _tapOffer = {};
    SetActive(_parts.endScreen, false);
    SetActive(_parts.playScreen, true);
    _model->Restart();
    StartRun();
}

void GuitarMinigame::End() {
    if (_running || !_model) {
        return;
    }
    _tapOffer = {};
    SetActive(_parts.endScreen, false);
    SetActive(_parts.board, false);
    // The node's choice links match from now on.
    _model->End();
}

void GuitarMinigame::StartRun() {
    _running = true;
    _settled = 0;
    // Raised before the routine starts, because RunRoutine copies the number when it begins.
    ++_run;
    _routines.push_back(StartRoutine(RunRoutine()));
    _rhythmOffer = Play::Hooks::Get().OfferRhythm(*this);
}

// The parameters are taken by value so that the coroutine keeps its own copies while it waits. A
// delay of zero or less still waits for the next frame, so the action never runs inside the
// caller.
Engine::Routine GuitarMinigame::CallAfter(double seconds, std::function<void()> action) {
    if (seconds > 0) {
        co_await Engine::WaitSeconds{seconds};
    } else {
        co_await Engine::NextFrame{};
    }
    action();
}

Engine::Routine GuitarMinigame::RunRoutine() {
    // Each delayed call below compares this copy with _run and does nothing when another run has
    // begun or this one has ended.
    const std::uint64_t run = _run;
    // The run is timed by the song's length, which is known once it has loaded.
    while (!_musicLength && !_musicMissing) {
        co_await Engine::NextFrame{};
    }
    const auto& points = _model->TimePoints();
    // The largest point is searched for, not read from the end, so the points need not be sorted
    // here.
    const float lastPoint = points.empty() ? 0.0f : *std::max_element(points.begin(), points.end());
    if (_musicLength && *_musicLength > 0) {
        _runLength = *_musicLength;
    } else {
        Engine::Log::Warning("The guitar minigame's music \"" + _model->Music().Value() +
                             "\" did not load: the run lasts until its last note");
        // Without a song length the run goes on for a short while after the last note is due.
        _runLength = lastPoint + kSilentTail;
    }
    if (lastPoint > _runLength) {
        Engine::Log::Warning("The guitar minigame \"" + _model->Data().Id +
                             "\" has notes after the end of its music");
    }
    // A wait for the music is not the player's: the run is timed from now.
    const double now = GetWorld().GetTime().time;
    const float startDelay = _model->StartDelay();
    // The moment the music starts, from which the progress bar is measured.
    _startTimestamp = now + startDelay;
    if (_parts.clickArea) {
        _parts.clickArea->Enable();
    }
    // All delays count from now. With a start delay of 3 s, a falling time of 2 s, a 60 s song and
    // an end delay of 1 s, spawning comes at 1 s, the music at 3 s, the click area closes at 63 s
    // and the run ends at 64 s.
    _routines.push_back(StartRoutine(CallAfter(startDelay - _model->NoteFallingTime(), [this, run] {
        if (run == _run && _parts.spawner) {
            _parts.spawner->StartSpawn();
        }
    })));
    _routines.push_back(StartRoutine(CallAfter(startDelay, [this, run] {
        if (run != _run) {
            return;
        }
        if (auto* audio = AudioController()) {
            // Both tracks start in the same call, so that the guitar stays in step with the music.
            // Its speaker is kept because misses mute that track alone.
            audio->Play(_model->Music(), false, 0, 0);
            _guitar = audio->Play(_model->Sound(), false, 0, 0);
        }
    })));
    _routines.push_back(StartRoutine(CallAfter(startDelay + _runLength, [this, run] {
        if (run == _run && _parts.clickArea) {
            _parts.clickArea->Disable();
        }
    })));
    _routines.push_back(
        StartRoutine(CallAfter(startDelay + _runLength + _model->EndDelay(), [this, run] {
            if (run == _run) {
                EndRun();
            }
        })));
}

void GuitarMinigame::Update() {
    if (!_running || !_model) {
        return;
    }
    const float dt = static_cast<float>(GetWorld().GetTime().deltaTime);
    const Engine::Vector2 offset = _noteMovement * dt;
    const Engine::Vector2 spawner = _parts.spawner ? _parts.spawner->Position() : Engine::Vector2{};
    // A note's progress is read from its distance to the spawner, which grows as it falls; squares
    // compare the same way without a root. With the centre 1000 away and the losing point 1200, a
    // note at 1100 has 1,210,000, above 1,000,000 but below 1,440,000: past the centre, yet not
    // lost.
    const float losing =
        _parts.clickArea ? SqrDistance(_parts.clickArea->LosingPoint(), spawner) : 0.0f;
    const float centre =
        _parts.clickArea ? SqrDistance(_parts.clickArea->Position(), spawner) : 0.0f;
    // A copy: a hit may change what the list holds.
    const NoteList notes = *_notes;
    for (const auto& handle : notes) {
        Note* note = handle.Get();
        if (!note || !note->CheckCanMove()) {
            continue;
        }
        note->UpdatePosition(offset);
        const float distance = SqrDistance(note->Position(), spawner);
        if (distance > losing) {
            // A lost note keeps falling and comes here every frame, so the check makes it count
            // once.
            if (!note->IsLost()) {
                note->SetNegativeState();
                ++_settled;
            }
            continue;
        }
        if (distance > centre) {
            // A note tapped early scores now, as it crosses the centre. One not tapped silences
            // the guitar but can still be hit until the losing point. MissedNote is called every
            // frame until then, which is harmless because SetGuitarHeard acts only on a change.
            if (note->CheckClicked()) {
                note->PlayBubbleAnimation();
                PositiveNote();
            } else {
                MissedNote();
            }
        }
    }
    if (_parts.progressBar && _runLength > 0) {
        const double now = GetWorld().GetTime().time;
        // Before the music starts the fraction is negative and is clamped to 0. With a start at 13
        // s and a length of 60 s, the time 43 s gives 0.5.
        _parts.progressBar->Freeze(
            _parts.progressState, 0,
            Engine::Clamp01(static_cast<float>((now - _startTimestamp) / _runLength)));
    }
}

// Reached from Update for an early tap and from the note's click action for a late one, once per
// note. A hit brings the guitar back after a miss.
void GuitarMinigame::PositiveNote() {
    _model->AddPoint();
    ++_settled;
    SetGuitarHeard(true);
}

void GuitarMinigame::MissedNote() {
    SetGuitarHeard(false);
}

// Only the guitar's own track falls silent: the player's sound setting, and every
// other sound, stay as they are.
void GuitarMinigame::SetGuitarHeard(bool heard) {
    auto* audio = AudioController();
    if (!audio || !_model) {
        return;
    }
    // The speaker may have been given to another clip since the track started.
    Audio::AudioSpeaker* speaker = _guitar;
    // IsMuted() == heard means the speaker is in the opposite state to the one wanted, so repeated
    // calls change nothing.
    if (speaker && speaker->AudioId().Equals(_model->Sound()) && speaker->IsMuted() == heard) {
        speaker->MuteSpeakerDirectly(!heard);
    }
}

void GuitarMinigame::DestroyNotes() {
    for (auto& handle : *_notes) {
        if (auto* note = handle.Get()) {
            note->GetGameObject().Destroy();
        }
    }
    _notes->clear();
}

void GuitarMinigame::EndRun() {
    // With this cleared, Update stops and the restart and end buttons, which are ignored during a
    // run, work again.
    _running = false;
    _rhythmOffer = {};
    ++_run;
    DestroyNotes();
    const int hits = _model->Points();
    const int notes = static_cast<int>(_model->TimePoints().size());
    const int result = _model->GetRezult();
    if (auto* audio = AudioController()) {
        // Must come before the track is stopped and the pointer dropped: afterwards the speaker
        // could not be reached, and one muted by a last miss would stay so.
        SetGuitarHeard(true);
        audio->Stop(_model->Music(), 0);
        audio->Stop(_model->Sound(), 0);
        _guitar = nullptr;
        const auto& applause = _model->GetApplauseTrack();
        if (!applause.Value().empty()) {
            audio->Play(applause, false, 0, 0);
        }
    }
    ShowEndScreen();
    SetActive(_parts.playScreen, false);
    Play::Hooks::Get().Minigame(hits, notes, result);
}

void GuitarMinigame::ShowEndScreen() {
    const int result = _model->GetRezult();
    // The result is an index into the titles: with three titles and a result of 1, only the second
    // is shown. A result outside the list shows none.
    for (std::size_t i = 0; i < _parts.resultTitles.size(); ++i) {
        SetActive(_parts.resultTitles[i], static_cast<int>(i) == result);
    }
    if (_parts.hitsLabel) {
        _parts.hitsLabel->SetText(std::to_string(_model->Points()) + " / " +
                                  std::to_string(_model->TimePoints().size()));
    }
    SetActive(_parts.endScreen, true);
    _tapOffer = Play::Hooks::Get().OfferTap(*this);
}

void GuitarMinigame::OnDestroy() {
    // The button callbacks capture this component, so subscriptions and offers are let go before
    // it is gone.
    _tapOffer = {};
    _rhythmOffer = {};
    _buttons.clear();
    _running = false;
    _guitar = nullptr;
}

// Gives the start button on the info screen and the end button, not restart, on the end screen.
// During a run neither screen is up and there is no point.
std::optional<Engine::Vector2> GuitarMinigame::TapPoint() {
    if (_parts.infoScreen && _parts.infoScreen->ActiveInHierarchy() && _startButton) {
        return UIReferencePoint(_startButton->GetGameObject());
    }
    if (_parts.endScreen && _parts.endScreen->ActiveInHierarchy() && _endButton) {
        return UIReferencePoint(_endButton->GetGameObject());
    }
    return std::nullopt;
}

int GuitarMinigame::NotesInRun() {
    return _model ? static_cast<int>(_model->TimePoints().size()) : 0;
}

std::optional<Engine::Vector2> GuitarMinigame::NextNoteTapPoint() {
    if (!_running || !_parts.clickArea) {
        return std::nullopt;
    }
    const GuitarClickArea& area = *_parts.clickArea;
    // Only the first note neither tapped nor lost is considered; if it is not ready, no later note
    // is offered in its place.
    for (const auto& handle : *_notes) {
        Note* note = handle.Get();
        if (!note || note->CheckClicked() || note->IsLost()) {
            continue;
        }
        if (!note->CheckCanMove()) {
            return std::nullopt;  // the first unsettled note has not started to fall
        }
        NoteBody* body = note->Body();
        if (!body || !body->Tappable()) {
            return std::nullopt;
        }
        // The tap lands a frame later: ask for it while the note is in the
        // middle of the click area, well inside either half.
        const Engine::Vector2 position = note->Position();
        const float fromCentre = Engine::Length(position - area.Position());
        const bool above = area.CheckPointTopSegment(position);
        const float half = above ? area.TopHalfHeight() : area.DownHalfHeight();
        if ((above || area.CheckPointDownSegment(position)) && fromCentre <= half * 0.5f) {
            // The point is the body's, which sits in the lane, while the timing above follows the
            // note's own position.
            return StageReferencePoint(body->GetGameObject());
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// --- template kinds -----------------------------------------------------------------------

void RegisterGuitarKinds(Engine::ComponentRegistry& registry) {
    registry.Register<GuitarClickArea>(
        "GuitarClickArea", [](GuitarClickArea& area, const Engine::TemplateSettings& s) {
            auto* top = s.Object("topLine");
            auto* down = s.Object("downLine");
            if (!top || !down) {
                // Names the missing line; when both are missing, the top one is reported.
                s.Fail(top ? "downLine" : "topLine", "names no line of the click area");
            }
            area.SetLines(top, down);
        });
    registry.Register<NoteBody>("NoteBody", [](NoteBody& body, const Engine::TemplateSettings& s) {
        body.SetImages(s.GetSprite("positive"), s.GetSprite("negative"));
        body.SetFire(s.Object("fire"));
    });
    registry.Register<Note>("Note", [](Note& note, const Engine::TemplateSettings& s) {
        auto* body = s.Component<NoteBody>("body");
        if (!body) {
            s.Fail("body", "names no body of the note");
        }
        note.SetBody(body);
    });
    registry.Register<NoteSpawner>("NoteSpawner",
                                   [](NoteSpawner& spawner, const Engine::TemplateSettings& s) {
                                       auto note = s.GetTemplate("note");
                                       if (!note) {
                                           s.Fail("note", "names no note template");
                                       }
                                       spawner.SetNoteTemplate(std::move(note));
                                       spawner.SetContainer(s.Object("container"));
                                       std::vector<Engine::GameObject*> points;
                                       // An empty list is accepted, and the notes then appear at
                                       // the spawner, but an entry that names no lane is an error.
                                       for (const auto& entry : s.List("spawnPoints")) {
                                           points.push_back(entry.Object("point"));
                                           if (!points.back()) {
                                               entry.Fail("point", "names no lane");
                                           }
                                       }
                                       spawner.SetSpawnPoints(points);
                                   });
    registry.Register<GuitarMinigame>(
        "GuitarMinigame", [](GuitarMinigame& game, const Engine::TemplateSettings& s) {
            GuitarMinigame::Parts parts;
            parts.startButton = s.Component<Engine::Button>("startButton");
            parts.restartButton = s.Component<Engine::Button>("restartButton");
            parts.endButton = s.Component<Engine::Button>("endButton");
            parts.infoScreen = s.Object("infoScreen");
            parts.playScreen = s.Object("playScreen");
            parts.endScreen = s.Object("endScreen");
            parts.board = s.Object("board");
            parts.clickArea = s.Component<GuitarClickArea>("clickArea");
            parts.spawner = s.Component<NoteSpawner>("spawner");
            parts.progressBar = s.Component<Engine::Animator>("progressBar");
            parts.progressState = s.String("progressState", "Progress");
            parts.hitsLabel = s.Component<Engine::Text>("hitsLabel");
            for (const auto& entry : s.List("resultTitles")) {
                parts.resultTitles.push_back(entry.Object("title"));
            }
            // Only these four are required. The other screens, labels and buttons may be left out,
            // and the code that uses them checks for null.
            if (!parts.clickArea || !parts.spawner || !parts.endButton || !parts.startButton) {
                s.Fail(!parts.clickArea   ? "clickArea"
                       : !parts.spawner   ? "spawner"
                       : !parts.endButton ? "endButton"
                                          : "startButton",
                       "is needed to play the minigame");
            }
            game.SetParts(parts);
        });
}

}  // namespace Stories::Minigames::Guitar

#pragma once

#include <cstddef>
#include <memory>

#include "framework/common/Observable.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"
#include "localization/game/SubstitutionLocale.h"
#include "platform/core/Log.h"
#include "scheme/NodePayloads.h"
#include "ui/framework/WindowModels.h"
#include "ui/viewmodels/DialogViewModel.h"

namespace Stories::UI::ViewModels {

// The view model of a line of narration, which is also the id its window is addressed by.
// Made by game code for one showing: it walks the node's texts in turn and may be passed once
// the panel has gone. What the window shows comes with the screen itself.
class NarrationModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                       public virtual Gameplay::Data::IPassable {
public:
    NarrationModel() = default;
    // The first text is shown at once. A narration without texts has nothing to
    // show: it is passed at once, with an error naming the fault.
    explicit NarrationModel(const Logic::Settings::NarrationData& data)
        : _data(&data), _direction(data.Direction()) {
        if (data.Narrations().empty()) {
            Engine::Log::Error("A narration without texts has nothing to show and is passed");
            _done = true;
            return;
        }
        GetNextNarration();
    }

    // The text shown now; none once the texts are used up.
    Vesk::Common::ObservableProperty<PhrasePtr>& Narration() { return _narration; }
    Logic::Settings::Direction Direction() const { return _direction; }
    // Seconds after a text is typed before a tap shows the next one.
    float InputAvailabilityDelay() const {
        return Environment ? Environment->Config().NarrationClickDelay : 0.0f;
    }
    float TextChangeTime() const {
        return Environment ? Environment->Config().TextChangeTime : 0.0f;
    }

    void GetNextNarration() {
        if (!_data || _next >= _data->Narrations().size()) {
            _narration.SetValue(nullptr);
            return;
        }
        ++_next;
        _narration.SetValue(Text(_next - 1));
    }
    // The panel's exit has played.
    void Accept() { _done = true; }
    void Passthrough() { _done = true; }
    bool CanBePassed() const override { return _done; }

protected:
    // The first text was taken before the model knew the player: now it does, the
    // text is shown with the player's name put in.
    void OnIniting() override {
        if (_data && _next > 0 && _narration.Value()) {
            _narration.SetValue(Text(_next - 1));
        }
    }

private:
    // The narration's text `index` as shown: translated, with the player's name for
    // every {name} once the model is bound to the game's services.
    PhrasePtr Text(std::size_t index) const {
        auto text = std::make_shared<PhraseData>();
        const auto& key = _data->Narrations()[index];
        if (key) {
            Localization::SubstitutionLocale phrase(key->Translation());
            if (Environment) {
                phrase.Replace(*Environment);
                text->Phrase = phrase.Translation();
            } else {
                text->Phrase = key->Translation();
            }
        }
        if (index < _data->VoiceActing().size()) {
            text->Audio = _data->VoiceActing()[index];
        }
        return text;
    }

    const Logic::Settings::NarrationData* _data = nullptr;
    Logic::Settings::Direction _direction = Logic::Settings::Direction::Up;
    std::size_t _next = 0;
    bool _done = false;
    Vesk::Common::ObservableProperty<PhrasePtr> _narration;
};

}  // namespace Stories::UI::ViewModels

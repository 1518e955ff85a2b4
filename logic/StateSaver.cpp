#include "logic/StateSaver.h"

#include "logic/GameState.h"
#include "logic/SaveFile.h"

namespace Stories::Logic {

StateSaver::StateSaver(IProvider<GameState>& provider, const Configuration::Config& config,
                       std::filesystem::path folder)
    : _provider(provider), _config(config), _folder(std::move(folder)) {}

std::filesystem::path StateSaver::File() const {
    return StateFilePath(_config, _folder);
}

bool StateSaver::TrySave(bool force) {
    if (!force) {
        ++_commandCounter;
        if (_commandCounter < _config.MaxBatchCommands) {
            return false;
        }
    }
    Save();
    _commandCounter = 0;
    return true;
}

bool StateSaver::SavePending() {
    if (_commandCounter == 0) {
        return false;
    }
    return TrySave(true);
}

void StateSaver::Save() {
    WriteStateFile(_provider.Data().StaticState(), File());
}

}  // namespace Stories::Logic

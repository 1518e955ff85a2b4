#pragma once

#include <filesystem>

#include "framework/startup/ServicesTask.h"

namespace Stories::Startup {

// Start-up: the configuration. Asks the resource service for the built-in
// document "Config/config", reads it, appends "AppendConfig.json" of the
// persistent data folder when there is one, and puts the result into the
// container.
//
// The completion may come after DoStart has returned, where the task's routine
// catches nothing: a document that is missing or does not read fails the task
// with the place (start-up stops with it rather than waiting), and an append
// file that stops at a value it cannot convert is logged with its file, the
// place and the key, and start-up goes on with the keys applied before it.
class InitConfigTask final : public ServicesTask {
public:
    explicit InitConfigTask(std::filesystem::path persistentFolder)
        : ServicesTask("InitConfigTask"), _folder(std::move(persistentFolder)) {}

    int Weight() override { return 2; }

protected:
    void DoStart() override;

private:
    void OnLoaded(const std::string* text);

    std::filesystem::path _folder;
};

}  // namespace Stories::Startup

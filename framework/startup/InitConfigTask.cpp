#include "framework/startup/InitConfigTask.h"

#include "platform/ui/Resources.h"

namespace Stories::Startup {

void InitConfigTask::DoStart() {
    auto& services = Container();
    std::weak_ptr<IInitTask> weak = weak_from_this();
    services.Resources().Get<Engine::TextAsset>(
        Configuration::kConfigDocument, [weak](std::shared_ptr<Engine::TextAsset> asset) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            auto& task = static_cast<InitConfigTask&>(*self);
            task.OnLoaded(asset ? &asset->Text() : nullptr);
        });
}

void InitConfigTask::OnLoaded(const std::string* text) {
    try {
        if (text == nullptr) {
            throw Configuration::ConfigError("The bundled data has no configuration document \"" +
                                             std::string(Configuration::kConfigDocument) + "\"");
        }
        // LoadConfig logs an append file that stops at a bad value, with its file,
        // place and key, and keeps what was applied before it.
        Container().SetConfig(Configuration::LoadConfig(
            *text, std::string(Configuration::kConfigDocument) + ".json", _folder));
    } catch (...) {
        Fail(std::current_exception());
        return;
    }
    Done();
}

}  // namespace Stories::Startup

#pragma once

#include <memory>

namespace Stories::Device {

// What the phone tells about itself.
class IDeviceProvider {
public:
    virtual ~IDeviceProvider() = default;
    // The media stream's volume; -1 when the platform does not tell.
    virtual float GetStreamVolume() = 0;
};

// The desktop and headless runs: the volume is not available.
class UnavailableDeviceProvider final : public IDeviceProvider {
public:
    float GetStreamVolume() override { return -1.0f; }
};

// The provider of the platform the game runs on. No platform this game is built
// for tells the media volume (a phone's provider would ask its audio manager;
// the desktop has no media stream of its own), so every one answers -1.
struct DeviceProviderCreator {
    static std::shared_ptr<IDeviceProvider> Create() {
        return std::make_shared<UnavailableDeviceProvider>();
    }
};

}  // namespace Stories::Device

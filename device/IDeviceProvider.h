#pragma once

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

}  // namespace Stories::Device

#pragma once

// What tells the pause screen that the player has gone idle.

namespace Engine {
class World;
}

namespace Stories::Utilities {

class SleepChecker {
public:
    virtual ~SleepChecker() = default;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // The idle time starts again.
    virtual void Clear() = 0;
    // Called every frame.
    virtual void OnUpdate() = 0;
    // True once the player counts as idle.
    virtual bool CheckSuccess() = 0;
};

// Idle after `timeDelay` seconds of game time without input while active.
class SleepTimer final : public SleepChecker {
public:
    // The world gives each frame's length; it must outlive the timer.
    SleepTimer(float timeDelay, const Engine::World& world);

    void Activate() override { _isActive = true; }
    void Deactivate() override {
        _isActive = false;
        _timePassed = 0;
    }
    void Clear() override { _timePassed = 0; }
    void OnUpdate() override;
    bool CheckSuccess() override { return _timePassed > _timeDelay; }

    bool IsActive() const { return _isActive; }
    double TimePassed() const { return _timePassed; }

private:
    float _timeDelay;
    double _timePassed = 0;
    bool _isActive = false;
    const Engine::World* _world;
};

}  // namespace Stories::Utilities

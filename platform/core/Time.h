#pragma once

#include <chrono>
#include <cstdint>

namespace Engine {

// Game time as the frame driver sees it. All values are in seconds.
struct Time {
    double time = 0;               // game time at the start of this frame (scaled)
    double deltaTime = 0;          // game time since the previous frame (scaled)
    double unscaledTime = 0;       // time since start, ignoring the time scale
    double unscaledDeltaTime = 0;  // time since the previous frame, ignoring the time scale
    double timeScale = 1;
    std::uint64_t frameCount = 0;  // frames started so far, this one included
};

// Where the frame driver gets the length of each frame from.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the previous call (the first call measures from construction).
    virtual double NextFrameDelta() = 0;
};

// Every frame lasts exactly `step` seconds: deterministic headless runs and tests.
class FixedStepClock final : public Clock {
public:
    explicit FixedStepClock(double step = 1.0 / 60.0) : _step(step) {}
    double NextFrameDelta() override { return _step; }
    void SetStep(double step) { _step = step; }
    double Step() const { return _step; }

private:
    double _step;
};

// The wall clock, for the window. Long stalls (a breakpoint, a suspended laptop)
// count as at most `maxDelta` so that timed waits do not all fire at once.
class RealClock final : public Clock {
public:
    explicit RealClock(double maxDelta = 1.0 / 3.0)
        : _maxDelta(maxDelta), _last(std::chrono::steady_clock::now()) {}
    double NextFrameDelta() override {
        auto now = std::chrono::steady_clock::now();
        double delta = std::chrono::duration<double>(now - _last).count();
        _last = now;
        return delta > _maxDelta ? _maxDelta : delta;
    }

private:
    double _maxDelta;
    std::chrono::steady_clock::time_point _last;
};

}  // namespace Engine

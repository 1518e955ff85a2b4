#pragma once

#include "platform/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Engine {

// Anything that hosts routines: every component, and the scheduler's own
// host-less routines. Destroying or deactivating a host stops its routines.
class RoutineHost {
public:
    RoutineHost() = default;
    RoutineHost(const RoutineHost&) = delete;
    RoutineHost& operator=(const RoutineHost&) = delete;
    virtual ~RoutineHost();

    std::size_t HostedRoutineCount() const { return _hosted.size(); }

private:
    friend class RoutineScheduler;
    RoutineScheduler* _scheduler = nullptr;
    std::vector<std::shared_ptr<detail::RoutineState>> _hosted;
};

// Runs routines step by step. Waits for seconds sit in a timed queue ordered by
// due time, so a routine that waits costs nothing per frame until it is due.
class RoutineScheduler {
public:
    RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Starts `routine` on `host` and runs its first step before returning. An error
    // escaping the first step ends the routine and is raised to the caller; errors
    // in later steps end the routine and are logged.
    RoutineHandle Start(Routine routine, RoutineHost* host = nullptr);

    // Ends the routine without running further steps. A routine that is running
    // (it asked for its own stop) ends as soon as its current step returns.
    // Routines waiting for it resume. Does nothing for an ended routine.
    void Stop(const RoutineHandle& handle);
    void StopAll(RoutineHost& host);

    // Frame phases, driven by the world.
    void BeginFrame(double gameTime, std::uint64_t frame);
    void RunUpdatePhase();      // next-frame waits, due seconds waits, finished loads
    void RunEndOfFramePhase();  // end-of-frame waits

    double GameTime() const { return _time; }
    std::size_t RunningCount() const { return _running; }

private:
    struct Timed {
        double due;
        std::uint64_t sequence;
        std::uint64_t frame;  // the frame in which the wait began
        std::shared_ptr<detail::RoutineState> state;
        bool operator>(const Timed& other) const {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };

    void Resume(const std::shared_ptr<detail::RoutineState>& state, bool firstStep);
    void Finish(const std::shared_ptr<detail::RoutineState>& state);
    void DestroyFrames(detail::RoutineState& state);
    void DrainReady();
    void Attach(const std::shared_ptr<detail::RoutineState>& state, RoutineHost* host);
    void Detach(detail::RoutineState& state);

    double _time = 0;
    std::uint64_t _frame = 0;
    std::uint64_t _sequence = 0;
    std::size_t _running = 0;
    std::size_t _staleTimed = 0;
    int _depth = 0;
    std::vector<std::shared_ptr<detail::RoutineState>> _nextFrame;
    // Asked for the next frame before the current frame began: they resume in it.
    std::vector<std::shared_ptr<detail::RoutineState>> _nextFrameDue;
    std::vector<std::shared_ptr<detail::RoutineState>> _endOfFrame;
    std::vector<std::shared_ptr<detail::RoutineState>> _loads;
    std::vector<Timed> _timed;  // a min-heap on (due, sequence)
    std::deque<std::shared_ptr<detail::RoutineState>> _ready;
    RoutineHost _orphans;  // host of routines started without one
};

}  // namespace Engine

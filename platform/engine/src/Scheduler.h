#pragma once

#include "engine/Routine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Engine;
class Component;

// Runs the routines of one engine. Waiting routines sit in one list per kind of wait; a wait entered
// during a pass is looked at from the next pass on.
class Scheduler {
public:
    explicit Scheduler(Engine& engine) : engine_(engine) { lists_.owner = this; }
    ~Scheduler();

    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle h);
    void stopAll(Component& owner);
    bool running(RoutineHandle h) const;
    size_t count() const { return live_; }

    // Frame passes.
    void resumeFrame();        // next frame, game and real seconds, predicates, operations, routines
    void resumeFixedStep();
    void resumeEndOfFrame();

    void park(uint32_t slot, uint32_t generation, WaitKind kind, double seconds);
    void parkUntil(uint32_t slot, std::function<bool()> predicate);
    void parkOperation(uint32_t slot, std::shared_ptr<AsyncOperation> op);
    void parkRoutine(uint32_t slot, RoutineHandle routine);
    // A routine reached its end, or was stopped while running: settled once the pass that runs it is over.
    void noteEnded(RoutineHandle h) { ended_.push_back(h); }

private:
    // Hot part, read on every resume: sixteen bytes, four slots to a cache line.
    struct Slot {
        Routine::Handle handle{};
        uint32_t generation = 0;
        WaitKind wait = WaitKind::None;
        bool running = false;
        bool cancelled = false;
    };
    // Cold part: the owner, and what the timed and polled waits need.
    struct Extra {
        Component* owner = nullptr;
        uint32_t parkedFrame = 0;
        std::function<bool()> predicate;
        std::shared_ptr<AsyncOperation> operation;
        RoutineHandle joined;
    };
    struct Timed {
        double wake;
        RoutineHandle h;
    };

    Slot* resolve(RoutineHandle h);
    void resume(RoutineHandle h);
    void finish(uint32_t index);
    void resumeList(std::vector<detail::Parked>& list);
    void resumeTimed(std::vector<Timed>& heap, double now, WaitKind kind);

    Engine& engine_;
    std::vector<Slot> slots_;
    std::vector<Extra> extras_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    // Routines ended or stopped while running, finished by settle(): the per-frame pass then looks at
    // nothing of a routine after resuming it.
    std::vector<RoutineHandle> ended_;
    void settle();
    detail::FrameLists lists_;
    std::vector<detail::Parked>& nextFrame_ = lists_.nextFrame;
    std::vector<detail::Parked>& endOfFrame_ = lists_.endOfFrame;
    std::vector<detail::Parked>& fixed_ = lists_.fixed;
    std::vector<detail::Parked> scratch_;
    std::vector<RoutineHandle> polled_, polledScratch_;
    std::vector<Timed> timedScratch_;
    std::vector<Timed> seconds_, realSeconds_;
};

} // namespace engine

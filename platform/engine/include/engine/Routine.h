#pragma once

#include "engine/AsyncOperation.h"

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Scheduler;

// Identifies a started routine; stale once it has ended (stopRoutine on it does nothing).
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool isNull() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// What a routine can wait for.
struct WaitSeconds { double seconds; };       // game time, scaled by the time scale
struct WaitRealSeconds { double seconds; };   // unscaled time
struct WaitNextFrame {};
struct WaitEndOfFrame {};
struct WaitNextFixedStep {};
struct WaitUntil { std::function<bool()> predicate; };   // polled once a frame
struct WaitRoutine { RoutineHandle routine; };           // until that routine has ended

inline WaitSeconds seconds(double s) { return {s}; }
inline WaitRealSeconds realSeconds(double s) { return {s}; }
inline WaitNextFrame nextFrame() { return {}; }
inline WaitEndOfFrame endOfFrame() { return {}; }
inline WaitNextFixedStep nextFixedStep() { return {}; }
inline WaitUntil until(std::function<bool()> predicate) { return {std::move(predicate)}; }
inline WaitUntil waitWhile(std::function<bool()> predicate) {
    return {[p = std::move(predicate)] { return !p(); }};
}

namespace detail {
// Routine frames come from pooled blocks: frames made one after another sit side by side, which keeps the
// per-frame resume pass in cache. The blocks are never given back, so a frame's memory stays readable after
// the routine ended: the resume pass checks an entry against the generation in the frame itself.
void* allocateRoutineFrame(std::size_t size);
void freeRoutineFrame(void* p, std::size_t size) noexcept;

// A routine waiting in a per-frame list: its frame, and its generation when it parked.
struct Parked {
    void* frame;
    uint32_t generation;
};

// The scheduler's per-frame lists, reachable from a routine without a call into the scheduler.
struct FrameLists {
    std::vector<Parked> nextFrame, endOfFrame, fixed;
    Scheduler* owner = nullptr;
};
} // namespace detail

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, FixedStep, Until, Operation, Routine };

// A deferred routine: a C++20 coroutine returning Routine. It does nothing until started on a component
// (`component.startRoutine(f())`), then runs at once up to its first co_await; every wait resumes it on a
// later frame (an operation already done goes on at once). It ends with its object (destroyed or
// deactivated) or its component (destroyed); disabling the component does not stop it.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Awaiters; the light one for the plain waits keeps the per-frame resume cheap.
    struct Parker {
        WaitKind kind;
        double seconds = 0;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };
    template <std::vector<detail::Parked> detail::FrameLists::*List>
    struct FrameParker {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) {
            auto& p = h.promise();
            p.parked = true;
            (p.lists->*List).push_back(detail::Parked{h.address(), p.generation});
        }
        void await_resume() const noexcept {}
    };
    // The end of a routine tells its scheduler, so the per-frame pass need not ask every routine it resumes.
    struct FinalParker {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    struct PredicateParker {
        std::function<bool()> predicate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };
    struct OperationParker {
        std::shared_ptr<AsyncOperation> operation;
        bool await_ready() const noexcept { return !operation || operation->isDone(); }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };
    struct RoutineParker {
        RoutineHandle routine;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::FrameLists* lists = nullptr;
        uint32_t slot = 0;
        uint32_t generation = 0;   // 0 once ended (the frame's memory outlives the routine)
        // Suspended at a wait (or at its end): what tells a running routine from a waiting one, kept in
        // the frame that resuming touches anyway.
        bool parked = false;
        Scheduler* scheduler() const { return lists ? lists->owner : nullptr; }

        static void* operator new(std::size_t size) { return detail::allocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) noexcept { detail::freeRoutineFrame(p, size); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalParker final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        Parker await_transform(WaitSeconds w) noexcept { return {WaitKind::Seconds, w.seconds}; }
        Parker await_transform(WaitRealSeconds w) noexcept { return {WaitKind::RealSeconds, w.seconds}; }
        FrameParker<&detail::FrameLists::nextFrame> await_transform(WaitNextFrame) noexcept { return {}; }
        FrameParker<&detail::FrameLists::endOfFrame> await_transform(WaitEndOfFrame) noexcept { return {}; }
        FrameParker<&detail::FrameLists::fixed> await_transform(WaitNextFixedStep) noexcept { return {}; }
        PredicateParker await_transform(WaitUntil w) { return {std::move(w.predicate)}; }
        RoutineParker await_transform(WaitRoutine w) noexcept { return {w.routine}; }
        RoutineParker await_transform(RoutineHandle h) noexcept { return {h}; }
        template <class T>
            requires std::derived_from<T, AsyncOperation>
        OperationParker await_transform(std::shared_ptr<T> op) {
            return {std::shared_ptr<AsyncOperation>(std::move(op))};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return bool(h_); }

private:
    friend class Scheduler;
    explicit Routine(Handle h) : h_(h) {}
    Handle release() { auto h = h_; h_ = {}; return h; }
    Handle h_{};
};

} // namespace engine

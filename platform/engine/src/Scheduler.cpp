#include "Scheduler.h"

#include "engine/Engine.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace {
uint32_t nextRoutineGeneration() {
    static uint32_t g = 0;
    return ++g == 0 ? ++g : g;
}
bool later(const auto& a, const auto& b) { return a.wake > b.wake; }
} // namespace

// ---- Routine

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::errorf("Routine failed: {}", e.what());
    } catch (...) {
        Log::error("Routine failed");
    }
}

bool Routine::Parker::await_ready() const noexcept {
    return kind == WaitKind::Operation && (!operation || operation->isDone());
}

void Routine::Parker::await_suspend(Handle h) {
    auto& p = h.promise();
    p.scheduler->park(p.slot, *this);
}

// ---- Scheduler

Scheduler::~Scheduler() {
    for (auto& s : slots_)
        if (s.handle) s.handle.destroy();
}

RoutineHandle Scheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = routine.release();
    s.generation = nextRoutineGeneration();
    s.owner = &owner;
    s.wait = WaitKind::None;
    s.cancelled = false;
    s.handle.promise().scheduler = this;
    s.handle.promise().slot = index;
    owner.routines_.push_back(index);
    ++live_;
    RoutineHandle h{index, s.generation};
    resume(h);   // runs up to its first wait
    return h;
}

Scheduler::Slot* Scheduler::resolve(RoutineHandle h) {
    if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.generation == h.generation && s.handle ? &s : nullptr;
}

bool Scheduler::running(RoutineHandle h) const {
    return const_cast<Scheduler*>(this)->resolve(h) != nullptr;
}

void Scheduler::resume(RoutineHandle h) {
    Slot* s = resolve(h);
    if (!s) return;
    s->wait = WaitKind::None;
    s->predicate = nullptr;
    s->operation.reset();
    s->running = true;
    Routine::Handle handle = s->handle;
    handle.resume();
    s = &slots_[h.index];   // the table may have grown inside the routine
    s->running = false;
    if (s->cancelled || handle.done()) finish(h.index);
}

void Scheduler::park(uint32_t index, Routine::Parker& p) {
    Slot& s = slots_[index];
    RoutineHandle h{index, s.generation};
    s.wait = p.kind;
    s.parkedFrame = engine_.frameCount();
    switch (p.kind) {
    case WaitKind::NextFrame: nextFrame_.push_back(h); break;
    case WaitKind::EndOfFrame: endOfFrame_.push_back(h); break;
    case WaitKind::FixedStep: fixed_.push_back(h); break;
    case WaitKind::Seconds:
        seconds_.push_back({engine_.timeAsDouble() + std::max(0.0, p.seconds), h});
        std::push_heap(seconds_.begin(), seconds_.end(), later<Timed, Timed>);
        break;
    case WaitKind::RealSeconds:
        realSeconds_.push_back({engine_.unscaledTime_ + std::max(0.0, p.seconds), h});
        std::push_heap(realSeconds_.begin(), realSeconds_.end(), later<Timed, Timed>);
        break;
    case WaitKind::Until:
        s.predicate = std::move(p.predicate);
        polled_.push_back(h);
        break;
    case WaitKind::Operation:
        s.operation = std::move(p.operation);
        polled_.push_back(h);
        break;
    case WaitKind::Routine:
        s.joined = p.routine;
        polled_.push_back(h);
        break;
    case WaitKind::None: break;
    }
}

void Scheduler::finish(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.handle) return;
    Routine::Handle handle = s.handle;
    if (s.owner) std::erase(s.owner->routines_, index);
    s.handle = {};
    s.owner = nullptr;
    s.generation = 0;
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    s.operation.reset();
    s.running = false;
    s.cancelled = false;
    free_.push_back(index);
    --live_;
    handle.destroy();   // last: locals of the routine may run code
}

void Scheduler::stop(RoutineHandle h) {
    Slot* s = resolve(h);
    if (!s) return;
    if (s->running) {
        s->cancelled = true;   // ends when it next suspends
        return;
    }
    finish(h.index);
}

void Scheduler::stopAll(Component& owner) {
    auto indices = owner.routines_;
    for (uint32_t i : indices) stop({i, slots_[i].generation});
}

void Scheduler::resumeList(std::vector<RoutineHandle>& list, WaitKind kind) {
    if (list.empty()) return;
    scratch_.swap(list);   // waits entered now go to the fresh list
    for (RoutineHandle h : scratch_) {
        Slot* s = resolve(h);
        if (s && s->wait == kind) resume(h);
    }
    scratch_.clear();
}

void Scheduler::resumeTimed(std::vector<Timed>& heap, double now, WaitKind kind) {
    uint64_t frame = engine_.frameCount();
    std::vector<Timed> again;
    while (!heap.empty() && heap.front().wake <= now) {
        std::pop_heap(heap.begin(), heap.end(), later<Timed, Timed>);
        Timed t = heap.back();
        heap.pop_back();
        Slot* s = resolve(t.h);
        if (!s || s->wait != kind) continue;
        if (s->parkedFrame >= frame) {
            again.push_back(t);
            continue;
        }
        resume(t.h);
    }
    for (auto& t : again) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), later<Timed, Timed>);
    }
}

void Scheduler::resumeFrame() {
    resumeList(nextFrame_, WaitKind::NextFrame);
    resumeTimed(seconds_, engine_.timeAsDouble(), WaitKind::Seconds);
    resumeTimed(realSeconds_, engine_.unscaledTime_, WaitKind::RealSeconds);
    if (!polled_.empty()) {
        uint64_t frame = engine_.frameCount();
        std::vector<RoutineHandle> list;
        list.swap(polled_);
        for (RoutineHandle h : list) {
            Slot* s = resolve(h);
            if (!s) continue;
            bool ready = false;
            if (s->parkedFrame < frame) {
                try {
                    switch (s->wait) {
                    case WaitKind::Until: ready = !s->predicate || s->predicate(); break;
                    case WaitKind::Operation: ready = !s->operation || s->operation->isDone(); break;
                    case WaitKind::Routine: ready = !running(s->joined); break;
                    default: continue;
                    }
                } catch (const std::exception& e) {
                    Log::errorf("Routine wait failed: {}", e.what());
                    finish(h.index);
                    continue;
                }
            }
            if (ready) resume(h);
            else polled_.push_back(h);
        }
    }
}

void Scheduler::resumeFixedStep() { resumeList(fixed_, WaitKind::FixedStep); }
void Scheduler::resumeEndOfFrame() { resumeList(endOfFrame_, WaitKind::EndOfFrame); }

} // namespace engine

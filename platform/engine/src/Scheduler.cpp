#include "Scheduler.h"

#include "engine/Engine.h"

#include <algorithm>
#include <bit>
#include <new>
#include <exception>

namespace engine {

namespace {
uint32_t nextRoutineGeneration() {
    static uint32_t g = 0;
    return ++g == 0 ? ++g : g;
}
bool later(const auto& a, const auto& b) { return a.wake > b.wake; }
} // namespace

// ---- Routine frames

namespace {
constexpr std::size_t FRAME_CLASS = 64;            // small frames: size classes of 64 bytes
constexpr std::size_t SMALL_MAX = 1024;            // larger ones: classes of powers of two
constexpr std::size_t SMALL_CLASSES = SMALL_MAX / FRAME_CLASS;
constexpr std::size_t CLASSES = SMALL_CLASSES + 40;
constexpr std::size_t BLOCK_BYTES = 64 * 1024;

std::size_t classOf(std::size_t size) {
    if (size <= SMALL_MAX) return size == 0 ? 0 : (size - 1) / FRAME_CLASS;
    return SMALL_CLASSES + std::size_t(std::bit_width(size - 1)) - 11;   // 1025..2048 -> the first
}
std::size_t bytesOf(std::size_t cls) {
    return cls < SMALL_CLASSES ? (cls + 1) * FRAME_CLASS : std::size_t{2048} << (cls - SMALL_CLASSES);
}

struct FramePool {
    struct FreeNode { FreeNode* next; };
    FreeNode* free[CLASSES] = {};
    std::vector<std::byte*> blocks;   // never given back (see allocateRoutineFrame)
    std::byte* cursor = nullptr;
    std::size_t left = 0;

    // Aligned to a cache line, so a 64-byte frame (a plain waiting loop) takes one line, not two.
    std::byte* block(std::size_t bytes) {
        blocks.push_back(static_cast<std::byte*>(::operator new(bytes, std::align_val_t{FRAME_CLASS})));
        return blocks.back();
    }
    void* take(std::size_t cls) {
        if (FreeNode* n = free[cls]) {
            free[cls] = n->next;
            return n;
        }
        const std::size_t bytes = bytesOf(cls);
        if (bytes > BLOCK_BYTES / 4) return block(bytes);
        if (left < bytes) {
            cursor = block(BLOCK_BYTES);
            left = BLOCK_BYTES;
        }
        void* p = cursor;
        cursor += bytes;
        left -= bytes;
        return p;
    }
    void give(void* p, std::size_t cls) {
        auto* n = static_cast<FreeNode*>(p);
        n->next = free[cls];
        free[cls] = n;
    }
};

FramePool& framePool() {
    // Never destroyed: routine frames may be freed during static destruction, and list entries may still
    // look at an ended routine's frame.
    static thread_local FramePool* pool = new FramePool();
    return *pool;
}
} // namespace

void* detail::allocateRoutineFrame(std::size_t size) {
    const std::size_t cls = classOf(size);
    if (cls >= CLASSES) throw std::bad_alloc();
    return framePool().take(cls);
}

void detail::freeRoutineFrame(void* p, std::size_t size) noexcept {
    if (p) framePool().give(p, classOf(size));
}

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

void Routine::Parker::await_suspend(Handle h) {
    auto& p = h.promise();
    p.parked = true;
    p.scheduler()->park(p.slot, p.generation, kind, seconds);
}

void Routine::FinalParker::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    p.parked = true;
    if (Scheduler* s = p.scheduler()) s->noteEnded({p.slot, p.generation});
}

void Routine::PredicateParker::await_suspend(Handle h) {
    auto& p = h.promise();
    p.parked = true;
    p.scheduler()->parkUntil(p.slot, std::move(predicate));
}

void Routine::OperationParker::await_suspend(Handle h) {
    auto& p = h.promise();
    p.parked = true;
    p.scheduler()->parkOperation(p.slot, std::move(operation));
}

void Routine::RoutineParker::await_suspend(Handle h) {
    auto& p = h.promise();
    p.parked = true;
    p.scheduler()->parkRoutine(p.slot, routine);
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
        extras_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = routine.release();
    s.generation = nextRoutineGeneration();
    extras_[index].owner = &owner;
    s.wait = WaitKind::None;
    s.cancelled = false;
    s.handle.promise().lists = &lists_;
    s.handle.promise().slot = index;
    s.handle.promise().generation = s.generation;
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
    if (s->wait == WaitKind::Until) extras_[h.index].predicate = nullptr;
    else if (s->wait == WaitKind::Operation) extras_[h.index].operation.reset();
    s->wait = WaitKind::None;
    s->running = true;
    Routine::Handle handle = s->handle;
    handle.promise().parked = false;
    handle.resume();
    s = &slots_[h.index];   // the table may have grown inside the routine
    s->running = false;
    if (s->cancelled || handle.done()) finish(h.index);
}

void Scheduler::park(uint32_t index, uint32_t generation, WaitKind kind, double seconds) {
    RoutineHandle h{index, generation};
    // The frame lists need nothing from the slot: an entry is checked by its generation when resumed.
    switch (kind) {
    case WaitKind::NextFrame: nextFrame_.push_back({slots_[index].handle.address(), generation}); return;
    case WaitKind::EndOfFrame: endOfFrame_.push_back({slots_[index].handle.address(), generation}); return;
    case WaitKind::FixedStep: fixed_.push_back({slots_[index].handle.address(), generation}); return;
    default: break;
    }
    Slot& s = slots_[index];
    s.wait = kind;
    extras_[index].parkedFrame = uint32_t(engine_.frameCount());
    if (kind == WaitKind::Seconds) {
        seconds_.push_back({engine_.timeAsDouble() + std::max(0.0, seconds), h});
        std::push_heap(seconds_.begin(), seconds_.end(), later<Timed, Timed>);
    } else if (kind == WaitKind::RealSeconds) {
        realSeconds_.push_back({engine_.unscaledTime_ + std::max(0.0, seconds), h});
        std::push_heap(realSeconds_.begin(), realSeconds_.end(), later<Timed, Timed>);
    }
}

void Scheduler::parkUntil(uint32_t index, std::function<bool()> predicate) {
    Slot& s = slots_[index];
    s.wait = WaitKind::Until;
    extras_[index].parkedFrame = uint32_t(engine_.frameCount());
    extras_[index].predicate = std::move(predicate);
    polled_.push_back({index, s.generation});
}

void Scheduler::parkOperation(uint32_t index, std::shared_ptr<AsyncOperation> op) {
    Slot& s = slots_[index];
    s.wait = WaitKind::Operation;
    extras_[index].parkedFrame = uint32_t(engine_.frameCount());
    extras_[index].operation = std::move(op);
    polled_.push_back({index, s.generation});
}

void Scheduler::parkRoutine(uint32_t index, RoutineHandle routine) {
    Slot& s = slots_[index];
    s.wait = WaitKind::Routine;
    extras_[index].parkedFrame = uint32_t(engine_.frameCount());
    extras_[index].joined = routine;
    polled_.push_back({index, s.generation});
}

void Scheduler::finish(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.handle) return;
    Routine::Handle handle = s.handle;
    if (Component* owner = extras_[index].owner) std::erase(owner->routines_, index);
    s.handle = {};
    s.generation = 0;
    s.wait = WaitKind::None;
    s.running = false;
    extras_[index] = {};
    s.cancelled = false;
    free_.push_back(index);
    --live_;
    handle.promise().generation = 0;   // what a stale list entry finds in the pooled frame
    handle.destroy();   // last: locals of the routine may run code
}

void Scheduler::stop(RoutineHandle h) {
    Slot* s = resolve(h);
    if (!s) return;
    if (s->running || !s->handle.promise().parked) {
        s->cancelled = true;   // ends when it next suspends
        noteEnded(h);
        return;
    }
    finish(h.index);
}

void Scheduler::stopAll(Component& owner) {
    auto indices = owner.routines_;
    for (uint32_t i : indices) stop({i, slots_[i].generation});
}

void Scheduler::resumeList(std::vector<detail::Parked>& list) {
    if (list.empty()) return;
    scratch_.swap(list);   // waits entered now go to the fresh list
    // The hot path of the frame: per routine, the generation check in the frame that resuming touches
    // anyway, and the resume. Ends and stops of routines while they run are settled after the pass.
    for (const detail::Parked& e : scratch_) {
        Routine::Handle handle = Routine::Handle::from_address(e.frame);
        Routine::promise_type& p = handle.promise();
        if (p.generation != e.generation) continue;   // ended (or its frame now holds another routine)
        p.parked = false;
        handle.resume();
    }
    scratch_.clear();
    settle();
}

void Scheduler::settle() {
    // Finishing runs the routines' destructors, which may end or stop more: taken until none is left.
    for (std::size_t i = 0; i < ended_.size(); ++i) {
        const RoutineHandle h = ended_[i];
        Slot* s = resolve(h);
        if (s && !s->running && (s->cancelled || s->handle.done())) finish(h.index);
    }
    ended_.clear();
}

void Scheduler::resumeTimed(std::vector<Timed>& heap, double now, WaitKind kind) {
    uint32_t frame = uint32_t(engine_.frameCount());
    std::vector<Timed>& again = timedScratch_;
    again.clear();
    while (!heap.empty() && heap.front().wake <= now) {
        std::pop_heap(heap.begin(), heap.end(), later<Timed, Timed>);
        Timed t = heap.back();
        heap.pop_back();
        Slot* s = resolve(t.h);
        if (!s || s->wait != kind) continue;
        if (extras_[t.h.index].parkedFrame >= frame) {
            again.push_back(t);
            continue;
        }
        resume(t.h);
    }
    for (auto& t : again) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), later<Timed, Timed>);
    }
    again.clear();
}

void Scheduler::resumeFrame() {
    resumeList(nextFrame_);
    resumeTimed(seconds_, engine_.timeAsDouble(), WaitKind::Seconds);
    resumeTimed(realSeconds_, engine_.unscaledTime_, WaitKind::RealSeconds);
    if (!polled_.empty()) {
        uint32_t frame = uint32_t(engine_.frameCount());
        std::vector<RoutineHandle>& list = polledScratch_;
        list.clear();
        list.swap(polled_);   // keeps both buffers' capacity from frame to frame
        for (RoutineHandle h : list) {
            Slot* s = resolve(h);
            if (!s) continue;
            bool ready = false;
            if (extras_[h.index].parkedFrame < frame) {
                try {
                    switch (s->wait) {
                    case WaitKind::Until: {
                        // Moved out while it runs: it may start routines (and so grow the tables).
                        auto p = std::move(extras_[h.index].predicate);
                        ready = !p || p();
                        if (!resolve(h)) continue;   // stopped by its own predicate
                        if (!ready) extras_[h.index].predicate = std::move(p);
                        break;
                    }
                    case WaitKind::Operation: {
                        auto op = extras_[h.index].operation;
                        ready = !op || op->isDone();
                        break;
                    }
                    case WaitKind::Routine: ready = !running(extras_[h.index].joined); break;
                    default: continue;
                    }
                } catch (const std::exception& e) {
                    Log::errorf("Routine wait failed: {}", e.what());
                    if (resolve(h)) finish(h.index);
                    continue;
                }
            }
            if (ready) resume(h);
            else polled_.push_back(h);
        }
    }
    settle();   // the ends noted by routines resumed one at a time above (already finished there)
}

void Scheduler::resumeFixedStep() { resumeList(fixed_); }
void Scheduler::resumeEndOfFrame() { resumeList(endOfFrame_); }

} // namespace engine

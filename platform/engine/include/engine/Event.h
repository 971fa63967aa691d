#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A list of listeners. Emitting works on a copy of the list and keeps the list alive for the call, so a
// listener may add, remove or even destroy the event's owner; listeners added during an emission run
// from the next one. A listener tied to an owner object is skipped (and dropped) once the owner is gone.
template <class... A>
class Event {
public:
    using Listener = std::function<void(A...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&& o) noexcept : state_(std::move(o.state_)) { o.state_ = std::make_shared<State>(); }
    // Listeners still waiting in a running emission are skipped once the event is gone.
    ~Event() {
        if (state_) state_->entries.clear();
    }

    int add(Listener fn) { return add(std::move(fn), Ref<Object>()); }
    int add(Listener fn, Ref<Object> owner) {
        int id = state_->nextId++;
        state_->entries.push_back({id, std::make_shared<Listener>(std::move(fn)), owner, !owner.id().isNull()});
        return id;
    }
    void remove(int id) {
        std::erase_if(state_->entries, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { state_->entries.clear(); }
    size_t size() const { return state_->entries.size(); }
    bool empty() const { return state_->entries.empty(); }

    void emit(A... args) const {
        auto keep = state_;
        auto entries = keep->entries;
        bool dead = false;
        for (auto& e : entries) {
            if (e.owned && !e.owner) {
                dead = true;
                continue;
            }
            // Removed by an earlier listener of this emission: skip it.
            bool present = false;
            for (auto& now : keep->entries)
                if (now.id == e.id) {
                    present = true;
                    break;
                }
            if (present) (*e.fn)(args...);
        }
        if (dead) std::erase_if(keep->entries, [](const Entry& e) { return e.owned && !e.owner; });
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Listener> fn;
        Ref<Object> owner;
        bool owned;
    };
    struct State {
        std::vector<Entry> entries;
        int nextId = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace engine

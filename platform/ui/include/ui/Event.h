#pragma once

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Ref.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// A call configured in a template: a named message sent to an object (the engine's sendMessage), with the
// event's first argument when it has one. The target is an object of the same tree, or, for scene objects
// on other roots, the active object of that name when the call runs.
struct MessageCall {
    engine::Ref<engine::GameObject> target;
    std::string message;
    std::string targetName;

    engine::GameObject* resolve() const {
        if (auto* go = target.get()) return go;
        if (targetName.empty()) return nullptr;
        auto* e = engine::Engine::currentOrNull();
        return e ? e->find(targetName) : nullptr;
    }
};

// An ordered list of listeners. Template calls run first, then code listeners in the order they were added.
// Emitting works on a copy: a listener added during an emission runs from the next one; a listener tied
// to an object that is gone is skipped.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    int addListener(Listener fn) { return addListener(engine::Ref<engine::Object>{}, std::move(fn), false); }
    // Skipped once `owner` is gone.
    int addListener(engine::Ref<engine::Object> owner, Listener fn) { return addListener(owner, std::move(fn), true); }
    void removeListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void removeAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    void addCall(MessageCall call) { calls_.push_back(std::move(call)); }
    const std::vector<MessageCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    void invoke(Args... args) const {
        auto calls = calls_;
        for (const auto& c : calls) {
            if (auto* go = c.resolve()) {
                // A call no component answers is a template fault: the engine logs it.
                if constexpr (sizeof...(Args) == 0) go->sendMessage(c.message, {}, true);
                else go->sendMessage(c.message, std::any(first(args...)), true);
            }
        }
        auto copy = listeners_;
        for (const auto& e : copy) {
            if (e.tied && !e.owner.alive()) continue;
            e.fn(args...);
        }
    }

private:
    struct Entry {
        int id;
        engine::Ref<engine::Object> owner;
        bool tied;
        Listener fn;
    };
    template <class F, class... R>
    static F first(F f, R...) { return f; }

    int addListener(engine::Ref<engine::Object> owner, Listener fn, bool tied) {
        int id = next_++;
        listeners_.push_back({id, owner, tied, std::move(fn)});
        return id;
    }

    std::vector<Entry> listeners_;
    std::vector<MessageCall> calls_;
    int next_ = 1;
};

} // namespace ui

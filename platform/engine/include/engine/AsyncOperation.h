#pragma once

namespace engine {

// Something that finishes on a later frame: a web request, a bundle or scene load.
// Routines await it (`co_await op`), which polls isDone() once a frame.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    // 0..1; operations that cannot tell report 0 until done, then 1.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

} // namespace engine

#pragma once

#include <engine/Ref.h>

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Component;
}

namespace game {

// What every popup function hands back: the title, the blocking background and the waiting state of a
// popup, or of a popup not yet shown. Setters return the handle so that calls chain.
class IPopupHandle {
public:
    virtual ~IPopupHandle() = default;
    virtual IPopupHandle& setTitle(std::optional<std::string> title) = 0;
    virtual std::optional<std::string> getTitle() const = 0;
    virtual IPopupHandle& setBlocking(bool blocking) = 0;
    virtual bool isBlocking() const = 0;
    virtual IPopupHandle& setWaiting(bool waiting) = 0;
    virtual bool isWaiting() const = 0;
};

// The interim handle of a popup that could not open yet: a plain record of the caller's settings.
class PopupHandle : public IPopupHandle {
public:
    std::optional<std::string> title;
    bool blocking = false;
    bool waiting = false;

    PopupHandle& setTitle(std::optional<std::string> t) override { title = std::move(t); return *this; }
    std::optional<std::string> getTitle() const override { return title; }
    PopupHandle& setBlocking(bool b) override { blocking = b; return *this; }
    bool isBlocking() const override { return blocking; }
    PopupHandle& setWaiting(bool w) override { waiting = w; return *this; }
    bool isWaiting() const override { return waiting; }
};

// A popup handle as callers hold it: either an interim handle (shared with its retry) or a box on the
// screen, held through an engine handle so that a box closed meanwhile reads as gone instead of dangling.
// Operations on a gone box do nothing and its getters give the neutral values.
class PopupRef {
public:
    PopupRef() = default;
    explicit PopupRef(std::shared_ptr<PopupHandle> interim) : interim_(std::move(interim)) {}
    template <class Box>
    static PopupRef box(Box* b) {
        PopupRef r;
        r.box_ = engine::Ref<engine::Component>(static_cast<engine::Component*>(b));
        return r;
    }

    // The live handle, or null when the box is gone (or nothing was returned).
    IPopupHandle* get() const;
    bool isInterim() const { return interim_ != nullptr; }
    std::shared_ptr<PopupHandle> interim() const { return interim_; }
    engine::Component* boxComponent() const;
    explicit operator bool() const { return get() != nullptr; }

    PopupRef& setTitle(std::optional<std::string> title);
    std::optional<std::string> getTitle() const;
    PopupRef& setBlocking(bool blocking);
    bool isBlocking() const;
    PopupRef& setWaiting(bool waiting);
    bool isWaiting() const;

private:
    std::shared_ptr<PopupHandle> interim_;
    engine::Ref<engine::Component> box_;
};

} // namespace game

/*
 * Forwards title, blocking and waiting calls to whichever handle stands behind a popup reference,
 * looked up afresh each time, so a box closed between two calls turns the later one into a no-op
 * or a neutral value.
 */
#include "ui/PopupHandle.h"

#include <engine/Component.h>

namespace game {

IPopupHandle* PopupRef::get() const {
    if (interim_) return interim_.get();
    // Null for a closed box, and also for a component that is no IPopupHandle.
    return dynamic_cast<IPopupHandle*>(box_.get());
}

engine::Component* PopupRef::boxComponent() const { return box_.get(); }

PopupRef& PopupRef::setTitle(std::optional<std::string> title) {
    if (IPopupHandle* h = get()) h->setTitle(std::move(title));
    return *this;
}
std::optional<std::string> PopupRef::getTitle() const {
    IPopupHandle* h = get();
    return h ? h->getTitle() : std::nullopt;
}
PopupRef& PopupRef::setBlocking(bool blocking) {
    if (IPopupHandle* h = get()) h->setBlocking(blocking);
    return *this;
}
bool PopupRef::isBlocking() const {
    IPopupHandle* h = get();
    return h && h->isBlocking();
}
PopupRef& PopupRef::setWaiting(bool waiting) {
    if (IPopupHandle* h = get()) h->setWaiting(waiting);
    return *this;
}
bool PopupRef::isWaiting() const {
    IPopupHandle* h = get();
    return h && h->isWaiting();
}

} // namespace game

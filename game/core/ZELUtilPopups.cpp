/*
 * Tracks the current screen and opens message and confirmation boxes, holding back those that
 * cannot open yet. A show call either opens its box at once or returns a handle and schedules a
 * retry, which runs the same show function again with the same texts and callbacks. Both outcomes
 * come back as a PopupRef, so a caller can set the title or blocking without knowing which it got.
 * An empty PopupRef means that no box could be made.
 */
#include "core/ZELUtil.h"

#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"
#include "world/interaction/InteractionUI.h"

#include <engine/GameObject.h>

namespace game {

// ---- current screen

AbstractUI* ZELUtil::getCurrentActiveUI() const { return currentActiveUI.get(); }

void ZELUtil::setCurrentActiveUI(AbstractUI* screen) { currentActiveUI = screen; }

// A null type asks whether no screen is open, and a missing service counts as none open. The exact
// runtime type is compared, so a screen of a class derived from the one asked for does not match.
bool ZELUtil::isScreenOpen(const std::type_info* type) {
    ZELUtil* util = getInstance();
    AbstractUI* current = util ? util->getCurrentActiveUI() : nullptr;
    if (!current) return type == nullptr;
    return type && typeid(*current) == *type;
}

// An open InteractionUI still counts as no screen here, whereas isScreenOpen with a null type
// would answer false for it.
bool ZELUtil::isNoScreenOpen() {
    ZELUtil* util = getInstance();
    AbstractUI* current = util ? util->getCurrentActiveUI() : nullptr;
    return !current || engine::isExactly<InteractionUI>(current);
}

// ---- message boxes

namespace {

// The open box of that kind, or a new one. A box closed earlier in this frame is still found by name until
// the frame ends; texts given to it would go with it, so a new box takes them.
template <class Box>
Box* findOrCreateBox() {
    Box* box = ZELUtil::findOrCreate<Box>();
    if (box && (box->closed || box->destroyed)) box = ZELUtil::instantiate<Box>();
    return box;
}

template <class Box>
PopupRef openMessageBox(const std::vector<std::string>& txts, ZELUtil::Callback onComplete, bool block, bool pause,
                        std::optional<std::string> placeHolder) {
    Box* box = findOrCreateBox<Box>();
    if (!box) return {};
    box->addMessages(txts, std::move(onComplete), pause, std::move(placeHolder));
    box->setBlocking(block);
    return PopupRef::box(box);
}

} // namespace

PopupRef ZELUtil::showMessage(const std::vector<std::string>& txts, Callback onComplete, bool block, bool pause,
                              std::optional<std::string> placeHolder) {
    // Only the current screen and inputable are tested, so a screen of another kind does not hold
    // the message back.
    if (!isScreenOpen<MessageUI>() && !isScreenOpen<ConfirmationUI>() && inputable)
        return openMessageBox<MessageUI>(txts, std::move(onComplete), block, pause, std::move(placeHolder));
    auto handle = std::make_shared<PopupHandle>();
    // The handle needs the caller's choice as well, because queueMessage later copies the handle's
    // value onto the result and would otherwise replace block with the handle's default.
    handle->setBlocking(block);
    // The Ref lets a retry notice that the service has been destroyed. It then returns an empty
    // PopupRef and the chain of retries ends.
    MessageShowFn retry = [util = engine::Ref<ZELUtil>(this)](const std::vector<std::string>& t, Callback c, bool b,
                                                              bool p, std::optional<std::string> h) {
        return util ? util->showMessage(t, std::move(c), b, p, std::move(h)) : PopupRef();
    };
    queueMessage(std::move(retry), PopupRef(handle), txts, std::move(onComplete), block, pause, std::move(placeHolder));
    return PopupRef(handle);
}

PopupRef ZELUtil::showMessage(const std::string& txt, Callback onComplete, bool block, bool pause) {
    return showMessage(std::vector<std::string>{txt}, std::move(onComplete), block, pause, std::nullopt);
}

PopupRef ZELUtil::showMessage(const std::string& txt, bool block) {
    // Spelling out the vector and the fifth argument selects the list overload, so the call does
    // not come back to a string overload.
    return showMessage(std::vector<std::string>{txt}, nullptr, block, true, std::nullopt);
}

// Works like showMessage but waits for MessageUI_New or ConfirmationUI, not for MessageUI.
PopupRef ZELUtil::showNewMessage(const std::vector<std::string>& txts, Callback onComplete, bool block, bool pause,
                                 std::optional<std::string> placeHolder) {
    if (!isScreenOpen<MessageUI_New>() && !isScreenOpen<ConfirmationUI>() && inputable)
        return openMessageBox<MessageUI_New>(txts, std::move(onComplete), block, pause, std::move(placeHolder));
    auto handle = std::make_shared<PopupHandle>();
    handle->setBlocking(block);
    MessageShowFn retry = [util = engine::Ref<ZELUtil>(this)](const std::vector<std::string>& t, Callback c, bool b,
                                                              bool p, std::optional<std::string> h) {
        return util ? util->showNewMessage(t, std::move(c), b, p, std::move(h)) : PopupRef();
    };
    queueMessage(std::move(retry), PopupRef(handle), txts, std::move(onComplete), block, pause, std::move(placeHolder));
    return PopupRef(handle);
}

PopupRef ZELUtil::showNewMessage(const std::string& txt, Callback onComplete, bool block, bool pause) {
    return showNewMessage(std::vector<std::string>{txt}, std::move(onComplete), block, pause, std::nullopt);
}

PopupRef ZELUtil::showNewMessage(const std::string& txt, bool block) {
    return showNewMessage(std::vector<std::string>{txt}, nullptr, block, true, std::nullopt);
}

// A second confirmation waits until the first is no longer the current screen. Until its box
// opens, both of its callbacks just travel with the request and neither is called here.
PopupRef ZELUtil::showConfirmation(const std::vector<std::string>& txts, Callback onYes, Callback onNo) {
    if (!isScreenOpen<MessageUI>() && !isScreenOpen<ConfirmationUI>() && inputable) {
        ConfirmationUI* box = findOrCreateBox<ConfirmationUI>();
        if (!box) return {};
        box->show(txts, std::move(onYes), std::move(onNo));
        return PopupRef::box(box);
    }
    auto handle = std::make_shared<PopupHandle>();
    ConfirmationShowFn retry = [util = engine::Ref<ZELUtil>(this)](const std::vector<std::string>& t, Callback y,
                                                                   Callback n) {
        return util ? util->showConfirmation(t, std::move(y), std::move(n)) : PopupRef();
    };
    queueConfirmationMessage(std::move(retry), PopupRef(handle), txts, std::move(onYes), std::move(onNo));
    return PopupRef(handle);
}

PopupRef ZELUtil::showConfirmation(const std::string& txt, Callback onYes, Callback onNo) {
    return showConfirmation(std::vector<std::string>{txt}, std::move(onYes), std::move(onNo));
}

void ZELUtil::showTagsRequiredMessage() {
    if (ZELUtil* util = getInstance())
        util->showMessage(std::vector<std::string>{"tagsRequiredForPurchase"}, nullptr, true, true, std::nullopt);
}

// ---- retries: each waiting request tries again on its own every 0.1 s until its box can open

void ZELUtil::queueMessage(MessageShowFn show, PopupRef handle, std::vector<std::string> txts, Callback onComplete,
                           bool block, bool pause, std::optional<std::string> placeHolder) {
    invokeLater(
        [show = std::move(show), handle = std::move(handle), txts = std::move(txts),
         onComplete = std::move(onComplete), block, pause, placeHolder = std::move(placeHolder)] {
            // The lambda is not mutable, so its captures are passed on as copies, which show may
            // move into a box or into the next request.
            PopupRef result = show(txts, onComplete, block, pause, placeHolder);
            // If the box still could not open, show has already scheduled another try and result
            // refers to that try's new handle. Copying the values across carries them from wait to
            // wait until they reach the box.
            result.setTitle(handle.getTitle());
            result.setBlocking(handle.isBlocking());
            result.setWaiting(handle.isWaiting());
        },
        POPUP_RETRY_SECONDS);
}

void ZELUtil::queueConfirmationMessage(ConfirmationShowFn show, PopupRef handle, std::vector<std::string> txts,
                                       Callback onYes, Callback onNo) {
    // Each call schedules a single try. There is no loop here: the next wait begins inside show,
    // when it finds the way still blocked and queues the request again.
    invokeLater(
        [show = std::move(show), handle = std::move(handle), txts = std::move(txts), onYes = std::move(onYes),
         onNo = std::move(onNo)] {
            PopupRef result = show(txts, onYes, onNo);
            result.setTitle(handle.getTitle());
            result.setBlocking(handle.isBlocking());
        },
        POPUP_RETRY_SECONDS);
}

} // namespace game

/*
 * Shows queued texts in a modal box and runs the caller's callback once the last has been
 * confirmed. The shared base owns the queue, the waiting time before OK counts and the closing;
 * the two box classes supply their widgets, their text display and a static slot for a callback
 * set before a box exists. A box picks up that slot and the time scale when it awakes, shows the
 * first text when messages are added, and on each OK either advances or closes. Closing empties
 * the slot and puts the time scale back.
 */
#include "ui/MessageUI.h"

#include "core/Trimmed.h"
#include "core/ZELUtil.h"
#include "quests/Tutorial.h"
#include "services/PlatformServices.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <l10n/Localization.h>
#include <ui/Graphics.h>
#include <ui/Toolkit.h>

#include <algorithm>

namespace game {

// One slot for each class, so a callback held for one kind of box is not picked up by the other.
MessageBoxBase::Callback MessageUI::pendingOkCallback;
MessageBoxBase::Callback MessageUI_New::pendingOkCallback;

namespace {

engine::GameObject* childAt(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.transform().find(path);
    return t ? &t->gameObject() : nullptr;
}

// Null when the path or the component is missing. The widget references bound from it can
// therefore be empty and are tested before use.
template <class T>
T* componentAt(engine::GameObject& root, std::string_view path) {
    engine::GameObject* o = childAt(root, path);
    return o ? o->getComponent<T>() : nullptr;
}

MessageBoxBase::Callback chain(MessageBoxBase::Callback first, MessageBoxBase::Callback then) {
    // Calling an empty std::function throws, so an absent first callback is left out instead of
    // being wrapped.
    if (!first) return then;
    return [a = std::move(first), b = std::move(then)] {
        a();
        b();
    };
}

} // namespace

// ---- translation

std::string MessageUI::translate(std::string_view key) {
    const std::optional<std::string> found = l10n::Localization::shared().lookup(key);
    // An entry whose text contains the mark counts as missing as well.
    if (!found || found->find(MISSING_MARK) != std::string::npos)
        return l10n::replaceAll(std::string(key), MISSING_MARK, "");
    return *found;
}

std::string MessageUI::translateWithArg(std::string_view key, std::optional<std::string_view> argument) {
    std::optional<std::string> text = l10n::Localization::shared().lookup(key);
    // Without an argument the placeholder is simply removed from the text.
    if (text) *text = l10n::replaceAll(std::move(*text), PLACEHOLDER, argument.value_or(""));
    if (!text || text->find(MISSING_MARK) != std::string::npos) {
        // The key stands in for its text, on one line; the argument is not put into it.
        std::string k(key);
        // Blanks next to a line break go first, so that "a \n b" ends as "a b" and not with three
        // blanks in the middle.
        k = l10n::replaceAll(std::move(k), "\n ", "\n");
        k = l10n::replaceAll(std::move(k), " \n", "\n");
        k = l10n::replaceAll(std::move(k), "\n", " ");
        k = l10n::replaceAll(std::move(k), MISSING_MARK, "");
        text = std::move(k);
    }
    return l10n::replaceAll(std::move(*text), "==>", "\n\n");
}

// ---- the shared box

void MessageBoxBase::awake() {
    AbstractUI::awake();
    if (pendingOkCallbackSlot()) okCallback = pendingOkCallbackSlot();
    // Read before any message is added; close sets it again, so a change of time scale made while
    // the box is open ends with the box.
    savedTimeScale = engine().timeScale();
    bindWidgets();
    if (blockingBackground) blockingBackground->setEnabled(false);
    PlatformServices::tickMinuteGate(true);
    if (ZELUtil* util = ZELUtil::getInstance()) {
        util->invokeLater(
            [self = engine::Ref<MessageBoxBase>(this)] {
                if (self) self->isReady = true;
            },
            READY_SECONDS);
    }
}

void MessageBoxBase::start() {
    storeScrollCamera = engine().find(STORE_SCROLL_CAMERA);
    if (storeScrollCamera) storeScrollCamera->setActive(false);
}

bool MessageBoxBase::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "clickedOK") {
        clickedOK();
        return true;
    }
    return false;
}

// Can be called again while the box is open: new keys join the queue and wait for OK. A key
// already in the queue, even one shown before, is skipped, so adding {b, c} to {a, b} gives {a, b,
// c}.
void MessageBoxBase::addMessages(const std::vector<std::string>& keys, Callback onOk, bool pause,
                                 std::optional<std::string> newPlaceHolder) {
    // Has to be read before the keys go in, since only the first batch is displayed at once.
    const bool wasEmpty = messages.empty();
    // The placeholder value belongs to the box and not to a key. The latest call decides it for
    // every text still to be shown, and addMessage clears it.
    placeHolder = std::move(newPlaceHolder);
    for (const std::string& key : keys)
        if (std::find(messages.begin(), messages.end(), key) == messages.end()) messages.push_back(key);
    if (pause) ZELUtil::stopPlayerRunning();
    if (wasEmpty && messageIndex < int(messages.size())) showNextMessage();
    // Callbacks of several calls add up and run in the order of the calls.
    if (onOk) okCallback = chain(std::move(okCallback), std::move(onOk));
}

void MessageBoxBase::addMessage(const std::string& key, Callback onOk, bool pause) {
    addMessages({key}, std::move(onOk), pause, std::nullopt);
}

void MessageBoxBase::showNextMessage() {
    if (messageIndex < 0 || messageIndex >= int(messages.size())) return;
    displayText(MessageUI::translateWithArg(messages[std::size_t(messageIndex)], placeHolder));
    // The index names the next text, so it equals the queue's size while the last one is on the
    // screen. With two texts it is 1 after the first display; one OK makes it 2 and the next OK
    // closes.
    ++messageIndex;
}

void MessageBoxBase::clickedOK() {
    if (!isInputable() || !isReady || closed) return;
    if (messageIndex < int(messages.size())) {
        showNextMessage();
        playOpenSound();
        return;
    }
    // A virtual call, so MessageUI_New also brings the tutorial message back here.
    close();
    if (okCallback) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(okCallback);
        pendingOkCallbackSlot() = nullptr;
    }
}

void MessageBoxBase::close() {
    if (destroyed) return;
    // A callback still held in the slot would otherwise be picked up by the next box of this
    // class.
    pendingOkCallbackSlot() = nullptr;
    engine().setTimeScale(savedTimeScale);
    PlatformServices::tickMinuteGate(false);
    closeAndReOpenPreviousUI();
    if (storeScrollCamera) storeScrollCamera->setActive(true);
}

void MessageBoxBase::setLabelText(engine::GameObject* object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->getComponent<ui::UILabel>()) label->setText(text);
    else if (auto* zel = object->getComponent<ZELText>()) zel->ui::Text::setText(text);   // shown untranslated
    else if (auto* canvasText = object->getComponent<ui::Text>()) canvasText->setText(text);
}

MessageBoxBase& MessageBoxBase::setTitle(std::optional<std::string> title) {
    // Trimming only decides whether the title is blank. " Hi " is shown with its blanks, while "
    // " or no title gives the default.
    std::string shown = title ? trimmed(*title) : std::string();
    if (shown.empty()) shown = DEFAULT_TITLE;
    else shown = *title;
    setLabelText(titleObject(), shown);
    return *this;
}

MessageBoxBase& MessageBoxBase::setBlocking(bool blocking) {
    if (normalBackground) normalBackground->setEnabled(!blocking);
    if (blockingBackground) blockingBackground->setEnabled(blocking);
    return *this;
}

MessageBoxBase& MessageBoxBase::setWaiting(bool waiting) {
    setLabelText(engine().find(OK_BUTTON_LABEL), waiting ? "Wait..." : "OK");
    // clickedOK ignores presses while input is off, so a waiting box can neither advance nor close
    // by its button.
    setInputable(!waiting);
    return *this;
}

// ---- MessageUI

void MessageUI::setOnOkCallback(Callback callback) {
    ZELUtil* util = ZELUtil::getInstance();
    AbstractUI* current = util ? util->getCurrentActiveUI() : nullptr;
    // This replaces the open box's callback, including any that addMessages had chained. With no
    // box of this class current, the cast gives null and the callback is held.
    if (auto* box = dynamic_cast<MessageUI*>(current)) box->okCallback = std::move(callback);
    else pendingOkCallback = std::move(callback);
}

void MessageUI::bindWidgets() {
    normalBackground = componentAt<ui::UISlicedSprite>(gameObject(), NORMAL_BG_PATH);
    blockingBackground = componentAt<ui::UISlicedSprite>(gameObject(), BLOCKING_BG_PATH);
    messageLabel = componentAt<ui::UILabel>(gameObject(), LABEL_PATH);
}

engine::GameObject* MessageUI::titleObject() { return childAt(gameObject(), TITLE_PATH); }

void MessageUI::displayText(const std::string& text) {
    if (messageLabel) messageLabel->setText(text);
    engine::Log::info("displayNGuiText: " + text);
}

// ---- MessageUI_New

void MessageUI_New::setOnOkCallback(Callback callback) {
    ZELUtil* util = ZELUtil::getInstance();
    AbstractUI* current = util ? util->getCurrentActiveUI() : nullptr;
    if (auto* box = dynamic_cast<MessageUI_New*>(current)) box->okCallback = std::move(callback);
    else pendingOkCallback = std::move(callback);
}

void MessageUI_New::bindWidgets() {
    normalBackground = componentAt<ui::Image>(gameObject(), NORMAL_BG_PATH);
    blockingBackground = componentAt<ui::Image>(gameObject(), BLOCKING_BG_PATH);
    messageLabel = componentAt<ZELText>(gameObject(), LABEL_PATH);
}

engine::GameObject* MessageUI_New::titleObject() { return childAt(gameObject(), TITLE_PATH); }

void MessageUI_New::displayText(const std::string& text) {
    if (messageLabel) messageLabel->setText(text);
    engine::Log::info("displayNGuiText: " + text);
}

void MessageUI_New::start() {
    MessageBoxBase::start();
    Tutorial::setMessageHidden(true);
}

void MessageUI_New::close() {
    // The base does nothing for a destroyed box, but the tutorial line below would still run; the
    // test is therefore repeated here.
    if (destroyed) return;
    MessageBoxBase::close();
    Tutorial::setMessageHidden(false);
}

} // namespace game

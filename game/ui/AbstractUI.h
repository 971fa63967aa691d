#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string>
#include <vector>

#include <engine/GameObject.h>

namespace game {

// The base of every screen: a component on the root object of a screen template, opened by creating the
// object and closed by destroying it. Screens form a chain: a new screen covers the current one, which
// stops taking input and (one frame later) is hidden; closing the top screen brings the covered one back.
class AbstractUI : public ZELObject {
public:
    // ---- set per screen in its template; an opener may change them right after creating the screen
    std::string openSound;    // clip names
    std::string closeSound;
    bool actionButtonsForceOff = false;
    bool controlsEnabled = false;
    bool hudButtonsEnabled = false;
    bool hidePreviousUI = true;
    bool isDisablePrevious3DObjects = true;
    bool doNotTranslate = false;

    // ---- chain state
    engine::Ref<AbstractUI> previousUI;   // the screen this one covers; set once at creation
    engine::Ref<AbstractUI> childUI;      // the screen most recently opened on top of this one
    bool destroyed = false;
    bool closed = false;

    static constexpr const char* CLOSE_UNGATED_LOG = "not network mode, allow closing whether isInputable or not";

    // ---- virtual operations
    virtual bool getControlsEnabled() { return controlsEnabled; }
    virtual bool getHudButtonsEnabled() { return hudButtonsEnabled; }
    // The standard close: this screen and those on top of it go, the covered screen comes back.
    virtual void closeAndReOpenPreviousUI();

    // Reading is immediate; a write is stored at once and applied to the event cameras under the screen
    // one frame later (two writes in one frame apply in order, so the later wins).
    bool isInputable() const { return isInputable_; }
    void setInputable(bool value);

    void activate();
    void onShown();
    void setPreviousUI(AbstractUI* prev);
    void closeWithChildren();
    static void toggle3dObjects(AbstractUI* screen, bool enable);
    void playOpenSound();
    void playCloseSound();
    // Closes everything above the interaction menu found along the chain of covered screens.
    static void backToInteractionUI();

    // ---- engine steps (a subclass that overrides one calls the base first)
    void awake() override;      // creation step
    void onEnable() override;   // enable step
    void onDisable() override;  // disable step
    void onDestroy() override;  // destruction step

    template <class T>
    static void describeScreen(engine::Schema<T>& s) {
        s.field("openSound", &AbstractUI::openSound)
            .field("closeSound", &AbstractUI::closeSound)
            .field("actionButtonsForceOff", &AbstractUI::actionButtonsForceOff)
            .field("controlsEnabled", &AbstractUI::controlsEnabled)
            .field("hudButtonsEnabled", &AbstractUI::hudButtonsEnabled)
            .field("hidePreviousUI", &AbstractUI::hidePreviousUI)
            .field("isDisablePrevious3DObjects", &AbstractUI::isDisablePrevious3DObjects)
            .field("doNotTranslate", &AbstractUI::doNotTranslate);
    }
    static void describe(engine::Schema<AbstractUI>& s) { describeScreen(s); }

    // A screen whose reference is set and whose object has not been destroyed.
    static bool exists(const engine::Ref<AbstractUI>& screen) { return screen && !screen->destroyed; }

private:
    bool isInputable_ = false;
};

// A screen with no behaviour of its own.
class MiscUI : public AbstractUI {
public:
    static void describe(engine::Schema<MiscUI>& s) { describeScreen(s); }
};

// The components of type T on the objects under `root` (itself included) that are active themselves along
// the whole path from `root`. Unlike the engine's active-in-hierarchy test this holds already while the
// root's own enable step runs, before the engine has activated the children.
template <class T>
std::vector<T*> componentsUnder(engine::GameObject& root) {
    std::vector<T*> out;
    std::vector<engine::GameObject*> stack{&root};
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        for (T* c : o->getComponents<T>()) out.push_back(c);
        const auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if ((*it)->gameObject().activeSelf()) stack.push_back(&(*it)->gameObject());
    }
    return out;
}

// Registers the screen, popup and text component types of the UI framework.
void registerUiTypes();
// Forgets the UI framework's class state (held callbacks, remembered objects) for a new run.
void resetUiRun();

} // namespace game

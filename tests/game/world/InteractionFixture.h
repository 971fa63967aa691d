/*
 * Builds a small world around the local player and gives tests the means to drive interactions in
 * it: benches, remote characters, hand-fired trigger contacts and readers for what the player is
 * shown. The constructor loads the scene and steps once, then caches the player's control and
 * interactor, which the menu helpers read through. A test makes its objects, starts an interaction
 * by touch or by a direct call, advances frames and then checks the menu, the message history or
 * the seat. Objects are created through the engine, so the references handed out last only as long
 * as those objects do.
 */
#pragma once
// A world scene with the local player (its interactor, touch control and collider from its template) and
// benches built in code; other players' characters as the hub makes them.

#include "../scenes/SceneFixture.h"

#include "actors/NetworkAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "player/MyCameraRelativeControl.h"
#include "ui/SmallComponents.h"
#include "ui/ZELText.h"
#include "world/interaction/InteractionUI.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"
#include "world/interaction/SitInteraction.h"

#include <engine/Transform.h>

#include <vector>

namespace worldtest {

class InteractionTest : public scenetest::SceneTest {
protected:
    InteractionTest() {
        game::registerInteractionTypes();
        game::registerActorTypes();
        eng.scenes().registerScene("World", [](engine::Scene&) { addFloorUnderThePlayer(); });
        eng.scenes().loadScene("World");
        eng.step();
        game::ZELUtil::inputable = true;
        control = player->getComponent<game::MyCameraRelativeControl>();
        if (!control) control = &player->gameObject().addComponent<game::MyCameraRelativeControl>();
        me = player->interactor.get();
    }
    // The login flag is static and outlives the fixture, so it is cleared here to keep one test
    // from logging in the next.
    ~InteractionTest() override { game::NetworkCore::isLoggedIn = false; }

    // A bench with one spot per seat name (facing +z) and an "ExitSpot" when asked; the kinds default to
    // the seat component for every option.
    game::InteractiveObject& bench(const std::string& name, std::vector<std::string> options,
                                   std::vector<std::string> kinds = {}, bool snap = true, bool exitSpot = false,
                                   glm::vec3 at = {10, 2.5f, 0}) {
        engine::GameObject& o = eng.createObject(name);
        o.setTag(game::InteractiveObject::INTERACTIVE_OBJ);
        o.transform().setPosition(at);
        auto& object = o.addComponent<game::InteractiveObject>();
        // Two options without kinds get two SitInteraction entries. A list passed by the caller is
        // used as it is, even when it is shorter than the options.
        if (kinds.empty()) kinds.assign(options.size(), "SitInteraction");
        object.menuOptions = options;
        object.menuOptionsInteractions = kinds;
        auto& seat = o.addComponent<game::SitInteraction>();
        seat.immediateSnap = snap;
        float x = 0;
        for (const std::string& option : options) {
            // The spot carries the option's own name, which is how a seat is looked up under the
            // bench. x grows before it is used, so the first spot sits at local x 1 and the second
            // at 2.
            engine::GameObject& spot = eng.createObject(option, &o.transform());
            spot.transform().setLocalPosition({x += 1.0f, 0.5f, 0});
        }
        if (exitSpot) eng.createObject("ExitSpot", &o.transform()).transform().setLocalPosition({0, 0, 2});
        return object;
    }
    game::SitInteraction& seatOf(game::InteractiveObject& o) { return *o.getComponent<game::SitInteraction>(); }

    // Another player's character with the plain interactor replays run through.
    game::Interactor& remote(const std::string& nick, glm::vec3 at = {20, 2.5f, 0}) {
        engine::GameObject& o = eng.createObject(nick);
        o.transform().setPosition(at);
        o.addComponent<game::NetworkAttackComponent>().nickName = nick;
        return o.addComponent<game::Interactor>();
    }
    static game::NetworkAttackComponent& fighterOf(game::Interactor& i) {
        return *i.getComponent<game::NetworkAttackComponent>();
    }

    game::InteractionUI* menu() { return me->getInteractiveObjectUI(); }
    // Calls the handler directly, so the player need not overlap the object, but it must have a
    // collider.
    void touch(game::InteractiveObject& o) { o.onTriggerEnter(*player->getComponent<engine::Collider>()); }
    std::vector<std::string> shownOptions() {
        std::vector<std::string> out;
        game::InteractionUI* m = menu();
        auto* d = m ? m->dropDown.get() : nullptr;
        // An empty result means either no open menu or a menu without visible entries.
        if (!d || !d->optionContainer) return out;
        for (engine::Transform* t : d->optionContainer->transform().children()) {
            if (t->gameObject().isDestroying() || !t->gameObject().activeSelf()) continue;
            if (auto* text = t->gameObject().getComponentInChildren<game::ZELText>(true)) out.push_back(text->getText());
        }
        return out;
    }
    // Counts history lines that contain the key anywhere. The history keeps growing, so compare a
    // count taken before with one taken after.
    int gameMessages(std::string_view key) const {
        int n = 0;
        if (game::ZELUtil* util = game::ZELUtil::instance.get())
            for (const std::string& line : util->hudTextHistory) n += line.find(key) != std::string::npos;
        return n;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.step();
    }

    game::MyCameraRelativeControl* control = nullptr;
    game::PlayerInteractor* me = nullptr;
};

} // namespace worldtest

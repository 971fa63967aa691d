#pragma once
// Shop keepers in the world: the interaction that opens their store, and the random idle they play.

#include "world/interaction/InteractiveObject.h"

#include <engine/Component.h>
#include <engine/Ref.h>
#include <engine/Schema.h>
#include <engine/world/Animator.h>

#include <optional>
#include <string>

namespace game {

// Opens the keeper's store: a dynamic store the server pages, the computer's fixed store list, or the
// computer's market menu for the keeper's auction house.
class ShopInteraction : public Interaction {
public:
    std::string id;  // empty: the building the player is in
    bool isStatic = false;
    bool isDynamic = false;

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    // The store id the computer is handed: the building's for an empty id; the id itself for a fixed
    // store or inside a building; else the auction house's own id, "_" + id.
    static std::string storeIdFor(const std::string& id, bool isStatic, const std::optional<std::string>& buildingId);

    static void describe(engine::Schema<ShopInteraction>& s) {
        describeInteraction(s);
        s.field("id", &ShopInteraction::id).field("isStatic", &ShopInteraction::isStatic).field("isDynamic", &ShopInteraction::isDynamic);
    }
};

// Sets the animator's "idle" to a random idle every 3 to 10 seconds for as long as the character and its
// animator exist.
class ShopGuyRandomIdle : public engine::Component {
public:
    static constexpr float MIN_DELAY = 3.0f;
    static constexpr float MAX_DELAY = 10.0f;
    static inline const int idleHash = engine::Animator::stringToHash("idle");

    engine::Ref<engine::Animator> animator;
    int maxAnims = 10;  // one more than the highest idle number

    void start() override;
    void playRandomIdle();

    static void describe(engine::Schema<ShopGuyRandomIdle>& s) { s.field("maxAnims", &ShopGuyRandomIdle::maxAnims); }
};

// The component types of the shops, dealers and the quick sale.
void registerShopTypes();

} // namespace game

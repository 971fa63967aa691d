#pragma once
// A piece of furniture standing in a home: the item side (bought, counted, written into the home's
// layout) and the interactive side (its menu, with moving, rotating and selling for the owner). A piece
// never joins the player's items: acquiring one places it in the scene.

#include "items/ItemClasses.h"
#include "world/interaction/InteractiveObject.h"

#include <string>
#include <vector>

namespace game {

class FurnitureItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(FurnitureItem)
    static constexpr const char* SPAWN_SPOT = "furnitureSpawnSpot";
    static constexpr float GROUND_RAY_LENGTH = 1000.0f;
    // At this many owned pieces of one name in the scene no more can be bought.
    static constexpr int MAX_OWNED_OF_A_NAME = 3500;

    // Part of the home's layout.
    bool owned = false;
    // The child whose mesh is shown for the piece; empty: the piece's own.
    std::string meshPath;

    std::string getStatusText() const override { return {}; }
    bool pickUp(AttackComponent& fighter) override;
    // The piece stays where it stands and leaves the layout.
    void drop(bool atOwner, bool force) override;
    std::shared_ptr<engine::Mesh> getMesh() const override;
    std::optional<std::string> checkCanBuy(AttackComponent& buyer, int count) const override;
    // Owned pieces of this kind and template name in the scene.
    int getOwnedCount() const override;

    // Saves the home's layout when the player is online in a home.
    static void saveLayoutIfHome();

    static void describe(engine::Schema<FurnitureItem>& s) {
        s.inherit<UnGroupedItem>().field("owned", &FurnitureItem::owned).field("meshPath", &FurnitureItem::meshPath);
    }
};

// The menu side of a piece: the owner gets "Sell" (and its performer) added, a visitor loses the actions
// that change the home.
class OwnedInteractiveObject : public InteractiveObject {
public:
    static constexpr const char* SELL = "Sell";
    static constexpr const char* SELL_INTERACTION = "SellFurnInteraction";

    std::vector<std::string> getActions() override;
    const std::vector<std::string>& getActionInteractions() override;
    std::vector<std::string> getMenuOptions() override;

    static void describe(engine::Schema<OwnedInteractiveObject>& s) { s.inherit<InteractiveObject>(); }
};

// Sells the piece it sits on to the store, for the home's owner only.
class SellFurnInteraction : public Interaction {
public:
    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    static void describe(engine::Schema<SellFurnInteraction>& s) { describeInteraction(s); }
};

void registerFurnitureTypes();

} // namespace game

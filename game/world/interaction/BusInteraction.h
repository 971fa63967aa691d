#pragma once
// Bus stops: the menu lists the player's homes, the stop's own destinations, the player's location passes,
// the house store and a way out; a choice leaves for that scene.

#include "items/ItemClasses.h"
#include "world/interaction/InteractiveObject.h"

#include <string>
#include <vector>

namespace game {

// The stop: its menu is built for the local player each time it is asked for, and every label it offers
// is carried out by the stop's `BusInteraction`.
class BusInteractiveObject : public InteractiveObject {
public:
    static constexpr const char* SHOP_FOR_HOUSE = "Shop For House";
    static constexpr const char* CANCEL = "Cancel";
    static constexpr const char* PERFORMER = "BusInteraction";

    std::vector<std::string> getActions() override;
    // The labels of the menu as it stands now, each routed to the stop's performer.
    std::vector<std::string> getMenuOptions() override;
    const std::vector<std::string>& getActionInteractions() override;

    static void describe(engine::Schema<BusInteractiveObject>& s) { s.inherit<InteractiveObject>(); }

private:
    std::vector<std::string> buildLabels();
    std::vector<std::string> routed_;
};

// Carries out a chosen destination for the local player. Never held and never announced: any number of
// players ride from one stop at once.
class BusInteraction : public Interaction {
public:
    static constexpr const char* HOUSE_STORE = "houseStore";

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    // Whether a destination names a scene this client can load: installed, or offered as a content bundle.
    static bool isKnownScene(const std::string& scene);

    static void describe(engine::Schema<BusInteraction>& s) { describeInteraction(s); }
};

// A carried pass that adds its location to the bus menu; using it does nothing.
class LocationPass : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(LocationPass)
    // The scene it opens, also the menu label.
    std::string location;

    std::string getStatusText() const override { return {}; }
    bool useItem(AttackComponent* user) override;
    bool onInventoryUse(AttackComponent& user) override;

    static void describe(engine::Schema<LocationPass>& s) {
        s.inherit<UnGroupedItem>().field("location", &LocationPass::location);
    }
};

void registerBusTypes();

} // namespace game

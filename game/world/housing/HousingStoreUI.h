#pragma once
// The store screens of housing: the furniture store (its sell mode shows the pieces standing in the home,
// closing writes the home's layout) and the house store (its sell mode shows the player's homes).

#include "economy/StoreUI.h"

namespace game {

class FurnitureStoreUI : public StoreUI {
public:
    std::vector<VorlikItem*> getItems() override;
    using StoreUI::close;
    // Only while this screen is the open one and takes input; the layout is written a frame after.
    void close() override;
    static void describe(engine::Schema<FurnitureStoreUI>& s) { describeInventoryScreen(s); }
};

class HouseStoreUI : public StoreUI {
public:
    std::vector<VorlikItem*> getItems() override;
    // Both close entries act only while this screen is the open one.
    void close() override;
    void close(bool save) override;
    static void describe(engine::Schema<HouseStoreUI>& s) { describeInventoryScreen(s); }
};

void registerHousingStoreTypes();

} // namespace game

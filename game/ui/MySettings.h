#pragma once

#include "items/ItemClasses.h"

#include "engine/Ref.h"

namespace game {

class ButtonListItem;
class GenericListUI;

// The settings menu, carried as an item: using it opens "My Settings" (music, sound, party, password,
// graphics). Only the local player takes it; the player also lends it to the carrying rule as a probe.
class MySettings : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(MySettings)
    static constexpr int PASSWORD_LIMIT = 35;
    static constexpr float PARTY_RELOAD_SECONDS = 1.0f;

    engine::Ref<GenericListUI> settingsListUI;

    bool pickUp(AttackComponent& fighter) override;
    bool onInventoryUse(AttackComponent& user) override;

    void getItems(const std::function<void(const std::vector<class GenericListItem*>&)>& callback, int page,
                  GenericListUI* list);
    void getPartyMembers(const std::function<void(const std::vector<class GenericListItem*>&)>& callback, int page,
                         GenericListUI* list);
    void setMusicButton(ButtonListItem& row);
    void setSoundButton(ButtonListItem& row);
    void toggleMusic(ButtonListItem& row);
    void toggleSound(ButtonListItem& row);
    void manageParty();
    void leaveParty();
    void changePassword();
    void changeGraphics();

    static void describe(engine::Schema<MySettings>& s) { s.inherit<GroupedItem>(); }

private:
    GenericListUI* openList();
};

} // namespace game

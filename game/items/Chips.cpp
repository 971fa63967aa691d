/*
 * Holds two usable chips: one puts its user's name into the player info screen, the other wipes a
 * character after three confirmations. The wiping chip only queues the first warning; each
 * confirmed warning raises the next, and the last one calls wipeCharacter. The user travels
 * through these delayed steps as a Ref.
 */
#include "items/Chips.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "social/PlayerInfoUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <array>

namespace game {

bool MyUSBChip::onInventoryUse(AttackComponent& user) {
    if (auto* profile = ZELUtil::findOrCreate<PlayerInfoUI>("PlayerInfoUI")) profile->setPlayerName(user.nickName);
    return true;
}

namespace {

constexpr std::array<const char*, 3> WARNINGS = {"deleteFilePrompt1", "deleteFilePrompt2", "deleteFilePrompt3"};

// Warning `step`; each one is made only once the one before was confirmed.
void warn(std::size_t step, engine::Ref<AttackComponent> user) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    PopupRef popup = util->showConfirmation(
        WARNINGS[step],
        [step, user] {
            // Steps run 0, 1, 2: at step 2 the test 3 < 3 fails and the wipe begins.
            if (step + 1 < WARNINGS.size()) {
                warn(step + 1, user);
                return;
            }
            // The user may be gone by the time the last warning is confirmed, and then nothing is
            // wiped.
            if (AttackComponent* u = user.get()) KillMyUSBChip::wipeCharacter(*u);
        },
        nullptr);
    popup.setBlocking(true);
    popup.setTitle("WARNING");
}

} // namespace

bool KillMyUSBChip::onInventoryUse(AttackComponent& user) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater([user = engine::Ref<AttackComponent>(&user)] { warn(0, user); });
    return false;
}

void KillMyUSBChip::wipeCharacter(AttackComponent& player) {
    player.setLevel(1);
    player.setBeatDowns(0);
    player.setCounterAttackLevel(0);
    player.setTackleAttackLevel(0);
    player.setMaxLife(50);
    player.setMaxEnergy(50);
    player.setStrength(1);
    std::size_t i = 0;
    // Each round shortens the list or raises i, so the loop ends. With A, B, C where B refuses the
    // unforced drop, A goes at i = 0, B stays and i becomes 1, then C goes and size 1 ends it.
    while (i < player.itemList.size()) {
        VorlikItem* item = player.itemList[i].get();
        if (!item) {
            ++i;
            continue;
        }
        item->drop(false, false);
        // Dropped items leave the list and the next one moves into this place; the others stay.
        if (!player.holdsItem(*item)) engine::Engine::current().destroy(&item->gameObject());
        else ++i;
    }
    if (engine::GameObject* o = engine::Engine::current().find("InventoryUI_New"))
        if (auto* inventory = o->getComponent<InventoryUI_New>()) inventory->Close();
}

void registerChipTypes() {
    static const bool once = [] {
        registerItemType<MyUSBChip>("MyUSBChip");
        registerItemType<KillMyUSBChip>("KillMyUSBChip");
        return true;
    }();
    (void)once;
}

} // namespace game

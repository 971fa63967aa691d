/*
 * Tracks the single upgrade that waits for the server and makes sure its outcome is handled once.
 * Each upgrade or side callback takes a fresh id from lastId, and closures compare their id with
 * the shared current or sideCallback before acting, so late replies and timers are ignored. The
 * player's onGotActionMessages slot carries the success path, while onReleasedNow holds the
 * failure path.
 */
#include "inventory/PendingUpgrade.h"

#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Log.h"

namespace game {

bool PendingUpgrade::canBegin(const PlayerAttackComponent& player) {
    if (!player.onGotActionMessages || sideCallback != 0) return true;
    // Swapping the stored callback would leave the first upgrade's screen blocked for good.
    engine::Log::warning("an upgrade is already waiting for the server");
    return false;
}

void PendingUpgrade::setSideCallback(PlayerAttackComponent& player, std::function<void()> callback) {
    // With an upgrade waiting or a foreign callback stored, the old function is moved into a
    // wrapper and runs after the new one. A side callback standing alone is replaced instead, so
    // repeated taps do not pile up.
    if (player.onGotActionMessages && (current != 0 || sideCallback == 0)) {
        // Beside the waiting upgrade or another feature's callback, which keeps its own.
        player.onGotActionMessages = [waiting = std::move(player.onGotActionMessages), callback = std::move(callback)] {
            if (callback) callback();
            waiting();
        };
        return;
    }
    const std::uint64_t id = ++lastId;
    sideCallback = id;
    player.onGotActionMessages = [id, callback = std::move(callback)] {
        if (sideCallback == id) sideCallback = 0;
        if (callback) callback();
    };
}

bool PendingUpgrade::begin(PlayerAttackComponent& player, std::function<void()> onApplied,
                           std::function<void(bool refused)> onReleased, const Send& send) {
    if (!canBegin(player)) return false;
    // One still marked waiting lost its stored callback to someone else: its screen is given back.
    if (current != 0) release(current, false);
    const std::uint64_t id = ++lastId;
    current = id;
    onReleasedNow = std::move(onReleased);
    // An armed side callback moves into this upgrade's closure. Clearing the marker then makes
    // canBegin refuse a second upgrade, as the slot is no longer a mere side callback.
    std::function<void()> side = sideCallback != 0 ? std::move(player.onGotActionMessages) : nullptr;
    sideCallback = 0;
    player.onGotActionMessages = [id, onApplied = std::move(onApplied), side = std::move(side)] {
        if (side) side();
        if (current != id) return;
        current = 0;
        onReleasedNow = nullptr;
        if (onApplied) onApplied();
    };
    const engine::Ref<PlayerAttackComponent> who(&player);
    // All state is set before sending, since send may answer immediately. If the messages arrive
    // before the reply, current no longer matches and the reply is ignored.
    send([id, who](bool timedOut, const gs::Object* answer) {
        if (current != id) return;
        const std::optional<bool> status = answer && !timedOut ? answer->getBool("status") : std::nullopt;
        // A status of false releases with refused = true; a timeout or a missing status releases
        // with false. The slot is emptied first, so canBegin accepts a new upgrade.
        if (!status || !*status) {
            if (PlayerAttackComponent* p = who.get()) p->onGotActionMessages = nullptr;
            return release(id, status.has_value());
        }
        ZELUtil* util = ZELUtil::getInstance();
        if (!util) return;
        // The wait is counted from the accepting reply, not from the request. The id check keeps
        // an old timer from ending a later upgrade.
        util->invokeLater([id, who] {
            if (current != id) return;
            engine::Log::warning("no action messages followed an accepted upgrade");
            if (PlayerAttackComponent* p = who.get()) p->onGotActionMessages = nullptr;
            release(id, false);
        }, WATCHDOG_SECONDS);
    });
    return true;
}

bool PendingUpgrade::blockingCurrentScreen(PlayerAttackComponent& player, const Send& send) {
    if (!canBegin(player)) return false;
    ZELUtil* util = ZELUtil::getInstance();
    const engine::Ref<AbstractUI> screen(util ? util->getCurrentActiveUI() : nullptr);
    auto inputBack = [screen](bool) {
        if (AbstractUI* s = screen.get()) s->setInputable(true);
    };
    auto applied = [screen] {
        AbstractUI* s = screen.get();
        if (s) s->setInputable(true);
        InventoryUI_New* inventory = dynamic_cast<InventoryUI_New*>(s);
        if (!inventory) inventory = InventoryUI_New::instance.get();
        if (inventory) {
            inventory->returnToList();
            inventory->reloadMainList();
        }
    };
    // Input goes off before begin, because an immediate answer switches it back on; the other
    // order would leave the screen blocked.
    if (AbstractUI* s = screen.get()) s->setInputable(false);
    if (!begin(player, applied, inputBack, send)) {
        inputBack(true);
        return false;
    }
    return true;
}

void PendingUpgrade::release(std::uint64_t id, bool refused) {
    if (current != id) return;
    current = 0;
    // Moved out and cleared before the call, so the callback may begin another upgrade without its
    // own handler being wiped afterwards.
    std::function<void(bool)> done = std::move(onReleasedNow);
    onReleasedNow = nullptr;
    if (done) done(refused);
}

} // namespace game

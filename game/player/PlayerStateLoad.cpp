// Applying the saved state the start screen loaded to the local player.

#include "player/PlayerAttackComponent.h"
#include "inventory/UpgradeItems.h"

#include "core/PaddedValue.h"
#include "core/ZELUtil.h"
#include "items/ItemSerializer.h"
#include "net/GameStart.h"
#include "quests/Quest.h"
#include "social/ClanBadge.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace game {

namespace {

constexpr const char* CONFIGURE_NOTICE = "needToConfigureCharacter";
constexpr float CONTROLS_OFF_AGAIN_SECONDS = 1.1f;
constexpr float CONFIGURE_NOTICE_SECONDS = 5.0f;

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece
// rather than none. Callers have to filter blanks themselves.
std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

void controlsOff() {
    ZELUtil::setPlayerControlsEnabled(false);
    ZELUtil::inputable = false;
}

// The completed quests of the player's level. A piece whose level is not a number is skipped: stopping there
// would leave a shortened list that the next save writes over the server's whole one.
void loadCompletedQuests(std::string_view text, int level, std::vector<std::string>& into) {
    for (const std::string& piece : splitAt(text, ',')) {
        const std::vector<std::string> parts = splitAt(piece, '_');
        // Entries have the level in the middle of three parts: at level 4, "a_4_b,c_5_d" keeps
        // only "a_4_b". completedQuestsText likewise writes only entries with exactly two
        // underscores.
        if (parts.size() != 3) continue;
        const std::optional<int> questLevel = parseIntText(parts[1]);
        if (!questLevel) {
            engine::Log::warning("completed quest " + piece + " has no level number; skipped");
            continue;
        }
        if (*questLevel == level) into.push_back(piece);
    }
}

} // namespace

// Works in a fixed order: first the character notice is scheduled, then, if a game was saved, come
// the plain values, the items, the slots that point at those items, and the quest and friend
// lists. The notice does not depend on a saved game, so it is set up before the early return.
void PlayerAttackComponent::load() {
    GameStart::resumeGame = false;
    // The local shared pointer keeps the record alive for the whole method. When there is none, an
    // empty serializer takes its place, so the reads below need no null checks.
    const std::shared_ptr<ItemSerializer> saved = GameStart::itemSerializer;
    const ItemSerializer none;
    const ItemSerializer& record = saved ? *saved : none;
    engine::Prefs& prefs = engine().prefs();
    engine::Ref<PlayerAttackComponent> self(this);

    const std::string settings = record.getString(CHARACTER_SETTINGS);
    // Saved settings with postMerge still 0 get the notice once, unless registration is skipped.
    // Empty settings lead to askToConfigureCharacter instead. In the remaining cases no notice
    // appears and the controls are left alone.
    if (!settings.empty() && prefs.getInt("postMerge", 0) == 0 && !GameStart::isSkipRegistration) {
        controlsOff();
        // Repeated after 1.1 seconds in case the controls were switched on in the meantime; the
        // notice at 5 seconds then allows input again.
        later(controlsOff, CONTROLS_OFF_AGAIN_SECONDS);
        later([self] {
            ZELUtil::inputable = true;
            ZELUtil* util = ZELUtil::getInstance();
            if (!util) return;
            util->showMessage(CONFIGURE_NOTICE, [self] {
                engine::Prefs& p = engine::Engine::current().prefs();
                // Stored only when the notice's callback runs, so a game closed before that shows
                // the notice again on the next load.
                p.setInt("postMerge", 1);
                p.save();
                PlayerAttackComponent* player = self.get();
                if (Quest* quest = player ? player->makeover.get() : nullptr) player->onQuestAccepted(*quest);
            }, true, true);
        }, CONFIGURE_NOTICE_SECONDS);
    } else if (settings.empty()) {
        // Read here as well as near the end, because a record without a saved game returns before
        // reaching the later read.
        saveCount = record.getLong("saveCount");
        controlsOff();
        later(controlsOff, CONTROLS_OFF_AGAIN_SECONDS);
        later([self] { if (PlayerAttackComponent* p = self.get()) p->askToConfigureCharacter(); }, CONFIGURE_NOTICE_SECONDS);
    }

    if (record.getInt("hasSavedGame") == 0) {
        engine::Log::info("No game state to load.");
        return;
    }
    // Silences sound effects while items are dropped and created again. It is a static flag reset
    // near the end, so a return added in between would leave the sound off.
    ZELUtil::soundFXOff = true;

    inventoryOrderJson = record.getString("inventoryOrderJson");
    // Has to come before loadCompletedQuests, which keeps only the quests of getLevel().
    setLevel(record.getInt("level"));
    setTier(record.getInt("tier"));
    nextQuestGiverLocations = record.getString("nextQuestGiverLocations");
    setLunchMoney(record.getInt("lunchMoney"));
    setLife(record.getFloat("life"));
    setMaxLife(record.getFloat("maxLife"));
    setMaxEnergy(record.getFloat("maxEnergy"));
    setDrainCap(record.getFloat("drainCap"));
    // Energy is not saved: a resumed game starts rested.
    setEnergy(getMaxEnergy());
    capacity = record.getFloat("capacity");
    knockDownProbabiliy = record.getInt("knockDownProbabiliy");
    setStrength(record.getFloat("strength"));
    applyLevelCaps();
    setWeaponAttackLevel(record.getInt("weaponAtk"));
    setHandAttackLevel(record.getInt("handAtk"));
    setCounterAttackLevel(record.getInt("counterAttackLevel"));
    setTackleAttackLevel(record.getInt("tackleAttackLevel"));
    setBeatDowns(record.getInt("beatDowns"));
    referrer = record.getString("referrer");
    bio = record.getString("bio");
    questsCreated = record.getInt("questsCreated");
    isPrizeFighter = record.getInt("isPrizeFighter") == 1;
    lastNameTagPurchaseTime = record.getLong("lastNameTagPurchaseTime");
    // Any nonzero value means unlocked. The save writes 1, 2 and 3 for these three slots, so a
    // test for 1 would lock slots 2 and 3.
    slot1 = record.getInt("slot1") != 0;
    slot2 = record.getInt("slot2") != 0;
    slot3 = record.getInt("slot3") != 0;

    if (GameStart::playerDBPopulator) GameStart::playerDBPopulator(*this);
    refreshHealthBar();
    refreshLunchMoneyLabel();

    // The save puts a comma after every name, so "a,b," splits into "a", "b" and an empty piece;
    // the blank check drops that last one.
    for (const std::string& name : splitAt(record.getString("ignoredPlayersString"), ',')) {
        if (name.find_first_not_of(" \t\r\n") != std::string::npos) ignoredPlayers.push_back(name);
    }

    setCharacterSettings(settings);
    loadCharacterSettings();

    // Clears out the items held so far, so that they do not mix with the ones created from the
    // record. Each pass starts again at the front because a drop may change the list.
    while (!itemList.empty()) {
        engine::Ref<VorlikItem> first = itemList.front();
        if (VorlikItem* item = first.get()) {
            item->drop(false, true);
            engine().destroy(&item->gameObject());
        }
        // A gone entry, or one the drop left in place, must not hold the loop.
        if (!itemList.empty() && itemList.front() == first) itemList.erase(itemList.begin());
    }

    const std::vector<VorlikItem*> created = record.recreateItems(*this, true);
    VorlikItem::ignoreCapacity = true;
    const bool unlocked[6] = {slot1, slot2, slot3, slot4, slot5, slot6};
    for (int n = 0; n < 6; ++n) {
        if (!unlocked[n]) continue;
        // The index is a position in the item list at the time of saving, so it relies on
        // recreateItems returning items in that order. An empty slot is saved as -1; that, a
        // position past the end and a null entry all leave the slot untouched.
        const int index = record.getInt("slot" + std::to_string(n + 1) + "ItemIndex");
        if (index < 0 || static_cast<std::size_t>(index) >= created.size()) continue;
        if (VorlikItem* item = created[static_cast<std::size_t>(index)]) slots[static_cast<std::size_t>(n)] = item;
    }

    // Only a clan member who is not the leader keeps a badge.
    if (clan.empty() || isClanLeader) {
        if (ClanBadge* badge = getItemOfType<ClanBadge>()) {
            badge->drop(false, true);
            engine().destroy(&badge->gameObject());
        }
    }
    VorlikItem::ignoreCapacity = false;

    const std::string completed = record.getString(LEVELS_COMPLETED);
    engine::Log::info("questsCompletedString=" + completed);
    loadCompletedQuests(completed, getLevel(), levelsCompleted);
    const std::string official = record.getString(LEVELS_COMPLETED_OFFICIAL);
    engine::Log::info("questsCompletedString_official=" + official);
    loadCompletedQuests(official, getLevel(), levelsCompletedOfficial);

    const std::string friends = record.getString(FRIENDS_LIST);
    // Splitting an empty text would produce a single friend with a blank name, so the list is left
    // as it is.
    if (!friends.empty()) {
        engine::Log::info("friendsListString=" + friends);
        friendsList = splitAt(friends, '/');
    }

    saveCount = record.getLong("saveCount");
    ZELUtil::soundFXOff = false;
    pickMoveAnims();

    // A count of 5 is not enough; from 6 on the flag is set once and saved straight away.
    if (prefs.getInt("gameStartedCount", 0) > 5 && prefs.getInt("referralTut", 0) == 0) {
        prefs.setInt("referralTut", 1);
        prefs.save();
    }
}

void PlayerAttackComponent::applyLevelCaps() { applyLevelCapsTo(*this); }

// Reached through the delayed call in load() when no character settings exist. It gives input back
// first so that the notice can be answered; answering leads to the referrer question and from
// there to the makeover quest.
void PlayerAttackComponent::askToConfigureCharacter() {
    ZELUtil::inputable = true;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<PlayerAttackComponent> self(this);
    util->showMessage(CONFIGURE_NOTICE, [self] {
        if (PlayerAttackComponent* player = self.get()) player->askForReferrerThenMakeover();
    }, true, true);
}

} // namespace game

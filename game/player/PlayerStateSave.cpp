#include "player/PlayerAttackComponent.h"

#include "core/ZELUtil.h"
#include "economy/PhoneAlert.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"
#include "player/PlayerItemMessages.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "services/PlatformServices.h"

#include <algorithm>
#include <map>

namespace game {

// ---- the save

bool PlayerAttackComponent::isBusyAnswer(const gs::Object& answer) { return answer.getBool("busy") == true; }

std::string PlayerAttackComponent::ignoredPlayersText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + ",";
    return text;
}

std::string PlayerAttackComponent::completedQuestsText(const std::vector<std::string>& entries) {
    std::string text;
    std::size_t taken = 0;
    for (const std::string& entry : entries) {
        if (std::count(entry.begin(), entry.end(), '_') != 2) continue;
        text += entry;
        if (++taken < entries.size()) text += ",";
    }
    return text;
}

std::string PlayerAttackComponent::friendsText(const std::vector<std::string>& names) {
    std::string text;
    std::size_t taken = 0;
    for (const std::string& name : names) {
        if (name.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        text += name;
        if (++taken < names.size()) text += "/";
    }
    return text;
}

ItemSerializer PlayerAttackComponent::buildStateRecord(const std::optional<std::string>& levelToSaveAt,
                                                       ListTexts* lists) const {
    ItemSerializer record;
    record.forServerSave = 1;
    record.reset();
    // Only homes and the home base are places to come back to; elsewhere the start screen decides.
    if (RealEstateItem::isHomeOrHomeBaseScene(levelToSaveAt)) {
        record.addString(CURRENT_GAME_LEVEL, *levelToSaveAt);
        engine::Log::error("SAVE: " + *levelToSaveAt);
    }
    if (currentBuildingId) record.addString("currentBuildingId", *currentBuildingId);
    if (currentSuiteId) record.addString("currentSuiteId", *currentSuiteId);
    if (currentBlockScene) record.addString("currentBlockScene", *currentBlockScene);
    if (currentBuildingScene) record.addString("currentBuildingScene", *currentBuildingScene);
    record.setInt("hasSavedGame", 1);
    record.addString("inventoryOrderJson", inventoryOrderJson);
    record.addString("nextQuestGiverLocations", nextQuestGiverLocations);
    record.setInt("lunchMoney", getLunchMoney());
    record.addFloat("life", getLife());
    record.addFloat("maxLife", getMaxLife());
    record.addFloat("capacity", capacity);
    record.addFloat("maxEnergy", getMaxEnergy());
    record.addFloat("drainCap", getDrainCap());
    record.setInt("knockDownProbabiliy", knockDownProbabiliy);
    record.addFloat("strength", getStrength());
    record.addString("referrer", referrer);
    record.setInt("handAtk", getHandAttackLevel());
    record.setInt("weaponAtk", getWeaponAttackLevel());
    record.setInt("counterAttackLevel", getCounterAttackLevel());
    record.setInt("tackleAttackLevel", getTackleAttackLevel());
    record.setInt("beatDowns", getBeatDowns());
    record.addString("bio", bio);
    record.setInt("level", getLevel());
    record.setInt("tier", getTier());
    record.addString(CHARACTER_SETTINGS, getCharacterSettings());
    record.addString("clan", clan);
    record.setInt("questsCreated", questsCreated);
    record.setInt("isPrizeFighter", isPrizeFighter ? 1 : 0);
    record.setInt("slot1", slot1 ? 1 : 0);
    record.setInt("slot2", slot2 ? 2 : 0);
    record.setInt("slot3", slot3 ? 3 : 0);
    for (std::size_t n = 0; n < 6; ++n) {
        int position = -1;
        if (const VorlikItem* item = n < slots.size() ? slots[n].get() : nullptr) {
            for (std::size_t i = 0; i < itemList.size(); ++i)
                if (itemList[i].get() == item) position = static_cast<int>(i);
        }
        record.setInt("slot" + std::to_string(n + 1) + "ItemIndex", position);
    }
    ListTexts texts{ignoredPlayersText(ignoredPlayers), friendsText(friendsList), completedQuestsText(levelsCompleted),
                    completedQuestsText(levelsCompletedOfficial)};
    const auto orUnchanged = [](const std::string& text, const std::optional<std::string>& last, const char* placeholder) {
        return last && *last == text ? std::string(placeholder) : text;
    };
    record.addString("ignoredPlayersString", orUnchanged(texts.ignoredPlayers, lastSavedIgnoredPlayers, IGNORED_UNCHANGED));
    record.addLong("lastNameTagPurchaseTime", lastNameTagPurchaseTime);
    record.addLong("saveCount", saveCount);
    record.writeItemLists(*this);
    record.addString(LEVELS_COMPLETED, orUnchanged(texts.levelsCompleted, lastSavedLevelsCompleted, QUESTS_UNCHANGED));
    record.addString(LEVELS_COMPLETED_OFFICIAL,
                     orUnchanged(texts.levelsCompletedOfficial, lastSavedLevelsCompletedOfficial, OFFICIAL_QUESTS_UNCHANGED));
    record.addString(FRIENDS_LIST, orUnchanged(texts.friendsList, lastSavedFriendsList, FRIENDS_UNCHANGED));
    if (lists) *lists = std::move(texts);
    return record;
}

void PlayerAttackComponent::reportDeviceOnce() {
    if (deviceInfoLogged) return;
    deviceInfoLogged = true;
    try {
        const engine::Device& device = engine().device();
        PlatformServices::trackOnServer("D-TYPE: " + device.deviceType);
        PlatformServices::trackOnServer("D-MODEL: " + device.deviceModel);
        PlatformServices::trackOnServer("D-MEM: " + std::to_string(device.systemMemoryMB));
        PlatformServices::trackOnServer("D-GFXMEM: " + std::to_string(device.graphicsMemoryMB));
    } catch (...) {
        // The report is a nicety; a save must not fail over it.
    }
}

void PlayerAttackComponent::save(std::optional<std::string> levelToSaveAt, ResponseCallback callback, bool delay) {
    NetworkCore* hub = getNetworkCore();
    if (!hub || !NetworkCore::isLoggedIn || NetworkCore::isConnecting || hub->saveStateInProgress) {
        engine::Log::warning("wait for connection to save...");
        engine::Ref<PlayerAttackComponent> self(this);
        later([self, levelToSaveAt, callback, delay] {
            if (PlayerAttackComponent* p = self.get()) p->save(levelToSaveAt, callback, delay);
        }, static_cast<float>(SAVE_RETRY_SECONDS));
        return;
    }
    reportDeviceOnce();
    // A caller that names no scene saves where the player stands: a save made in passing (an item given a
    // serial, a queued message applied) must not drop the home the player would come back to.
    if (!levelToSaveAt && !currentLevel.empty()) levelToSaveAt = currentLevel;
    // A visitor's save must not make another player's home the place this player comes back to.
    if (engine::GameObject* setup = engine().find("QuestInitializer")) {
        if (auto* home = setup->getComponent<OwnedHomeQuestInitializer>(); home && !home->canChangeHome())
            levelToSaveAt.reset();
    }
    startRoutine(doSave(std::move(levelToSaveAt), std::move(callback), delay));
}

engine::Routine PlayerAttackComponent::doSave(std::optional<std::string> levelToSaveAt, ResponseCallback callback,
                                              bool delay) {
    if (delay) {
        ++delayedSaveCount;
        co_await engine::seconds(delayedSaveCount + 1);
        // Another delayed save started during the wait: the last one of the burst saves for all.
        if (--delayedSaveCount > 0) co_return;
        // The wait may have outlasted the connection (the player left for another scene): an upload started
        // now would go nowhere and hang on its time-out, so the save waits for the hub as any other does.
        if (!NetworkCore::isLoggedIn || NetworkCore::isConnecting) {
            save(std::move(levelToSaveAt), std::move(callback), false);
            co_return;
        }
    }
    ListTexts lists;
    const ItemSerializer record = buildStateRecord(levelToSaveAt, &lists);
    NetworkCore* hub = getNetworkCore();
    engine::Ref<PlayerAttackComponent> self(this);
    auto reply = [self, levelToSaveAt, callback, lists](bool timedOut, const gs::Object* answer) {
        if (PlayerAttackComponent* p = self.get()) p->onSaveReply(levelToSaveAt, callback, lists, timedOut, answer);
    };
    if (hub && hub->requestSaveState(record.toJson(), reply, pendingActionMessageIds)) {
        sentActionMessageIds = pendingActionMessageIds;
    } else {
        // Another upload started since the hub was found idle; the caller decides whether to try again.
        gs::Object busy;
        busy.putShort("a", ActionCodes::ACTION_SAVE_STATE).putBool("busy", true);
        if (callback) callback(false, &busy);
    }
    co_await engine::nextFrame();
}

void PlayerAttackComponent::onSaveReply(const std::optional<std::string>& levelToSaveAt,
                                        const ResponseCallback& callback, const ListTexts& lists, bool timedOut,
                                        const gs::Object* answer) {
    if (timedOut || !answer) {
        // The server may have stored it after all; its count then runs one ahead.
        if (saveCount >= 1) ++saveCount;
        save(levelToSaveAt, callback);
        if (NetworkCore::gameMessageSink) NetworkCore::gameMessageSink("timedOut");
        else if (ZELUtil* util = ZELUtil::instance.get()) util->logGameMessage("timedOut");
        return;
    }
    ++saveCount;
    engine::Ref<PlayerAttackComponent> self(this);
    if (callback) callback(false, answer);
    if (!self) return;
    if (sentActionMessageIds) {
        const std::vector<std::int64_t>& sent = *sentActionMessageIds;
        std::erase_if(pendingActionMessageIds,
                      [&](std::int64_t id) { return std::find(sent.begin(), sent.end(), id) != sent.end(); });
    }
    // Beat-downs count again once the stored state holds the ones before.
    AttackComponent::lootItemPriceBuffer = 0;
    // Ids applied during the upload still wait: the next save must then send the full lists.
    if (pendingActionMessageIds.empty()) {
        lastSavedIgnoredPlayers = lists.ignoredPlayers;
        lastSavedFriendsList = lists.friendsList;
        lastSavedLevelsCompleted = lists.levelsCompleted;
        lastSavedLevelsCompletedOfficial = lists.levelsCompletedOfficial;
    }
}

} // namespace game

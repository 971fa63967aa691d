/*
 * Sets up home scenes, deciding whether the local player may change the home and taking layouts
 * from the server when not. Building and suite variants get their ids from the static values that
 * Portal::travel stores before it loads the scene.
 */
#include "world/OwnedHomeQuestInitializer.h"

#include "economy/ComputerUI.h"
#include "gswire/Value.h"
#include "items/VorlikItem.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

namespace game {

void OwnedHomeQuestInitializer::setCurrentLevel() { QuestInitializer::setCurrentLevel(); }

VorlikItem* OwnedHomeQuestInitializer::getHomeItem() const { return homeItem.get(); }

bool OwnedHomeQuestInitializer::canChangeHome() const {
    // A missing player, hub, room or home item gives false, so onServerData then accepts the
    // layout it receives.
    PlayerAttackComponent* p = player.get();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (!hub || !hub->currentRoom || !getHomeItem()) return false;
    const std::string& room = hub->currentRoom->name();
    const std::string scene = loadedSceneName();
    return room.starts_with(scene + "_" + p->nickName);
}

void OwnedHomeQuestInitializer::onServerData(const gs::Object& message) {
    if (canChangeHome()) return;  // the owner's own layout is the one that counts
    QuestInitializer::onServerData(message);
    const gs::Bytes* text = message.getBytes("furnituresString");
    // A message without this field empties the layout text instead of keeping the previous one.
    layoutText = text ? NetworkCore::bytesToString(*text) : std::string();
}

void OwnedHomeQuestInitializer::onDestroy() {
    QuestInitializer::onDestroy();
    isLeaving = true;
}

void BuildingInitializer::start() {
    OwnedHomeQuestInitializer::start();
    // With no current building the store id becomes empty, so the id of an earlier building does
    // not linger.
    ComputerUI::storeId = PlayerAttackComponent::currentBuildingId.value_or("");
}

std::optional<std::string> BuildingInitializer::getHomeId() const { return PlayerAttackComponent::currentBuildingId; }

void SuiteInitializer::start() { OwnedHomeQuestInitializer::start(); }

std::optional<std::string> SuiteInitializer::getHomeId() const { return PlayerAttackComponent::currentSuiteId; }

} // namespace game

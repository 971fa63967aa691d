// Buildings, suites, houses and their furniture; where the player is.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "player/PlayerAttackComponent.h"

namespace game {

void NetworkFeatures::getBuilding(std::string buildingId, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_GET_BUILDING, std::make_pair(std::string("id"), std::move(buildingId)),
                  std::move(callback), false);
}

void NetworkFeatures::getSuite(std::string suiteId, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_GET_SUITE, std::make_pair(std::string("id"), std::move(suiteId)),
                  std::move(callback), false);
}

// A one-way message: no callback is taken, so the caller never learns from here whether the change
// was accepted. The setters below and buyHouse() work the same way, while the getters and
// validateREOwner() hand an answer to their callback.
void NetworkFeatures::setBuilding(std::string id, std::string buildingScene, std::string blockScene, std::int32_t canBuy) {
    gs::Object o = withCode(NetworkCore::ACTION_SET_BUILDING);
    o.putText("id", id).putText("buildingScene", buildingScene).putText("blockScene", blockScene).putInt("canBuy", canBuy);
    notify(o, Transport::Tcp, true);
}

void NetworkFeatures::setSuite(std::string id, std::string suiteScene, std::string buildingId) {
    gs::Object o = withCode(NetworkCore::ACTION_SET_SUITE);
    o.putText("id", id).putText("suiteScene", suiteScene).putText("buildingId", buildingId);
    notify(o, Transport::Tcp, true);
}

void NetworkFeatures::buyHouse(std::string id) {
    gs::Object o = withCode(NetworkCore::ACTION_BUY_HOUSE);
    o.putText("id", id);
    notify(o, Transport::Tcp, true);
}

// The lambda fills in the parameters, and it holds its own copies of id and sn, so it stays usable
// after this method has returned. A resend can therefore not depend on the caller's strings.
void NetworkFeatures::validateREOwner(std::string id, std::string sn, ResponseCallback callback) {
    requestWithResend(trackedCall(building(NetworkCore::ACTION_VALIDATE_REALESTATE_OWNER,
                                           [id, sn](gs::Object& o) { o.putText("id", id).putText("sn", sn); }),
                                  std::move(callback)));
}

// Goes out through the variant without resend, unlike validateREOwner(), so a caller that must
// have the furniture has to ask again itself.
void NetworkFeatures::getFurniture(ResponseCallback callback) {
    requestWithoutResend(withCode(NetworkCore::ACTION_GET_FURNITURE), std::move(callback));
}

void NetworkFeatures::updateFurniture(std::string_view furnituresString) {
    // Outside a room the update is dropped without a message or a queue; the caller has to send
    // the furniture again after the join.
    if (!NetworkCore::isLoggedIn) return;
    gs::Object o = withCode(NetworkCore::ACTION_UPDATE_FURNITURE);
    o.putBytes("furnituresString", NetworkCore::stringToBytes(furnituresString));
    notify(o, Transport::Tcp, true);
}

void NetworkFeatures::setBlockScene() {
    gs::Object o = withCode(NetworkCore::ACTION_SET_BLOCK_SCENE);
    // The field is left out when no block scene is set, and the message is sent all the same.
    // Testing first also keeps the dereference valid.
    if (PlayerAttackComponent::currentBlockScene) o.putText("blk", *PlayerAttackComponent::currentBlockScene);
    notify(o, Transport::Tcp, true);
}

} // namespace game

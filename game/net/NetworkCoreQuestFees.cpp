// The quest fee request: the server, not the client, decides what a scene quest's money requirement takes.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

namespace game {

void NetworkFeatures::payQuestFee(std::string quest, std::int32_t price, ResponseCallback callback) {
    requestWithResend(trackedCall(building(NetworkCore::ACTION_PAY_QUEST_FEE,
                                           [quest, price](gs::Object& o) {
                                               o.putText("quest", quest).putInt("price", price);
                                           }),
                                  std::move(callback), Applies::Once));
}

} // namespace game

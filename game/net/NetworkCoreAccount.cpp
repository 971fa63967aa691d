// Account checks, the password change, the e-mail sign-in, rewards, the fun wheel and the tournament ping.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "engine/Log.h"

namespace game {

void NetworkFeatures::checkUserNameCaseSensitive(std::string name, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_CHECK_USER_NAME_CASE_SENSITIVE, std::make_pair(std::string("name"), std::move(name)),
                  std::move(callback), false);
}

void NetworkFeatures::checkUserNameCaseInsensitive(std::string name, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_CHECK_USER_NAME_CASE_INSENSITIVE,
                  std::make_pair(std::string("name"), std::move(name)), std::move(callback), false);
}

void NetworkFeatures::changePassword(std::string password, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_CHANGE_PASSWORD, std::make_pair(std::string("password"), std::move(password)),
                  std::move(callback), true);
}

void NetworkFeatures::signInWithEmail(std::string email, ResponseCallback callback) {
    gs::Object o = withCode(NetworkCore::ACTION_EMAIL_SIGNIN);
    o.putText("email", email)
        .putText("uVer", services.appVersion ? services.appVersion() : std::string())
        .putBool("isVrK", services.isVrkEdition && services.isVrkEdition());
    requestWithoutResend(o, std::move(callback));
}

void NetworkFeatures::adReward(std::string lootName, std::int32_t count, std::int32_t random) {
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_PICKUP_REWARD,
                                            [lootName, count, random](gs::Object& o) {
                                                o.putText("l", lootName).putInt("l2", count).putInt("l3", random);
                                            }),
                                   {}, Applies::Once);
    call.onAnswer = [](const gs::Object&) {
        if (services.playRewardEffect) services.playRewardEffect();
    };
    requestWithResend(std::move(call));
}

void NetworkFeatures::startFunWheel(ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_START_FUN_WHEEL, {}, std::move(callback), true);
}

void NetworkFeatures::claimFunWheel() { notify(withCode(NetworkCore::ACTION_CLAIM_FUN_WHEEL), Transport::Tcp, false); }

void NetworkFeatures::pingTournamentWaitingScreen(ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_PING_WAITING_SCREEN, {}, std::move(callback), false);
}

} // namespace game

#include "BuiltinHandlers.h"

#include "gameserver_server/GameServer.h"

namespace servers::game {

void registerBuiltinHandlers(GameServer& server) {
  // Settings reply: client version, policy, apk version, quest giver levels, last login time and the
  // "|"-separated settings text of at least twenty fields.
  server.onRequest(305, [](const Request& r) {
    std::string settings = "1";
    for (int i = 1; i < 20; ++i) settings += "|0";
    gs::Object a;
    a.putShort("a", 305)
        .putTextArray("settings", {"1", "0", "1", "1,5,10", "0", settings})
        .putInt("cnt", 0);
    r.reply(std::move(a));
  });
}

}  // namespace servers::game

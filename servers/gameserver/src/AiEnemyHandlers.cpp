// The server's record of the AI enemies of each room. Handlers run on the server thread only.

#include "AiEnemyHandlers.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gameserver_server/GameServer.h"
#include "gameserver_server/LootHandlers.h"

namespace servers::game {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int16_t ACTION_REQ_NEW_AI_TARGET = 117;
constexpr std::int16_t ACTION_ANNOUNCE_AI_STATS = 119;
constexpr std::int16_t ACTION_ANNOUNCE_AI_HURT_ANIM = 120;
constexpr std::size_t MAX_NAME = 64;
constexpr std::size_t MAX_AIS_PER_ROOM = 64;  // the one named longest ago is forgotten first
constexpr std::size_t MAX_ROOMS = 256;        // rooms nobody is in are forgotten first
// A new target per AI at most this often, whoever asks (clients ask at most every 5 s each).
constexpr auto TARGET_GAP = std::chrono::milliseconds(1000);

struct Ai {
  std::string aiName;
  std::string controller;
  Clock::time_point touched;
  Clock::time_point lastTarget{};
};

class AiEnemies {
 public:
  explicit AiEnemies(GameServer& server) : server_(server) {}

  void onHurt(const Request& r) {
    const std::string *id, *aiName;
    if (!valid(r, id, aiName)) return;
    const auto users = server_.usersInRoom(r.roomName);
    claim(r, *id, *aiName, users);
    gs::Object out;
    out.putShort("a", ACTION_ANNOUNCE_AI_HURT_ANIM).putText("id", *id).putText("aiName", *aiName);
    for (const std::string& user : users)
      if (user != r.userName) server_.sendTo(user, out, r.userName);
  }

  void onNewTarget(const Request& r) {
    const std::string *id, *aiName;
    if (!valid(r, id, aiName)) return;
    const auto users = server_.usersInRoom(r.roomName);
    Ai& ai = claim(r, *id, *aiName, users);
    const auto now = Clock::now();
    if (ai.lastTarget != Clock::time_point{} && now - ai.lastTarget < TARGET_GAP) return;
    ai.lastTarget = now;
    gs::Object out;
    out.putShort("a", ACTION_REQ_NEW_AI_TARGET).putText("id", *id).putText("aiName", ai.aiName).putText("target", r.userName);
    for (const std::string& user : users) server_.sendTo(user, out);
  }

 private:
  bool valid(const Request& r, const std::string*& id, const std::string*& aiName) const {
    id = r.params.getText("id");
    aiName = r.params.getText("aiName");
    if (!id || !aiName || id->empty() || aiName->empty() || id->size() > MAX_NAME || aiName->size() > MAX_NAME) {
      server_.log("ai request " + std::to_string(r.code) + " from " + r.userName + " refused: malformed");
      return false;
    }
    return !r.roomName.empty();
  }

  // The AI as the room knows it; a new one, or one whose driver left, is driven by the asker from now on
  // and the room is told.
  Ai& claim(const Request& r, const std::string& id, const std::string& aiName, const std::vector<std::string>& users) {
    forgetEmptyRooms();
    auto& ais = rooms_[r.roomName];
    auto it = ais.find(id);
    if (it == ais.end()) {
      if (ais.size() >= MAX_AIS_PER_ROOM) {
        ais.erase(std::min_element(ais.begin(), ais.end(),
                                   [](const auto& a, const auto& b) { return a.second.touched < b.second.touched; }));
      }
      it = ais.emplace(id, Ai{aiName, {}, Clock::now()}).first;
      if (auto ledger = server_.lootLedger()) ledger->aiEnemyMet(aiName, users);
    }
    Ai& ai = it->second;
    ai.touched = Clock::now();
    if (std::find(users.begin(), users.end(), ai.controller) == users.end()) {
      ai.controller = r.userName;
      announceDriver(id, ai, users);
    }
    return ai;
  }

  // The server does not follow an AI's life or stats: health 0 leaves every client's own, and the position
  // is its driver's, where the AI fights.
  void announceDriver(const std::string& id, const Ai& ai, const std::vector<std::string>& users) {
    const auto at = server_.userPosition(ai.controller).value_or(std::array<float, 3>{0, 0, 0});
    gs::Object out;
    out.putShort("a", ACTION_ANNOUNCE_AI_STATS).putText("id", id).putText("aiName", ai.aiName)
        .putFloatArray("dest", {at[0], at[1], at[2]}).putFloatArray("pos", {at[0], at[1], at[2]})
        .putFloat("health", 0).putFloat("maxHealth", 0).putFloat("strength", 0)
        .putInt("atk1lvl", 0).putInt("atk2lvl", 0).putInt("atk3lvl", 0).putText("sender", ai.controller);
    for (const std::string& user : users) server_.sendTo(user, out);
    server_.log("ai " + id + " " + ai.aiName + " driven by " + ai.controller);
  }

  void forgetEmptyRooms() {
    if (rooms_.size() < MAX_ROOMS) return;
    std::erase_if(rooms_, [this](const auto& room) { return server_.usersInRoom(room.first).empty(); });
    while (rooms_.size() >= MAX_ROOMS) rooms_.erase(rooms_.begin());
  }

  GameServer& server_;
  std::map<std::string, std::map<std::string, Ai>> rooms_;
};

}  // namespace

void registerAiEnemyHandlers(GameServer& server) {
  auto ais = std::make_shared<AiEnemies>(server);
  server.onRequest(ACTION_ANNOUNCE_AI_HURT_ANIM, [ais](const Request& r) { ais->onHurt(r); });
  server.onRequest(ACTION_REQ_NEW_AI_TARGET, [ais](const Request& r) { ais->onNewTarget(r); });
}

}  // namespace servers::game

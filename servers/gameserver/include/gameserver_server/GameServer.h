#pragma once
// Stand-in game server: speaks the wire codec on TCP and UDP, one zone, rooms made on demand, users and
// their variables, relays of broadcasts, proximity, MMO items, private and administrator messages, and
// answers to extension requests by action code. Runs on its own thread; every handler runs on that thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameserver_server/Store.h"
#include "gswire/Codec.h"
#include "gswire/Value.h"

namespace servers::game {

struct ServerConfig {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: an ephemeral port; the datagram socket takes the same number
  std::string zone = "qor";
  int roomCapacity = 50;
  float proximityRadius = 50.0f;
  std::string databasePath = ":memory:";
  // The token every login must present under "req" until the user got a session token. Empty: world and
  // pre-login logins are all refused.
  gs::Bytes loginToken;
  bool failUdpInit = false;
  // Requests that must not run twice (purchases, trades...) repeated with the same fields within this
  // window get the first answer again.
  std::chrono::milliseconds resendWindow{15000};  // test switch: answer every datagram initialisation with a failure
  gs::Limits limits;
  std::function<void(std::string_view)> log;  // default: stderr
};

// Action codes only the server sends; a client message with one of them is never relayed.
bool isServerOnlyCode(std::int16_t code);

class GameServer;

// One extension request as a handler sees it; valid only during the handler call (copy what must outlive it).
struct Request {
  GameServer& server;
  std::int32_t userId;
  std::string userName;
  std::string roomName;  // empty when the user is in no room
  bool preLogin;         // logged in as "UnAuthed..."
  bool viaUdp;
  std::int16_t code;
  const gs::Object& params;
  std::string command;   // the extension: "c" to the room, "z" to the zone

  // Answers the requester (an extension response whose params are the answer). "a" is added when missing.
  void reply(gs::Object answer) const;
};
using Handler = std::function<void(const Request&)>;

// Scripted answers for tests, by action code.
struct Script {
  enum class Mode { Answer, NoAnswer, Late, Twice, Batched };
  Mode mode = Mode::Answer;
  std::vector<gs::Object> answers;  // Answer, Late, Twice: the first; Batched: all of them under "q"
  std::chrono::milliseconds delay{0};
};

class GameServer {
 public:
  explicit GameServer(ServerConfig config);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds and starts the server thread; false when the ports cannot be bound.
  bool start();
  void stop();
  bool running() const;
  std::uint16_t port() const;
  std::uint16_t udpPort() const;
  const ServerConfig& config() const;

  // Handlers by action code (replacing an earlier one). Built-in ones: 320 room join, 433-435 MMO items,
  // 305 settings, 200/205 state storage. Register before start() or from a handler.
  void onRequest(std::int16_t code, Handler handler);
  void script(std::int16_t code, Script script);
  void clearScript(std::int16_t code);

  // Injection for tests and tools; safe from any thread.
  void sendAdminMessage(std::string text, std::optional<std::string> toUser = {});
  // A private message of the server itself (sent as no user, under the administrator's name) on behalf of a
  // player, who travels as "from". False when the recipient is not online.
  bool sendServerPrivateMessage(std::string toUser, std::string onBehalfOf, std::string text, gs::Object params = {});
  void pushMessage(std::string userName, gs::Object message);
  void sendPublicMessage(std::string roomName, std::string senderName, std::string text);
  void dropConnection(std::string userName);

  // Queues an action message for a player (answered by code 28, removed by the save that lists its id);
  // a player online gets the "waiting" notice 44. Returns the message id.
  std::int64_t queueActionMessage(std::string userName, std::int32_t type, std::string body, std::string extra = {});

  // Account password for the state load, kept as a libsodium hash. Tests and account handlers.
  bool setAccountPassword(std::string_view account, std::string_view password);

  // Called from handlers (server thread).
  bool sendTo(std::string_view userName, const gs::Object& message, std::string_view sender = {});
  std::vector<std::string> usersInRoom(std::string_view roomName) const;
  Store& store();

  // Inspection for tests; safe from any thread.
  std::vector<gs::Object> received(std::int16_t code) const;
  std::optional<gs::Object> userVariables(std::string userName) const;
  std::size_t sessionCount() const;
  std::size_t keepAliveCount() const;  // zone-level "test" requests

 private:
  friend struct Request;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace servers::game

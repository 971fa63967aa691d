#pragma once
// Stand-in game server: speaks the wire codec on TCP and UDP, one zone, rooms made on demand, users and
// their variables, relays of broadcasts, proximity, MMO items, private and administrator messages, and
// answers to extension requests by action code. Runs on its own thread; every handler runs on that thread.

#include <array>
#include <chrono>
#include <cstddef>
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

// The time the server's own limits count in (a clan war's length, a trade's, how long a request or a
// challenge stays open): the steady clock in the running server, another one where time must move on at will.
class ServerClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~ServerClock() = default;
  virtual time_point now() const = 0;
};
// The steady clock.
std::shared_ptr<const ServerClock> steadyServerClock();

struct ServerConfig {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: an ephemeral port; the datagram socket takes the same number
  std::string zone = "qor";
  int roomCapacity = 50;
  float proximityRadius = 50.0f;
  std::string databasePath = ":memory:";
  // The client's shared token a pre-login ("UnAuthed...") login presents under "req"; empty: those are
  // refused. A world login always needs the session token the server issued to that account.
  gs::Bytes loginToken;
  bool failUdpInit = false;  // test switch: answer every datagram initialisation with a failure
  // Developer switch: the test-car request (436) places a car where the asker stands; off, it is ignored.
  bool testVehicles = false;
  // The client's item templates (its resources folder): every grant must name one, else start() fails and
  // logs which. Empty: not checked.
  std::string clientTemplates;
  // Developer switch: MMO items (433) one session may place at once. The game's client places none; 0
  // refuses them all.
  std::size_t clientItemsPerSession = 0;
  // Requests that must not run twice (purchases, trades...) repeated with the same fields within this
  // window get the first answer again.
  std::chrono::milliseconds resendWindow{15000};
  gs::Limits limits;
  // Hostile or broken peers: a connection must log in this soon, and a frame begun must be complete this
  // soon, else the connection is closed.
  std::chrono::milliseconds loginTimeout{10000};
  std::chrono::milliseconds frameTimeout{30000};
  std::size_t maxConnections = 4096;  // more are accepted and closed at once
  // Bytes of unfinished frames held per connection: small until a world login, then enough for a save piece.
  std::size_t maxBufferedBytes = 64u << 10;
  std::size_t maxBufferedBytesInWorld = 2u << 20;
  // All connections together: unfinished frames read and frames waiting to be written. The connection that
  // would go over it while holding more than maxBufferedBytes of its own is closed.
  std::size_t maxBufferedBytesTotal = 256u << 20;
  // Requests of a pre-login connection (look-ups, new accounts...): a burst, then a steady rate; the rest
  // are refused. Credential checks (state loads, passwords) are held by their own limits instead.
  double preLoginRequestsPerSecond = 5;
  double preLoginRequestBurst = 30;
  // Once this much waits to be written to a connection, a relayed move replaces the same mover's move still
  // waiting there instead of queueing behind it.
  std::size_t coalesceMovesAfterBytes = 32u << 10;
  // The request log the tests and tools read keeps this many recent requests (and at most this many bytes).
  std::size_t requestLogEntries = 4096;
  std::size_t requestLogBytes = 16u << 20;
  std::size_t maxSaveBytes = 8u << 20;  // the pieces of one save in progress
  // Password checks run on these threads; at most this many wait at once, further ones are refused.
  // After the first two failed credential checks of a connection or a peer address, each failure doubles
  // the wait before its next check, from this (up to 30 s); the tenth failure cuts the connection.
  std::chrono::milliseconds credentialBackoff{100};
  int passwordThreads = 2;
  std::size_t maxPendingPasswordChecks = 16;
  std::function<void(std::string_view)> log;  // default: stderr
  // What the server's limits read the time from; null reads the steady clock.
  std::shared_ptr<const ServerClock> clock = steadyServerClock();
  // How often the handlers' periodic checks run (onTick).
  std::chrono::milliseconds tickPeriod{1000};
};

// Action codes only the server sends; a client message with one of them is never relayed.
bool isServerOnlyCode(std::int16_t code);

class GameServer;
class LootLedger;
struct Beating;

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
  // The account the session has proven to be: a world session's own name; for a pre-login session the
  // account a sign-in or a password check opened, else empty.
  std::string account;

  // Answers the requester (an extension response whose params are the answer). "a" is added when missing.
  void reply(gs::Object answer) const;
  // A pre-login session has proven to be this account (a world session stays its own account).
  void signIn(std::string account) const;
  // An answer given later, from the server thread (after work off it); dropped if the session is gone.
  struct Later {
    GameServer* server;
    std::int32_t userId;
    std::int16_t code;
    void reply(gs::Object answer) const;
    void signIn(std::string account) const;
    // The session is still the one that asked (not closed, not logged out).
    bool alive() const;
  };
  Later later() const { return Later{&server, userId, code}; }
};
using Handler = std::function<void(const Request&)>;

// One request of the request log.
struct ReceivedRequest {
  std::uint64_t number;  // counts every request the server logged, from 1
  std::int16_t code;
  std::string sender;    // the name the sender's session logged in as
  gs::Object params;
};

// Peer text made safe for a log line: control characters and backslashes escaped.
std::string escapeForLog(std::string_view text);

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
  // A fresh world-login token for the account (the state load issues one); only its hash is kept.
  gs::Bytes issueSessionToken(std::string_view account);

  // Checks an account's credential off the server thread; `done` runs on the server thread (at once when
  // it is the credential last checked right on this session). Failed attempts slow further ones down per
  // account and per connection, and past a cap they are refused without a check, as are checks while too
  // many wait.
  void checkCredential(const Request& r, std::string account, std::string password, std::function<void(bool ok)> done);
  // Runs `work` off the server thread, then what it returns on the server thread.
  void offThread(std::function<std::function<void()>()> work);
  // Called on the server thread when a session ends (closed or logged out), with its id.
  void onSessionEnd(std::function<void(std::int32_t userId)> f);
  // Called on the server thread for each relayed death of a player whom others in the room fought lately
  // (after the loot of it is placed).
  void onPlayerBeaten(std::function<void(const Beating&)> f);
  // Called on the server thread for each relayed hit of one player on another in the same room (the hitter's
  // own session, the one hit named by the relay), after the relay is noted and before it goes out.
  void onPlayerHit(std::function<void(const std::string& roomName, const std::string& hitter, const std::string& hit)> f);
  // Called on the server thread every tickPeriod: limits that run out while nobody asks anything.
  void onTick(std::function<void()> f);
  // The time of the configured clock.
  ServerClock::time_point now() const;

  // Called from handlers (server thread).
  bool sendTo(std::string_view userName, const gs::Object& message, std::string_view sender = {});
  std::vector<std::string> usersInRoom(std::string_view roomName) const;
  // A line of the server's log (escaped; the configured sink, else standard error). Safe from any thread.
  void log(std::string_view line) const;
  // Spends one relayed death of an NPC the session controlled, of that name and credited to that killer;
  // the dead NPC's level as announced, none when there is no such death. Handlers only (server thread).
  std::optional<int> takeNpcDeath(std::int32_t userId, std::string_view npcName, std::string_view killer);
  // The server answered the session a spawn list or a quest: the NPCs it announces from now on are its own
  // spawns. Handlers only.
  void allowNpcSpawns(std::int32_t userId);
  // A refusal's log line (escaped), rate-limited per player and kind. Safe from any thread.
  void logRefusal(const std::string& who, std::string_view kind, const std::string& line);
  // An item the server itself puts into a room (no session owns it, so no client moves or deletes it); its
  // id, or -1 when no such room is open. Safe from any thread.
  // `extraVars` are further variables of the item (a car's serial "sn"); its template name is not among them.
  std::int32_t placeRoomItem(std::string roomName, std::string prefabName, float x, float y, float z,
                             gs::Object extraVars = {});
  // Takes out of the room the server's own item of that id and template; false when there is none (taken
  // before, never placed, or someone else's). Safe from any thread.
  bool takeRoomItem(std::string roomName, std::int32_t id, std::string prefabName);
  Store& store();
  // A template name the server hands clients (a grant, a prize, a placed item) and where it comes from;
  // start() checks them against the client's templates. Before start().
  void declareGrant(std::string templateName, std::string where);
  std::vector<std::pair<std::string, std::string>> grants() const;
  // The ledger of the loot the server vouches for (the claim handlers' own); none before it is made.
  std::shared_ptr<LootLedger> lootLedger() const;

  // Inspection for tests and tools; safe from any thread. The recent requests of a code, oldest first.
  std::vector<gs::Object> received(std::int16_t code) const;
  // Requests of a code numbered above `after` still in the log, at most the `newest` last of them.
  std::vector<ReceivedRequest> receivedSince(std::int16_t code, std::uint64_t after,
                                             std::size_t newest = SIZE_MAX) const;
  std::optional<gs::Object> userVariables(std::string userName) const;
  // Where a logged-in user last moved to in its room; none before its first move.
  std::optional<std::array<float, 3>> userPosition(std::string_view userName) const;
  std::size_t sessionCount() const;
  std::size_t keepAliveCount() const;  // zone-level "test" requests
  struct RelayStats {
    std::uint64_t coalescedMoves = 0;  // relayed moves a newer move of the same player replaced in a queue
    std::size_t queuedBytes = 0;       // bytes waiting to be written, over all connections
    std::size_t bufferedBytes = 0;     // what the buffer budget counts: unfinished frames read and queuedBytes
  };
  RelayStats relayStats() const;
  // Answers of applied-once requests kept for resends (each dropped once its resend window is over).
  std::size_t rememberedAnswerCount() const;

 private:
  friend struct Request;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace servers::game

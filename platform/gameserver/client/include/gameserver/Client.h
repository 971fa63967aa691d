#pragma once
// Client of the game server: one TCP connection with an optional datagram channel, login to a zone, the
// room the server puts the user in, users and their variables, extension requests and responses, messages,
// proximity lists and MMO items.
//
// No I/O happens outside processEvents(): sends are queued and flushed there, received messages are decoded
// there (within a per-frame budget) and the resulting events are dispatched there, in arrival order, on the
// caller's thread. The client starts no threads.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameserver/Entities.h"
#include "gswire/Codec.h"
#include "gswire/Value.h"

namespace gs {

struct Config {
  std::string host = "127.0.0.1";
  std::string udpHost;              // empty: same as host
  std::uint16_t port = 9933;        // stream
  std::uint16_t udpPort = 9933;     // datagrams
  std::uint16_t httpPort = 7777;    // kept as configuration; the client does not use it
  std::uint16_t httpsPort = 8443;   // likewise
  bool useTunnelling = false;       // likewise; only the socket mode exists
  std::string zone = "qor";
  bool debug = false;               // log every message sent and received (secrets hidden)
  Limits limits;
  // Receive budget of one processEvents call; what is left waits for the next call.
  std::size_t receiveBudgetBytes = 256 * 1024;
  std::size_t receiveBudgetMessages = 200;
  double connectTimeoutSeconds = 10;
  double udpInitTimeoutSeconds = 3;
};

enum class EventKind : std::uint8_t {
  Connection,            // success
  ConnectionLost,        // reason
  Login,                 // user, params
  LoginError,            // errorMessage, errorCode
  RoomJoin,              // room
  RoomJoinError,         // errorMessage, errorCode
  UserEnterRoom,         // user, room
  UserExitRoom,          // user, room
  UdpInit,               // success
  PingPong,              // lagValue
  ExtensionResponse,     // cmd, params, sender (relays: the sender as the server knows it)
  UserVariablesUpdate,   // user, changedVars
  PublicMessage,         // sender, message, params, room
  PrivateMessage,        // sender, message, params
  AdminMessage,          // sender, message, params
  ProximityListUpdate,   // addedUsers, removedUsers, addedItems, removedItems
  MMOItemVariablesUpdate,// mmoItem, changedVars
};
inline constexpr std::size_t EVENT_KIND_COUNT = 17;
std::string_view eventKindName(EventKind kind);

// Reasons of ConnectionLost.
inline constexpr std::string_view REASON_MANUAL = "manual";      // disconnect() or killConnection()
inline constexpr std::string_view REASON_UNKNOWN = "unknown";    // the peer closed or the socket failed
inline constexpr std::string_view REASON_KICK = "kick";          // the server sent us away
inline constexpr std::string_view REASON_BAD_DATA = "badData";   // a malformed message was received

struct Event {
  Event() = default;
  explicit Event(EventKind k) : kind(k) {}

  EventKind kind{};
  bool success = false;
  std::string reason;
  std::string errorMessage;
  std::int16_t errorCode = 0;
  UserPtr user;
  RoomPtr room;
  UserPtr sender;
  std::string message;
  std::string cmd;
  std::optional<Object> params;
  std::vector<std::string> changedVars;
  std::vector<UserPtr> addedUsers, removedUsers;
  std::vector<MMOItemPtr> addedItems, removedItems;
  MMOItemPtr mmoItem;
  std::int32_t lagValue = 0;  // ms
};

enum class LogLevel : std::uint8_t { Debug, Info, Warning, Error };
using LogCallback = std::function<void(LogLevel, std::string_view)>;
using Listener = std::function<void(const Event&)>;
using ListenerId = std::uint64_t;

class Client {
 public:
  explicit Client(Config config = {}, LogCallback log = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  static std::string_view version();
  std::string_view connectionMode() const;  // "socket"
  const Config& config() const { return config_; }
  Config& config() { return config_; }
  void setLogger(LogCallback log);

  // Listeners; removing one during a dispatch takes effect at once, adding one from the next event.
  ListenerId addEventListener(EventKind kind, Listener listener);
  void removeEventListener(EventKind kind, ListenerId id);
  void removeAllEventListeners();

  // Connection. connect() starts an attempt; its Connection event follows from processEvents().
  void connect();
  void connect(std::string_view host, std::uint16_t port);
  bool isConnected() const;
  bool isConnecting() const;
  // Closes the connection; a ConnectionLost event with "manual" follows when it was connected.
  void disconnect();
  // Closes the sockets at once without any event; never fails.
  void killConnection() noexcept;

  // Runs all I/O and dispatches queued events. Call once a frame.
  void processEvents();

  // Session.
  void login(std::string_view userName, std::string_view password, std::string_view zone, Object params = {});
  void logout();
  void initUdp();
  bool isUdpAvailable() const;
  // The zone answered this connection's login (until it closes or logs out).
  bool isLoggedIn() const { return loggedIn_; }
  // Ping-pong: every interval seconds while logged in; 0 switches it off.
  void enableLagMonitor(bool on, double intervalSeconds = 4.0);

  // Extension requests: to a room (command "c") or to the zone (room none, command "z"). A room request may
  // travel as a datagram when the channel is initialised; zone requests never do.
  void sendExtensionRequest(std::string_view cmd, const Object& params, const RoomPtr& room = nullptr,
                            bool useUdp = false);
  // Each variable is written whole; a null value deletes the variable.
  void setUserVariables(const Object& variables);
  // The text is cut to 650 characters.
  void sendPrivateMessage(std::string_view text, std::int32_t recipientId, std::optional<Object> params = {});

  // State.
  UserPtr mySelf() const { return me_; }
  RoomPtr currentRoom() const { return currentRoom_; }
  RoomPtr lastJoinedRoom() const { return lastJoinedRoom_; }
  const std::vector<RoomPtr>& joinedRooms() const { return rooms_; }
  RoomPtr roomById(std::int32_t id) const;
  RoomPtr roomByName(std::string_view name) const;
  const UserManager& userManager() const { return users_; }
  MMOItemPtr mmoItemById(std::int32_t id) const;
  const std::string& currentZone() const { return zone_; }

  // Counters for tests and the log.
  std::size_t messagesReceived() const { return messagesReceived_; }
  std::size_t bytesQueued() const;

 private:
  struct Impl;
  void log(LogLevel level, std::string_view text) const;
  void queue(Event e);
  void handle(const Object& m, bool viaUdp);
  void sendObject(const Object& m);
  void lost(std::string_view reason);
  void dispatch();
  UserPtr userFrom(const Object& u, bool addToManager);
  MMOItemPtr itemFrom(const Object& o);

  Config config_;
  LogCallback log_;
  std::unique_ptr<Impl> impl_;
  struct Slot {
    ListenerId id;
    Listener fn;
  };
  std::vector<std::vector<Slot>> listeners_;
  ListenerId nextListener_ = 1;
  std::vector<Event> events_;

  UserPtr me_;
  RoomPtr currentRoom_, lastJoinedRoom_;
  std::vector<RoomPtr> rooms_;
  UserManager users_;
  std::vector<MMOItemPtr> items_;
  std::string zone_;
  std::size_t messagesReceived_ = 0;
  bool loggedIn_ = false;
  bool lagMonitor_ = false;
  double lagInterval_ = 4.0;
  std::chrono::steady_clock::time_point nextPing_{};
};

}  // namespace gs

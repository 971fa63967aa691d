/*
 * Runs the client as a state machine that moves only when the caller calls processEvents(). Public
 * calls change flags or append encoded messages to the outbox and datagram list; processEvents()
 * then resolves, connects, flushes, reads and decodes, and handle() turns each decoded message
 * into updated users, rooms and items plus a queued Event. dispatch() runs last and hands those
 * events to the listeners. The usual order is connect(), login() after the Connection event, and
 * initUdp() after the Login event. Every way of closing passes through Impl::closeSockets(), which
 * resets the connection state for the next attempt.
 */
#include "gameserver/Client.h"

#include <algorithm>
#include <array>
#include <asio.hpp>

#include "gswire/Protocol.h"

namespace gs {

using proto::MessageKind;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view VERSION = "marrowby-gs 1.0";

// Every outgoing message starts here, with its kind as a short under the same key that handle()
// reads on incoming ones.
Object envelope(MessageKind kind) {
  Object o;
  o.putShort(proto::KIND, static_cast<std::int16_t>(kind));
  return o;
}

// Cuts a UTF-8 text after max code points.
std::string cutCharacters(std::string_view text, std::size_t max) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted. With max 2
    // and the bytes 61 C3 A9 62, the count reaches 2 at C3, A9 is passed over, and 62 triggers the
    // cut at index 3, which keeps the two-byte character whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == max) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

// Accepts only an array of exactly three floats. A missing array or one of another size gives
// nullopt, on which the callers keep the point they already have.
std::optional<Vec3> pointFrom(const Object& o) {
  const auto* ap = o.getFloatArray("ap");
  if (!ap || ap->size() != 3) return std::nullopt;
  return Vec3{(*ap)[0], (*ap)[1], (*ap)[2]};
}

}  // namespace

std::string_view eventKindName(EventKind kind) {
  // Indexed by the enum's value, so the names must stand in the order of EventKind, and a new kind
  // needs its name at the same position.
  static constexpr std::string_view names[EVENT_KIND_COUNT] = {
      "connection",     "connectionLost",      "login",          "loginError",     "roomJoin",
      "roomJoinError",  "userEnterRoom",       "userExitRoom",   "udpInit",        "pingPong",
      "extensionResponse", "userVariablesUpdate", "publicMessage", "privateMessage", "adminMessage",
      "proximityListUpdate", "mmoItemVariablesUpdate"};
  auto i = static_cast<std::size_t>(kind);
  return i < EVENT_KIND_COUNT ? names[i] : "?";
}

// The sockets and everything that belongs to one connection. The state goes from Disconnected to
// Resolving in connect(), then to Connecting and Connected in processEvents(), and back to
// Disconnected only through closeSockets().
struct Client::Impl {
  enum class State { Disconnected, Resolving, Connecting, Connected };
  enum class Udp { Off, Pending, Ready };

  // Declared before the sockets because they are built on it; members are destroyed in reverse
  // order, so it also outlives them.
  asio::io_context io;
  asio::ip::tcp::socket tcp{io};
  asio::ip::udp::socket udp{io};
  State state = State::Disconnected;
  Udp udpState = Udp::Off;
  Clock::time_point connectDeadline{}, udpDeadline{}, udpResend{};
  // Taken from the login answer and sent as "ut" in every datagram, both the UdpInit ones and
  // extension requests.
  std::int64_t udpToken = 0;
  FrameReader reader;
  // Encoded frames back to back. After a partial write the front may be the middle of a frame, so
  // new data may only be appended.
  Bytes outbox;
  std::vector<Bytes> datagrams;
  // Shared by stream and datagram reads, so one stream read takes at most this many bytes.
  std::array<std::uint8_t, MAX_DATAGRAM_BYTES + 1> buffer{};
  // Set by the connect handler, which runs only while io is polled. Draining a cancelled attempt
  // in closeSockets() can set it too, which is why connect() clears it.
  bool connectDone = false;
  asio::error_code connectError;

  // Before a connection is closed on purpose, what was queued goes out, as far as the socket takes it now.
  void sendQueued() noexcept {
    // The socket was made non-blocking on connecting, so a full send buffer ends the loop as an
    // error instead of waiting. Only the stream is served; queued datagrams are not sent here.
    if (state != State::Connected || !tcp.is_open()) return;
    asio::error_code ec;
    std::size_t sent = 0;
    while (sent < outbox.size()) {
      const std::size_t n = tcp.write_some(asio::buffer(outbox.data() + sent, outbox.size() - sent), ec);
      if (ec) break;
      sent += n;
    }
  }

  void closeSockets() noexcept {
    asio::error_code ec;
    if (tcp.is_open()) {
      // Errors land in ec and are ignored, since the peer may have closed first and the socket has
      // to go either way.
      tcp.shutdown(asio::socket_base::shutdown_both, ec);
      tcp.close(ec);
    }
    if (udp.is_open()) udp.close(ec);
    // Drop any handler of a cancelled connect before the next attempt.
    try {
      // Closing the socket completes a pending connect with an error, and its handler refers to
      // this Impl, so it is run here while the Impl still exists. An io_context that ran out of
      // work ignores poll() until restarted, hence the restart before; the one after leaves it
      // ready for the next attempt.
      io.restart();
      io.poll();
      io.restart();
    } catch (...) {
    }
    state = State::Disconnected;
    udpState = Udp::Off;
    // Left in place, the rest of a half-sent frame would open the next connection's stream.
    outbox.clear();
    datagrams.clear();
  }
};

// One listener list per EventKind is made up front, so a kind can index listeners_ directly.
Client::Client(Config config, LogCallback log)
    : config_(std::move(config)), log_(std::move(log)), impl_(std::make_unique<Impl>()),
      listeners_(EVENT_KIND_COUNT) {}

Client::~Client() { killConnection(); }

std::string_view Client::version() { return VERSION; }
std::string_view Client::connectionMode() const { return "socket"; }
void Client::setLogger(LogCallback log) { log_ = std::move(log); }

void Client::log(LogLevel level, std::string_view text) const {
  if (log_) log_(level, text);
}

// Ids count up from 1 across all kinds and are not reused, so 0 can serve a caller as "no
// listener".
ListenerId Client::addEventListener(EventKind kind, Listener listener) {
  ListenerId id = nextListener_++;
  listeners_[static_cast<std::size_t>(kind)].push_back({id, std::move(listener)});
  return id;
}

// The kind must be the one the listener was added under; an id not found there changes nothing.
void Client::removeEventListener(EventKind kind, ListenerId id) {
  std::erase_if(listeners_[static_cast<std::size_t>(kind)], [&](const Slot& s) { return s.id == id; });
}

void Client::removeAllEventListeners() {
  for (auto& l : listeners_) l.clear();
}

void Client::queue(Event e) { events_.push_back(std::move(e)); }

// ---------------------------------------------------------------- connection

void Client::connect() {
  if (impl_->state != Impl::State::Disconnected) {
    log(LogLevel::Warning, "connect ignored: already connected or connecting");
    return;
  }
  // A fresh reader drops any partial frame of the previous connection and picks up the limits as
  // configured now.
  impl_->reader = FrameReader(config_.limits);
  impl_->state = Impl::State::Resolving;
  impl_->connectDone = false;
  // The time runs from this call, so a delay before the next processEvents() counts against it.
  // The cast is needed because fractional seconds do not convert to clock ticks implicitly.
  impl_->connectDeadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config_.connectTimeoutSeconds));
}

void Client::connect(std::string_view host, std::uint16_t port) {
  // Stored in the configuration, so a later connect() without arguments goes to the same host and
  // port.
  config_.host = std::string(host);
  config_.port = port;
  connect();
}

bool Client::isConnected() const { return impl_->state == Impl::State::Connected; }
bool Client::isConnecting() const {
  return impl_->state == Impl::State::Resolving || impl_->state == Impl::State::Connecting;
}
bool Client::isUdpAvailable() const { return impl_->udpState == Impl::Udp::Ready; }

void Client::disconnect() {
  // Both answers are taken before closeSockets() resets the state, as they decide which event is
  // queued.
  bool was = isConnected();
  bool trying = isConnecting();
  // Must come before closeSockets(), which empties the outbox; this is how a logout() directly
  // followed by disconnect() can still reach the server.
  impl_->sendQueued();
  impl_->closeSockets();
  loggedIn_ = false;
  // Only the current membership is dropped. me_, users_ and items_ stay readable until the next
  // accepted login, and lastJoinedRoom_ until the next room join.
  currentRoom_.reset();
  rooms_.clear();
  // A running attempt ends with a failed Connection event, because the caller is still waiting for
  // one; an idle client queues nothing.
  if (was) {
    Event e{EventKind::ConnectionLost};
    e.reason = std::string(REASON_MANUAL);
    queue(std::move(e));
  } else if (trying) {
    Event e{EventKind::Connection};
    e.success = false;
    queue(std::move(e));
  }
}

void Client::killConnection() noexcept {
  // An exception leaving a noexcept function would end the process, and the destructor relies on
  // this call too.
  try {
    impl_->closeSockets();
    loggedIn_ = false;
    currentRoom_.reset();
    rooms_.clear();
  } catch (...) {
  }
}

void Client::lost(std::string_view reason) {
  // Makes repeated calls harmless: the first one closes and queues the event, and later ones find
  // the client already disconnected, so one loss gives one event.
  if (impl_->state == Impl::State::Disconnected) return;
  impl_->closeSockets();
  loggedIn_ = false;
  currentRoom_.reset();
  rooms_.clear();
  Event e{EventKind::ConnectionLost};
  e.reason = std::string(reason);
  queue(std::move(e));
}

std::size_t Client::bytesQueued() const {
  std::size_t n = impl_->outbox.size();
  for (const auto& d : impl_->datagrams) n += d.size();
  return n;
}

// ---------------------------------------------------------------- sending

void Client::sendObject(const Object& m) {
  if (config_.debug) log(LogLevel::Debug, "send " + m.dump());
  // Only appends to the outbox. The bytes leave in the flush of processEvents() or, on a manual
  // close, in sendQueued().
  encodeFrame(m, impl_->outbox);
}

void Client::login(std::string_view userName, std::string_view password, std::string_view zone, Object params) {
  if (!isConnected()) {
    log(LogLevel::Warning, "login ignored: not connected");
    return;
  }
  Object m = envelope(MessageKind::Login);
  // An empty zone argument selects the configured zone.
  m.putText("u", userName).putText("pw", password).putText("z", zone.empty() ? config_.zone : zone);
  m.putObject("p", std::move(params));
  sendObject(m);
}

void Client::logout() {
  if (!isConnected()) return;
  sendObject(envelope(MessageKind::Logout));
  // Cleared without waiting for an answer, which stops the pings and makes initUdp() refuse. The
  // connection itself stays open for another login.
  loggedIn_ = false;
}

void Client::initUdp() {
  if (!isConnected() || !loggedIn_) {
    log(LogLevel::Warning, "datagram channel needs a login first");
    // success is false by default, so the caller sees the same event as after a timeout and needs
    // just one failure path.
    Event e{EventKind::UdpInit};
    queue(std::move(e));
    return;
  }
  // Until the server confirms, isUdpAvailable() is false and extension requests use the stream.
  // Calling this again on a ready channel starts the handshake over.
  impl_->udpState = Impl::Udp::Pending;
  auto now = Clock::now();
  impl_->udpDeadline =
      now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config_.udpInitTimeoutSeconds));
  impl_->udpResend = now;  // first datagram goes out in the next processEvents
}

void Client::enableLagMonitor(bool on, double intervalSeconds) {
  // Zero and negative intervals switch the monitor off as well. With nextPing_ set to now, the
  // first ping goes out in the next processEvents() that finds the client logged in.
  lagMonitor_ = on && intervalSeconds > 0;
  lagInterval_ = intervalSeconds;
  nextPing_ = Clock::now();
}

void Client::sendExtensionRequest(std::string_view cmd, const Object& params, const RoomPtr& room, bool useUdp) {
  if (!isConnected()) {
    log(LogLevel::Warning, "extension request dropped: not connected");
    return;
  }
  Object m = envelope(MessageKind::ExtensionRequest);
  m.putText("c", cmd).putObject("p", params);
  // The room id is what sets a room request apart; without "r" the message is a zone request.
  if (room) m.putInt("r", room->id());
  if (room && useUdp && isUdpAvailable()) {
    m.putLong("ut", impl_->udpToken);
    if (config_.debug) log(LogLevel::Debug, "send (udp) " + m.dump());
    // A datagram carries one bare payload, while sendObject() encodes a frame for the stream. The
    // size is checked on the encoded bytes because the token counts towards it.
    Bytes d = encodePayload(m);
    if (d.size() <= MAX_DATAGRAM_BYTES) {
      impl_->datagrams.push_back(std::move(d));
      return;
    }
    m.remove("ut");  // too big for one datagram: the stream takes it
  }
  sendObject(m);
}

// The variables of me_ are not touched here; they change when a UserVariables message for this
// user is handled.
void Client::setUserVariables(const Object& variables) {
  if (!isConnected()) {
    log(LogLevel::Warning, "user variables dropped: not connected");
    return;
  }
  Object m = envelope(MessageKind::SetUserVariables);
  m.putObject("v", variables);
  sendObject(m);
}

void Client::sendPrivateMessage(std::string_view text, std::int32_t recipientId, std::optional<Object> params) {
  if (!isConnected()) {
    log(LogLevel::Warning, "private message dropped: not connected");
    return;
  }
  Object m = envelope(MessageKind::PrivateMessage);
  // The cut counts characters, not bytes: 650 characters of four bytes each still make 2600 bytes.
  m.putInt("to", recipientId).putText("m", cutCharacters(text, proto::MAX_PRIVATE_TEXT));
  if (params) m.putObject("p", std::move(*params));
  sendObject(m);
}

// ---------------------------------------------------------------- state

RoomPtr Client::roomById(std::int32_t id) const {
  // rooms_ holds at most one room, since a join replaces the whole list.
  for (const auto& r : rooms_) {
    if (r->id() == id) return r;
  }
  return nullptr;
}

RoomPtr Client::roomByName(std::string_view name) const {
  for (const auto& r : rooms_) {
    if (r->name() == name) return r;
  }
  return nullptr;
}

MMOItemPtr Client::mmoItemById(std::int32_t id) const {
  for (const auto& i : items_) {
    if (i->id() == id) return i;
  }
  return nullptr;
}

// Turns a user entry of a message into the one shared User for it, so pointers that listeners hold
// see later updates. Gives null when the id or the name is missing.
UserPtr Client::userFrom(const Object& u, bool addToManager) {
  auto id = u.getInt("i");
  const std::string* name = u.getText("n");
  if (!id || !name) return nullptr;
  UserPtr user;
  // The own user is matched by id alone and must be tried first, as it is not kept in users_.
  if (me_ && me_->id() == *id) {
    user = me_;
  } else if (auto known = users_.userById(*id); known && known->name() == *name) {
    user = known;
  } else {
    // The same id under another name is a different user. If 7 was "ann" and now comes as "bob",
    // the old entry must go first, because users_.add() keeps a known user of that id; holders of
    // the old pointer keep "ann" unchanged.
    if (known) users_.remove(*id);
    user = std::make_shared<User>(*id, *name);
  }
  // A "v" here replaces the whole variable set, unlike the UserVariables message, which merges.
  // Without "v" or a point, the known values stay.
  if (const Object* vars = u.getObject("v")) user->mutableVariables() = *vars;
  if (auto p = pointFrom(u)) user->setAoiEntryPoint(p);
  if (addToManager && user != me_) users_.add(user);
  return user;
}

// Updates a known item in place or makes a new one, but does not store it; the Proximity case adds
// new ones to items_.
MMOItemPtr Client::itemFrom(const Object& o) {
  auto id = o.getInt("i");
  if (!id) return nullptr;
  MMOItemPtr item = mmoItemById(*id);
  if (!item) item = std::make_shared<MMOItem>(*id);
  if (const Object* vars = o.getObject("v")) item->mutableVariables() = *vars;
  if (auto p = pointFrom(o)) item->setAoiEntryPoint(p);
  return item;
}

// ---------------------------------------------------------------- receiving

void Client::handle(const Object& m, bool viaUdp) {
  // Counts every decoded message from both channels, including those rejected below.
  ++messagesReceived_;
  if (config_.debug) log(LogLevel::Debug, std::string(viaUdp ? "recv (udp) " : "recv ") + m.dump());
  auto kind = m.getShort(proto::KIND);
  // Logs and returns nothing, so "return malformed(...)" drops this one message while the
  // connection stays open.
  auto malformed = [&](std::string_view what) {
    log(LogLevel::Warning, std::string("malformed server message ignored: ") + std::string(what));
  };
  if (!kind) return malformed("no kind");
  // Datagrams only carry what may come late or twice without harm.
  if (viaUdp && *kind != static_cast<std::int16_t>(MessageKind::UdpInitOk) &&
      *kind != static_cast<std::int16_t>(MessageKind::ExtensionResponse))
    return malformed("datagram of a stream-only kind");

  switch (static_cast<MessageKind>(*kind)) {
    case MessageKind::LoginOk: {
      const Object* u = m.getObject("u");
      auto token = m.getLong("ut");
      if (!u || !token) return malformed("login");
      // Has to happen before userFrom(), which matches me_ by id alone and would otherwise return
      // the previous session's user with its old name.
      me_.reset();
      users_.clear();
      items_.clear();
      // Passing false keeps the own user out of users_; this is why lookups elsewhere check me_
      // separately.
      UserPtr user = userFrom(*u, false);
      if (!user) return malformed("login user");
      user->setMe(true);
      me_ = user;
      impl_->udpToken = *token;
      loggedIn_ = true;
      zone_ = config_.zone;
      Event e{EventKind::Login};
      e.user = me_;
      if (const Object* p = m.getObject("p")) e.params = *p;
      queue(std::move(e));
      return;
    }
    case MessageKind::LoginError:
    case MessageKind::RoomJoinError: {
      // Both errors share one layout. A missing text stays empty and a missing code becomes 0, so
      // the caller is told in any case.
      Event e{*kind == static_cast<std::int16_t>(MessageKind::LoginError) ? EventKind::LoginError
                                                                          : EventKind::RoomJoinError};
      if (const std::string* t = m.getText("e")) e.errorMessage = *t;
      e.errorCode = m.getShort("ec").value_or(0);
      queue(std::move(e));
      return;
    }
    case MessageKind::RoomJoin: {
      const Object* r = m.getObject("r");
      // Checked as a group, so the dereferences in the next line hold. Only the capacity is
      // optional, with 0 when absent.
      if (!r || !r->getInt("i") || !r->getText("n")) return malformed("room");
      auto room = std::make_shared<Room>(*r->getInt("i"), *r->getText("n"), r->getInt("c").value_or(0));
      // One room a user: the users of an earlier room are no longer known.
      users_.clear();
      if (const auto* list = r->getObjectArray("u")) {
        for (const Object& u : *list) {
          // Entries without id or name are skipped and the rest still join. The own entry resolves
          // to me_, so the room holds the same object as mySelf().
          if (UserPtr user = userFrom(u, true)) room->addUser(user);
        }
      }
      // One room a user: joining moves us out of any earlier one.
      rooms_.assign(1, room);
      currentRoom_ = room;
      // Unlike currentRoom_, this survives leaving the room and losing the connection.
      lastJoinedRoom_ = room;
      Event e{EventKind::RoomJoin};
      e.room = room;
      queue(std::move(e));
      return;
    }
    case MessageKind::UserEnterRoom: {
      const Object* u = m.getObject("u");
      auto roomId = m.getInt("r");
      if (!u || !roomId) return malformed("user enter");
      RoomPtr room = roomById(*roomId);
      // Messages about a room that is not joined are dropped without a log line.
      if (!room) return;
      UserPtr user = userFrom(*u, true);
      if (!user) return malformed("user enter user");
      room->addUser(user);
      Event e{EventKind::UserEnterRoom};
      e.user = user;
      e.room = room;
      queue(std::move(e));
      return;
    }
    case MessageKind::UserExitRoom: {
      auto roomId = m.getInt("r");
      auto userId = m.getInt("i");
      if (!roomId || !userId) return malformed("user exit");
      RoomPtr room = roomById(*roomId);
      if (!room) return;
      // Fetched before the removal, so the event can still carry the user.
      UserPtr user = room->userById(*userId);
      if (!user) return;
      room->removeUser(*userId);
      // When the own user leaves, the room itself goes and the other users stay known until the
      // next join or login. For anyone else only that user is forgotten. The local pointers keep
      // both objects alive for the event.
      if (user == me_) {
        std::erase(rooms_, room);
        if (currentRoom_ == room) currentRoom_.reset();
      } else {
        users_.remove(*userId);
      }
      Event e{EventKind::UserExitRoom};
      e.user = user;
      e.room = room;
      queue(std::move(e));
      return;
    }
    case MessageKind::UserVariables: {
      auto id = m.getInt("i");
      const Object* vars = m.getObject("v");
      if (!id || !vars) return malformed("user variables");
      // me_ is checked first because users_ does not hold it. Updates for unknown users are
      // ignored.
      UserPtr user = (me_ && me_->id() == *id) ? me_ : users_.userById(*id);
      if (!user) return;
      Event e{EventKind::UserVariablesUpdate};
      // Merges variable by variable: {hp: 5, buff: null} sets hp, removes buff, leaves the others
      // alone and reports both names in changedVars.
      for (std::size_t i = 0; i < vars->size(); ++i) {
        const std::string& name = vars->keyAt(i);
        if (vars->valueAt(i).isNull()) {
          user->mutableVariables().remove(name);
        } else {
          user->mutableVariables().put(name, vars->valueAt(i));
        }
        e.changedVars.push_back(name);
      }
      e.user = user;
      queue(std::move(e));
      return;
    }
    case MessageKind::ExtensionResponse: {
      Event e{EventKind::ExtensionResponse};
      if (const std::string* c = m.getText("c")) e.cmd = *c;
      const Object* p = m.getObject("p");
      if (!p) return malformed("extension response");
      e.params = *p;
      if (const std::string* s = m.getText("s")) {
        // The sender arrives as a bare name. It is looked up among the known users, then compared
        // with me_, and otherwise becomes a new User with id -1 that is not stored, so sender is
        // set whenever "s" was present.
        e.sender = users_.userByName(*s);
        if (!e.sender && me_ && me_->name() == *s) e.sender = me_;
        if (!e.sender) e.sender = std::make_shared<User>(-1, *s);
      }
      queue(std::move(e));
      return;
    }
    case MessageKind::PublicMessage:
    case MessageKind::PrivateMessageIn: {
      auto sid = m.getInt("s");
      const std::string* sn = m.getText("sn");
      const std::string* text = m.getText("m");
      if (!sid || !sn || !text) return malformed("message");
      bool isPublic = *kind == static_cast<std::int16_t>(MessageKind::PublicMessage);
      Event e{isPublic ? EventKind::PublicMessage : EventKind::PrivateMessage};
      UserPtr sender = (me_ && me_->id() == *sid) ? me_ : users_.userById(*sid);
      // A sender who is unknown, or whose id is known under another name, gets a User just for
      // this event; users_ stays as it is.
      if (!sender || sender->name() != *sn) sender = std::make_shared<User>(*sid, *sn);
      e.sender = sender;
      e.message = *text;
      if (const Object* p = m.getObject("p")) e.params = *p;
      // The message's own fields are not consulted for a room, so this is null when no room is
      // joined.
      if (isPublic) e.room = currentRoom_;
      queue(std::move(e));
      return;
    }
    case MessageKind::AdminMessage: {
      const std::string* text = m.getText("m");
      if (!text) return malformed("admin message");
      Event e{EventKind::AdminMessage};
      // A new object for each message, so admin senders must be compared by name and not by
      // pointer.
      e.sender = std::make_shared<User>(-1, std::string(proto::ADMIN_NAME));
      e.message = *text;
      if (const Object* p = m.getObject("p")) e.params = *p;
      queue(std::move(e));
      return;
    }
    // All four lists are optional, and entries without the needed fields are skipped. One event
    // covers the whole message, even when every list ends up empty.
    case MessageKind::Proximity: {
      Event e{EventKind::ProximityListUpdate};
      if (const auto* list = m.getObjectArray("au")) {
        for (const Object& u : *list) {
          if (UserPtr user = userFrom(u, true)) e.addedUsers.push_back(user);
        }
      }
      if (const auto* list = m.getObjectArray("ru")) {
        for (const Object& u : *list) {
          auto id = u.getInt("i");
          const std::string* name = u.getText("n");
          if (!id || !name) continue;
          // Only looked up, not removed: a user who moves out of range is still in the room, and
          // later variable updates must find them.
          UserPtr user = users_.userById(*id);
          e.removedUsers.push_back(user ? user : std::make_shared<User>(*id, *name));
        }
      }
      if (const auto* list = m.getObjectArray("ai")) {
        for (const Object& o : *list) {
          MMOItemPtr item = itemFrom(o);
          if (!item) continue;
          // itemFrom() returns the stored object for a known id, so only new items are appended
          // and items_ keeps one entry per id.
          if (!mmoItemById(item->id())) items_.push_back(item);
          e.addedItems.push_back(item);
        }
      }
      if (const auto* list = m.getObjectArray("ri")) {
        for (const Object& o : *list) {
          auto id = o.getInt("i");
          if (!id) continue;
          MMOItemPtr item = mmoItemById(*id);
          if (!item) item = std::make_shared<MMOItem>(*id);
          // Items, unlike users, are forgotten here, and later ItemVariables for them are ignored.
          // An item made just above for an unknown id matches nothing in the list.
          std::erase(items_, item);
          e.removedItems.push_back(item);
        }
      }
      queue(std::move(e));
      return;
    }
    case MessageKind::ItemVariables: {
      auto id = m.getInt("i");
      const Object* vars = m.getObject("v");
      if (!id || !vars) return malformed("item variables");
      MMOItemPtr item = mmoItemById(*id);
      if (!item) return;
      Event e{EventKind::MMOItemVariablesUpdate};
      for (std::size_t i = 0; i < vars->size(); ++i) {
        // The same merge as for user variables: null removes, anything else overwrites, and either
        // way the name is reported.
        if (vars->valueAt(i).isNull()) {
          item->mutableVariables().remove(vars->keyAt(i));
        } else {
          item->mutableVariables().put(vars->keyAt(i), vars->valueAt(i));
        }
        e.changedVars.push_back(vars->keyAt(i));
      }
      e.mmoItem = item;
      queue(std::move(e));
      return;
    }
    case MessageKind::Pong: {
      auto t = m.getLong("t");
      if (!t) return malformed("pong");
      // "t" is taken as the steady-clock milliseconds the Ping was sent with: sent at 5000 and
      // handled at 5042 gives 42. The time until processEvents() gets to the answer is included.
      auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
      Event e{EventKind::PingPong};
      // The clamp comes before the narrowing cast, so the value fits 32 bits and is not negative.
      e.lagValue = static_cast<std::int32_t>(std::clamp<std::int64_t>(now - *t, 0, 1'000'000));
      queue(std::move(e));
      return;
    }
    case MessageKind::UdpInitOk:
    case MessageKind::UdpInitError: {
      // UdpInit is sent repeatedly, so several answers may arrive. Only the first one while
      // pending counts; duplicates and answers after the timeout are ignored, which keeps it to
      // one event per handshake.
      if (impl_->udpState != Impl::Udp::Pending) return;
      bool ok = *kind == static_cast<std::int16_t>(MessageKind::UdpInitOk);
      impl_->udpState = ok ? Impl::Udp::Ready : Impl::Udp::Off;
      Event e{EventKind::UdpInit};
      e.success = ok;
      queue(std::move(e));
      return;
    }
    case MessageKind::Kicked: {
      const std::string* why = m.getText("e");
      log(LogLevel::Info, "sent away by the server: " + (why ? *why : std::string()));
      // Leaves the state Disconnected, which also ends the receive loops of processEvents() that
      // called this.
      lost(REASON_KICK);
      return;
    }
    default:
      // An unknown kind is logged and skipped, so a server that sends more kinds does not end the
      // session.
      log(LogLevel::Debug, "unknown server message kind " + std::to_string(*kind));
      return;
  }
}

void Client::processEvents() {
  Impl& s = *impl_;
  auto now = Clock::now();

  if (s.state == Impl::State::Resolving) {
    asio::error_code ec;
    asio::ip::tcp::resolver resolver(s.io);
    // This lookup is synchronous; on success the code goes straight on to the Connecting step in
    // the same call.
    auto results = resolver.resolve(config_.host, std::to_string(config_.port), ec);
    if (ec || results.empty()) {
      log(LogLevel::Warning, "cannot resolve " + config_.host + ": " + ec.message());
      s.closeSockets();
      Event e{EventKind::Connection};
      queue(std::move(e));
    } else {
      s.state = Impl::State::Connecting;
      // Tries the resolved endpoints one after the other. The handler refers to Impl and runs only
      // while io is polled, thus on the caller's thread, and it just records the outcome for the
      // code below.
      asio::async_connect(s.tcp, results, [&s](const asio::error_code& err, const asio::ip::tcp::endpoint&) {
        s.connectDone = true;
        s.connectError = err;
      });
    }
  }

  if (s.state == Impl::State::Connecting) {
    asio::error_code ec;
    try {
      // Runs handlers that are ready and does not wait. The restart below is needed because an
      // io_context that ran out of work would ignore the next poll().
      s.io.poll();
    } catch (const std::exception& ex) {
      log(LogLevel::Warning, std::string("connect: ") + ex.what());
    }
    s.io.restart();
    // Tested before the deadline, so a connection that completed is accepted even if the time ran
    // out in the same frame.
    if (s.connectDone) {
      if (s.connectError) {
        log(LogLevel::Warning, "connection failed: " + s.connectError.message());
        s.closeSockets();
        Event e{EventKind::Connection};
        queue(std::move(e));
      } else {
        // Non-blocking mode lets the reads and writes below return would_block instead of holding
        // up the frame; no_delay sends small messages without collecting them first.
        s.tcp.non_blocking(true, ec);
        s.tcp.set_option(asio::ip::tcp::no_delay(true), ec);
        // The datagram socket is connected to the server's datagram port: nothing else gets through.
        asio::ip::udp::resolver ur(s.io);
        auto ures = ur.resolve(config_.udpHost.empty() ? config_.host : config_.udpHost,
                               std::to_string(config_.udpPort), ec);
        if (!ec && !ures.empty()) {
          s.udp.open(ures.begin()->endpoint().protocol(), ec);
          if (!ec) s.udp.connect(*ures.begin(), ec);
          if (!ec) s.udp.non_blocking(true, ec);
          // A failure here costs only the datagram channel: the connection still counts as
          // successful, and a later initUdp() runs into its timeout because no datagram goes out.
          if (ec) s.udp.close(ec);
        }
        s.state = Impl::State::Connected;
        Event e{EventKind::Connection};
        e.success = true;
        queue(std::move(e));
      }
    } else if (now >= s.connectDeadline) {
      log(LogLevel::Warning, "connection timed out");
      s.closeSockets();
      Event e{EventKind::Connection};
      queue(std::move(e));
    }
  }

  if (s.state == Impl::State::Connected) {
    // Timers of the session.
    if (s.udpState == Impl::Udp::Pending) {
      // Gives up with a UdpInit event whose success is false by default; the stream carries on.
      if (now >= s.udpDeadline) {
        s.udpState = Impl::Udp::Off;
        Event e{EventKind::UdpInit};
        queue(std::move(e));
      } else if (now >= s.udpResend && s.udp.is_open()) {
        Object m = envelope(MessageKind::UdpInit);
        m.putLong("ut", s.udpToken);
        s.datagrams.push_back(encodePayload(m));
        // The request or its answer may be lost, so it is repeated. With the default timeout of 3
        // seconds, that makes at most ten attempts.
        s.udpResend = now + std::chrono::milliseconds(300);
      }
    }
    if (lagMonitor_ && loggedIn_ && now >= nextPing_) {
      Object m = envelope(MessageKind::Ping);
      // Must use the same clock and unit as the Pong case, which subtracts this value.
      m.putLong("t", std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
      sendObject(m);
      // Counted from now and not from the missed due time, so a long pause is followed by one ping
      // and not a burst.
      nextPing_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(lagInterval_));
    }

    auto flush = [&] {
      asio::error_code ec;
      std::size_t sent = 0;
      while (sent < s.outbox.size()) {
        std::size_t n = s.tcp.write_some(asio::buffer(s.outbox.data() + sent, s.outbox.size() - sent), ec);
        // The socket is full for now, and the rest waits. If 1000 bytes were queued and 600 taken,
        // the erase below leaves 400 at the front for the next flush.
        if (ec == asio::error::would_block || ec == asio::error::try_again) break;
        if (ec) {
          s.outbox.clear();
          lost(REASON_UNKNOWN);
          return;
        }
        sent += n;
      }
      s.outbox.erase(s.outbox.begin(), s.outbox.begin() + static_cast<std::ptrdiff_t>(sent));
      for (const Bytes& d : s.datagrams) {
        if (!s.udp.is_open()) break;
        s.udp.send(asio::buffer(d), 0, ec);  // datagrams may be lost; errors are not fatal
      }
      // Emptied whatever became of the sends: datagrams get one try, while stream bytes stay until
      // the socket takes them.
      s.datagrams.clear();
    };
    flush();

    // Stream: read within the byte budget, decode within the message budget.
    std::size_t budgetBytes = config_.receiveBudgetBytes;
    std::size_t budgetMessages = config_.receiveBudgetMessages;
    // Both the remaining byte budget and the undecoded backlog limit reading. Once the backlog
    // reaches what is left of the budget, further data stays in the socket for a later call.
    while (s.state == Impl::State::Connected && s.reader.buffered() < budgetBytes && budgetBytes > 0) {
      asio::error_code ec;
      std::size_t want = std::min(budgetBytes, s.buffer.size());
      std::size_t n = s.tcp.read_some(asio::buffer(s.buffer.data(), want), ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) break;
      // A close by the peer also arrives here, as asio's eof error, and is reported with the same
      // reason as a socket failure.
      if (ec) {
        lost(REASON_UNKNOWN);
        break;
      }
      s.reader.append(std::span<const std::uint8_t>(s.buffer.data(), n));
      budgetBytes -= std::min(budgetBytes, n);
    }
    // The state is tested on each round because handle() may have closed the connection, for
    // instance on Kicked. What the message budget leaves over stays in the reader for the next
    // call.
    while (s.state == Impl::State::Connected && budgetMessages > 0) {
      auto r = s.reader.next();
      if (!r) break;
      // A broken message ends the whole connection here, whereas on the datagram channel, where
      // each one is decoded by itself, only that datagram is dropped.
      if (!r->ok()) {
        log(LogLevel::Warning, "bad message from the server (" + std::string(decodeErrorName(r->error)) +
                                   "); closing the connection");
        lost(REASON_BAD_DATA);
        break;
      }
      --budgetMessages;
      handle(*r->object, false);
    }
    // Datagrams share the message budget.
    while (s.state == Impl::State::Connected && s.udp.is_open() && budgetMessages > 0) {
      asio::error_code ec;
      std::size_t n = s.udp.receive(asio::buffer(s.buffer), 0, ec);
      if (ec) break;  // would block, or an ICMP error of an earlier send
      auto r = decodePayload(std::span<const std::uint8_t>(s.buffer.data(), n), config_.limits);
      if (!r.ok()) {
        // A forged or damaged datagram must not cost us the session.
        log(LogLevel::Debug, "bad datagram dropped (" + std::string(decodeErrorName(r.error)) + ")");
        continue;
      }
      --budgetMessages;
      handle(*r.object, true);
    }
    // Offers the socket what the first flush could not pass on. Messages that listeners send go
    // out with the next call, since dispatch() comes after this.
    if (s.state == Impl::State::Connected) flush();
  }

  // Runs in every state, so failed attempts, lost connections and a disconnect() made between
  // frames are reported too.
  dispatch();
}

void Client::dispatch() {
  // Events queued by listeners run in the same call, after the ones already waiting.
  std::size_t guard = 0;
  // Each round takes the events queued during the one before. The limit of 64 rounds lets the call
  // return even if a listener queues a new event for every one it gets; what remains waits for the
  // next call.
  while (!events_.empty() && guard++ < 64) {
    std::vector<Event> batch;
    // Listeners may call methods that push to events_, so the loop walks a separate vector that
    // they cannot reallocate.
    batch.swap(events_);
    for (const Event& e : batch) {
      auto& slots = listeners_[static_cast<std::size_t>(e.kind)];
      // A listener may add or remove listeners, which would invalidate a walk over the live list.
      // The copy also keeps a function alive while it removes itself.
      std::vector<Slot> copy = slots;
      for (const Slot& slot : copy) {
        auto& live = listeners_[static_cast<std::size_t>(e.kind)];
        // Looks in the live list again before each call, so a listener removed by an earlier one
        // is skipped for this same event.
        bool still = std::any_of(live.begin(), live.end(), [&](const Slot& x) { return x.id == slot.id; });
        if (still) slot.fn(e);
      }
    }
  }
}

}  // namespace gs

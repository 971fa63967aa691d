#pragma once
// Real client and server on 127.0.0.1, ephemeral ports, bounded waits on events.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gameserver/Client.h"
#include "gameserver_server/GameServer.h"

namespace loopback {

inline const gs::Bytes TOKEN{'t', 'e', 's', 't', '-', 't', 'o', 'k', 'e', 'n', '-', '1', '3'};

// The server's log kept for a test to read, under the test's lock.
inline std::function<void(std::string_view)> logInto(std::mutex& mutex, std::vector<std::string>& lines) {
  return [&mutex, &lines](std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  };
}

// A server clock a test moves on: the steady clock's time at its making, plus what the test added.
class ManualClock final : public servers::game::ServerClock {
 public:
  time_point now() const override { return start_ + std::chrono::milliseconds(added_.load()); }
  void advance(std::chrono::milliseconds by) { added_ += by.count(); }

 private:
  const time_point start_ = std::chrono::steady_clock::now();
  std::atomic<std::int64_t> added_{0};
};

inline servers::game::ServerConfig serverConfig() {
  servers::game::ServerConfig c;
  c.loginToken = TOKEN;
  c.proximityRadius = 50;
  c.log = [](std::string_view) {};
  return c;
}

struct Peer {
  gs::Client client;
  std::vector<gs::Event> events;
  std::vector<std::string> logs;
  // Other peers pumped along with this one, so their sends go out while this one waits.
  std::vector<Peer*>* world = nullptr;
  servers::game::GameServer* server = nullptr;

  // Logs world names in with a session token the server issues (as its state load would).
  explicit Peer(servers::game::GameServer& s, gs::Config cfg = {}) : Peer(s.port(), cfg) { server = &s; }
  explicit Peer(std::uint16_t port, gs::Config cfg = {}) : client(withPort(cfg, port)) {
    client.setLogger([this](gs::LogLevel, std::string_view t) { logs.emplace_back(t); });
    for (std::size_t k = 0; k < gs::EVENT_KIND_COUNT; ++k) {
      client.addEventListener(static_cast<gs::EventKind>(k), [this](const gs::Event& e) { events.push_back(e); });
    }
  }
  static gs::Config withPort(gs::Config c, std::uint16_t port) {
    c.port = port;
    c.udpPort = port;
    return c;
  }

  // Runs processEvents until pred holds or the time is up.
  bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      client.processEvents();
      if (world) {
        for (Peer* other : *world) {
          if (other != this) other->client.processEvents();
        }
      }
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return pred();
  }

  const gs::Event* last(gs::EventKind kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->kind == kind) return &*it;
    }
    return nullptr;
  }
  std::size_t count(gs::EventKind kind) const {
    std::size_t n = 0;
    for (auto& e : events) n += e.kind == kind;
    return n;
  }
  bool waitFor(gs::EventKind kind, std::size_t n = 1) {
    return pumpUntil([&] { return count(kind) >= n; });
  }
  // Extension responses whose params hold "a" == code.
  std::vector<gs::Event> answers(std::int16_t code) const {
    std::vector<gs::Event> out;
    for (auto& e : events) {
      if (e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == code) out.push_back(e);
    }
    return out;
  }

  // One extension request (to the zone, or to the room) and its answer: the next of that code, or an empty
  // object when none came in time.
  gs::Object ask(const gs::Object& req, bool room = false) {
    const std::int16_t code = *req.getShort("a");
    const std::size_t before = answers(code).size();
    if (room)
      toRoom(req);
    else
      client.sendExtensionRequest("z", req);
    EXPECT_TRUE(pumpUntil([&] { return answers(code).size() > before; })) << code;
    auto got = answers(code);
    return got.size() > before ? *got[before].params : gs::Object{};
  }
  // The bodies of this player's queued action messages, oldest first.
  std::vector<std::string> queued() {
    gs::Object a = ask(gs::Object().putShort("a", 28).putBool("b", true));
    std::vector<std::string> bodies;
    for (int i = 0; a.getBytes(std::to_string(i) + "b"); ++i) {
      const gs::Bytes& b = *a.getBytes(std::to_string(i) + "b");
      bodies.emplace_back(b.begin(), b.end());
    }
    return bodies;
  }

  // No token: the shared one for a pre-login name, a freshly issued session token for a world name.
  bool connectAndLogin(const std::string& name, std::optional<gs::Bytes> given = std::nullopt) {
    gs::Bytes token = given                             ? *given
                      : server && !name.starts_with("UnAuthed") ? server->issueSessionToken(name)
                                                                : TOKEN;
    client.connect();
    if (!waitFor(gs::EventKind::Connection) || !last(gs::EventKind::Connection)->success) return false;
    gs::Object params;
    params.putBytes("req", std::move(token));
    client.login(name, "", "qor", params);
    return pumpUntil([&] { return count(gs::EventKind::Login) + count(gs::EventKind::LoginError) > 0; }) &&
           count(gs::EventKind::Login) == 1;
  }

  bool join(const std::string& room) {
    gs::Object p;
    p.putShort("a", 320).putText("rn", room).putText("ext", "MainExtension").putText("pi", "ZELMMOMainPlugin4").putInt("cp", 0);
    std::size_t before = count(gs::EventKind::RoomJoin);
    client.sendExtensionRequest("z", p);
    return waitFor(gs::EventKind::RoomJoin, before + 1);
  }

  void toRoom(const gs::Object& p, bool udp = false) { client.sendExtensionRequest("c", p, client.currentRoom(), udp); }
};

}  // namespace loopback

// The stand-in game server's request readers: every handler gets any parameters a peer can send, from a
// world session in a room and from a pre-login session, over real sockets on loopback. The server must
// neither crash nor stop answering; a connection it cuts is made again.
//
// Input: two bytes choose the action code, one byte the session and the extension ("z" or the room), the
// rest is the request's parameters as a wire payload (none when they do not decode).
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "gameserver/Client.h"
#include "gameserver_server/GameServer.h"
#include "gswire/Codec.h"

namespace {

using Clock = std::chrono::steady_clock;

const gs::Bytes TOKEN{'f', 'u', 'z', 'z', '-', 't', 'o', 'k', 'e', 'n'};
// A code no handler owns, scripted to answer: its answer proves that everything sent before it on the same
// connection was handled.
constexpr std::int16_t SYNC = 304;

servers::game::GameServer& server() {
    static servers::game::GameServer* s = [] {
        servers::game::ServerConfig c;
        c.loginToken = TOKEN;
        c.log = [](std::string_view) {};
        c.preLoginRequestsPerSecond = 1e9;  // the fuzzer's own connection: no rationing
        c.preLoginRequestBurst = 1e9;
        c.credentialBackoff = std::chrono::milliseconds(0);
        auto* made = new servers::game::GameServer(c);
        if (!made->start()) {
            std::fprintf(stderr, "game server did not start\n");
            std::abort();
        }
        made->script(SYNC, servers::game::Script{servers::game::Script::Mode::Answer, {gs::Object()}, {}});
        return made;
    }();
    return *s;
}

struct Session {
    std::unique_ptr<gs::Client> client;
    std::uint64_t syncs = 0;
    int logins = 0;
    bool preLogin = false;

    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            client->processEvents();
            if (done()) return true;
        }
        return done();
    }

    // Connected, logged in and (a world session) in a room; false when the server refused.
    bool ready() {
        if (client && client->isConnected() && client->isLoggedIn() && (preLogin || client->currentRoom()))
            return true;
        gs::Config cfg;
        cfg.port = server().port();
        cfg.udpPort = server().port();
        client = std::make_unique<gs::Client>(cfg);
        client->setLogger([](gs::LogLevel, std::string_view) {});
        client->addEventListener(gs::EventKind::ExtensionResponse, [this](const gs::Event& e) {
            if (e.params && e.params->getShort("a") == SYNC) ++syncs;
        });
        client->connect();
        if (!pumpUntil([&] { return client->isConnected(); }, std::chrono::seconds(5))) return false;
        // A fresh name each time: a name the server cut off may still be closing.
        const std::string name = (preLogin ? "UnAuthedFuzz" : "Fuzzer") + std::to_string(++logins);
        gs::Object params;
        params.putBytes("req", preLogin ? TOKEN : server().issueSessionToken(name));
        client->login(name, "", "qor", params);
        if (!pumpUntil([&] { return client->isLoggedIn() || !client->isConnected(); }, std::chrono::seconds(5)) ||
            !client->isLoggedIn())
            return false;
        if (preLogin) return true;
        gs::Object join;
        join.putShort("a", 320).putText("rn", "FuzzRoom").putText("ext", "MainExtension").putInt("cp", 0);
        client->sendExtensionRequest("z", join);
        return pumpUntil([&] { return client->currentRoom() != nullptr || !client->isConnected(); },
                         std::chrono::seconds(5)) &&
               client->currentRoom();
    }
};

Session& session(bool preLogin) {
    static Session world, guest;
    guest.preLogin = true;
    return preLogin ? guest : world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    std::int16_t code = static_cast<std::int16_t>((data[0] | data[1] << 8) & 0x1FF);
    if (data[1] & 0x80) code = static_cast<std::int16_t>(9998 + (data[0] & 1));
    if (code == SYNC) return 0;
    const bool preLogin = data[2] & 1;
    const bool toRoom = data[2] & 2;

    gs::Limits limits;
    limits.maxDepth = 8;
    limits.maxElements = 1024;
    auto decoded = gs::decodePayload(std::span<const std::uint8_t>(data + 3, size - 3), limits);
    gs::Object params = decoded.ok() ? std::move(*decoded.object) : gs::Object();
    params.putShort("a", code);

    Session& s = session(preLogin);
    if (!s.ready()) {
        std::fprintf(stderr, "the game server refused a fresh session\n");
        std::abort();
    }
    if (toRoom && !preLogin)
        s.client->sendExtensionRequest("c", params, s.client->currentRoom());
    else
        s.client->sendExtensionRequest("z", params);
    gs::Object sync;
    sync.putShort("a", SYNC);
    s.client->sendExtensionRequest("z", sync);
    const std::uint64_t want = s.syncs + 1;
    // A request may end its session (a cut connection, a logout); else the sync answer must come.
    if (!s.pumpUntil([&] { return s.syncs >= want || !s.client->isConnected() || !s.client->isLoggedIn(); },
                     std::chrono::seconds(5))) {
        std::fprintf(stderr, "the game server stopped answering after request %d\n", code);
        std::abort();
    }
    return 0;
}

// marrowby-gameserver: the stand-in game server as a process.
//   marrowby-gameserver [--port N] [--host H] [--db FILE] [--zone Z] [--capacity N] [--radius R] [--seed FILE]
//                       [--operator FILE] [--templates DIR]
// The operator's file takes commands only the operator can give (gameserver_server/Operator.h).
// Every item the server grants must be one of the client's templates (DIR, by default content/resources when
// it is there): the server does not start when one is not, and says which.
// A seed file (demo and journey tooling) sets the server's records before the first login, one a line (the
// kinds are in gameserver_server/Seed.h).
// The login token is read from the environment (never from the command line, where other users of the
// machine could read it): MARROWBY_GS_TOKEN as text, or MARROWBY_GS_TOKEN_HEX as hex digits (the form the
// client's build keeps it in). Answers the pre-login account requests and every feature the stand-in knows,
// and logs where the players walk (at most once a second). Stops on SIGINT or SIGTERM.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "gameserver_server/AccountHandlers.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/FightHandlers.h"
#include "gameserver_server/LootHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/Operator.h"
#include "gameserver_server/Seed.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

std::optional<gs::Bytes> fromHex(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  gs::Bytes out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return out;
}

constexpr std::int16_t ACTION_MOVE = 1;

bool applySeed(servers::game::GameServer& server, const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "gameserver: cannot read seed file %s\n", path.c_str());
    return false;
  }
  std::string error;
  if (servers::game::applySeed(server, in, error)) return true;
  std::fprintf(stderr, "gameserver: %s\n", error.c_str());
  return false;
}

// Where the players walk, read from what the server received (so no request handler is taken over): the
// newest movement message since the last look, at most once a second. The name is the one the sender's
// session logged in as, never a field of the message, and peer text is escaped, so no client can write a
// line for another player.
class MoveLog {
 public:
  void look(const servers::game::GameServer& server) {
    const auto moves = server.receivedSince(ACTION_MOVE, seen, 1);
    if (moves.empty()) return;
    seen = moves.back().number;
    const auto* pos = moves.back().params.getFloatArray("pos");
    if (!pos || pos->size() != 3) return;
    std::fprintf(stderr, "move %s to (%.1f, %.1f, %.1f)\n", servers::game::escapeForLog(moves.back().sender).c_str(),
                 (*pos)[0], (*pos)[1], (*pos)[2]);
  }

 private:
  std::uint64_t seen = 0;
};
}  // namespace

int main(int argc, char** argv) {
  servers::game::ServerConfig cfg;
  cfg.port = 9933;
  std::string seedPath;
  std::string operatorPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "missing value after %s\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--port") {
      cfg.port = static_cast<std::uint16_t>(std::stoi(value()));
    } else if (a == "--host") {
      cfg.host = value();
    } else if (a == "--db") {
      cfg.databasePath = value();
    } else if (a == "--zone") {
      cfg.zone = value();
    } else if (a == "--capacity") {
      cfg.roomCapacity = std::stoi(value());
    } else if (a == "--radius") {
      cfg.proximityRadius = std::stof(value());
    } else if (a == "--seed") {
      seedPath = value();
    } else if (a == "--operator") {
      operatorPath = value();
    } else if (a == "--templates") {
      cfg.clientTemplates = value();
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--host H] [--db FILE] [--zone Z] [--capacity N] [--radius R] [--seed FILE] [--operator FILE] [--templates DIR]\n",
                   argv[0]);
      return 2;
    }
  }
  if (const char* hex = std::getenv("MARROWBY_GS_TOKEN_HEX"); hex && *hex) {
    auto token = fromHex(hex);
    if (!token) {
      std::fprintf(stderr, "gameserver: MARROWBY_GS_TOKEN_HEX is not hex digits\n");
      return 2;
    }
    cfg.loginToken = std::move(*token);
  } else if (const char* token = std::getenv("MARROWBY_GS_TOKEN"); token && *token) {
    cfg.loginToken.assign(token, token + std::strlen(token));
  } else {
    std::fprintf(stderr, "gameserver: MARROWBY_GS_TOKEN is not set; every login will be refused\n");
  }
  if (std::error_code ec; cfg.clientTemplates.empty() && std::filesystem::is_directory("content/resources", ec))
    cfg.clientTemplates = "content/resources";
  servers::game::GameServer server(cfg);
  servers::game::registerFightHandlers(server);
  servers::game::registerAccountHandlers(server);
  servers::game::registerLootHandlers(server);
  servers::game::records::openShippedEconomy(server.store());
  if (!seedPath.empty() && !applySeed(server, seedPath)) return 2;
  // Before start: the "listening" line tells a supervisor it may signal us from then on.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  if (!server.start()) return 1;
  MoveLog moves;
  std::optional<servers::game::OperatorFeed> operatorFeed;
  if (!operatorPath.empty()) operatorFeed.emplace(operatorPath);
  for (int tick = 0; !stopRequested; ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (operatorFeed) operatorFeed->poll(server);
    if (tick % 10 == 9) moves.look(server);
  }
  server.stop();
  return 0;
}

// marrowby-gameserver: the stand-in game server as a process.
//   marrowby-gameserver [--port N] [--host H] [--db FILE] [--zone Z] [--capacity N] [--radius R]
// The login token is read from the environment variable MARROWBY_GS_TOKEN (never from the command line,
// where other users of the machine could read it). Stops on SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "gameserver_server/FightHandlers.h"
#include "gameserver_server/GameServer.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  servers::game::ServerConfig cfg;
  cfg.port = 9933;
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
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--host H] [--db FILE] [--zone Z] [--capacity N] [--radius R]\n",
                   argv[0]);
      return 2;
    }
  }
  if (const char* token = std::getenv("MARROWBY_GS_TOKEN"); token && *token) {
    cfg.loginToken.assign(token, token + std::strlen(token));
  } else {
    std::fprintf(stderr, "gameserver: MARROWBY_GS_TOKEN is not set; every login will be refused\n");
  }
  servers::game::GameServer server(cfg);
  servers::game::registerFightHandlers(server);
  if (!server.start()) return 1;
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.stop();
  return 0;
}

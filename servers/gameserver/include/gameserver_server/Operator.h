#pragma once
// What only the server's operator can do, never a client: lines appended to a file the operator names
// (`--operator FILE`), read as they come. "admin|USER|TEXT" sends the administrator line TEXT to USER's
// client ("*": to every client in the world); any other line is a seed line (gameserver_server/Seed.h)
// applied while the server runs.

#include <cstdint>
#include <string>

namespace servers::game {

class GameServer;

// One line; false (and nothing done) when it is not understood.
bool applyOperatorLine(GameServer& server, const std::string& line);

// Follows the operator's file from its start: each call applies the whole lines appended since the last.
class OperatorFeed {
 public:
  explicit OperatorFeed(std::string path) : path_(std::move(path)) {}
  void poll(GameServer& server);

 private:
  std::string path_;
  std::uint64_t offset_ = 0;
  std::string partial_;
};

}  // namespace servers::game

/*
 * Follows a growing text file and applies each finished line to the running server. A poll reads
 * the bytes past the stored offset, joins them to the unfinished tail of earlier polls and hands
 * over complete lines one by one. A line either sends an administrator message or goes through the
 * seed parser.
 */
#include "gameserver_server/Operator.h"

#include "gameserver_server/GameServer.h"
#include "gameserver_server/Seed.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace servers::game {

bool applyOperatorLine(GameServer& server, const std::string& line) {
  constexpr std::string_view ADMIN = "admin|";
  if (!line.starts_with(ADMIN)) {
    // Any record a seed line could set, while the server runs.
    std::istringstream one(line);
    std::string error;
    if (line.find('|') == std::string::npos || !applySeed(server, one, error)) return false;
    // Logs just the part before the first bar, so the record's values stay out of the log.
    std::fprintf(stderr, "gameserver: operator sets %s\n", escapeForLog(line.substr(0, line.find('|'))).c_str());
    return true;
  }
  // Only the second bar separates: "admin|*|hi|all" gives user "*" and text "hi|all". An empty
  // user or text is refused.
  const std::size_t bar = line.find('|', ADMIN.size());
  if (bar == std::string::npos || bar == ADMIN.size() || bar + 1 >= line.size()) return false;
  const std::string user = line.substr(ADMIN.size(), bar - ADMIN.size());
  std::string text = line.substr(bar + 1);
  std::fprintf(stderr, "gameserver: operator sends an administrator line to %s: %s\n", escapeForLog(user).c_str(),
               escapeForLog(text).c_str());
  if (user == "*") server.sendAdminMessage(std::move(text));
  else server.sendAdminMessage(std::move(text), user);
  return true;
}

void OperatorFeed::poll(GameServer& server) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(in.tellg());
  if (size < offset_) offset_ = 0;  // the file was replaced: read the new one whole
  if (size == offset_) return;
  in.seekg(static_cast<std::streamoff>(offset_));
  std::string chunk(size - offset_, '\0');
  in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  // Advances by the bytes really read, so a short read is continued at the next poll.
  offset_ += static_cast<std::uint64_t>(in.gcount());
  partial_ += chunk.substr(0, static_cast<std::size_t>(in.gcount()));
  // With "a|1\nb|" the first line is applied and "b|" waits in partial_ for its newline.
  for (std::size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
    std::string line = partial_.substr(0, nl);
    partial_.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!applyOperatorLine(server, line))
      std::fprintf(stderr, "gameserver: operator line not understood: %s\n", escapeForLog(line).c_str());
  }
  if (partial_.size() > 65536) partial_.clear();  // no line is that long: drop what never ended
}

}  // namespace servers::game

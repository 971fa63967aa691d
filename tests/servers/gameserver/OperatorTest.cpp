// Administrator lines come only from the operator's file: each whole line appended reaches the named player.
#include "Loopback.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Operator.h"

#include <filesystem>
#include <fstream>
#include <random>

using namespace loopback;

namespace {

TEST(GameServerOperator, AppendedLinesSendAdministratorLinesToTheNamedPlayer) {
  servers::game::GameServer server(serverConfig());
  ASSERT_TRUE(server.start());
  Peer ann(server), bob(server);
  ASSERT_TRUE(ann.connectAndLogin("ann"));
  ASSERT_TRUE(bob.connectAndLogin("bob"));
  const auto path = std::filesystem::temp_directory_path() / ("marrowby-operator-" + std::to_string(std::random_device{}()));
  servers::game::OperatorFeed feed(path.string());
  feed.poll(server);  // no file yet: nothing happens
  {
    std::ofstream out(path);
    out << "admin|ann|\\hurt!\n# a note\nwallet|ann|$|5\nadmin|bob|\\hll!";  // the last line is not whole yet
  }
  feed.poll(server);
  ASSERT_TRUE(ann.waitFor(gs::EventKind::AdminMessage));
  EXPECT_EQ(ann.last(gs::EventKind::AdminMessage)->message, "\\hurt!");
  { std::ofstream(path, std::ios::app) << "\nadmin|*|\\reloadSettings!\n"; }
  feed.poll(server);
  ASSERT_TRUE(bob.waitFor(gs::EventKind::AdminMessage, 2));
  std::vector<std::string> bobs;
  for (const auto& e : bob.events)
    if (e.kind == gs::EventKind::AdminMessage) bobs.push_back(e.message);
  EXPECT_EQ(bobs, (std::vector<std::string>{"\\hll!", "\\reloadSettings!"}));
  ASSERT_TRUE(ann.waitFor(gs::EventKind::AdminMessage, 2));
  EXPECT_EQ(ann.count(gs::EventKind::AdminMessage), 2u);  // the line for bob never reached ann
  std::filesystem::remove(path);
}

TEST(GameServerOperator, LinesNotUnderstoodDoNothing) {
  servers::game::GameServer server(serverConfig());
  for (const char* line : {"admin|", "admin||\\die!", "admin|ann|", "wallet|ann|$|5", "ADMIN|ann|x", "money"})
    EXPECT_FALSE(servers::game::applyOperatorLine(server, line)) << line;
  // A seed line sets its record while the server runs.
  EXPECT_TRUE(servers::game::applyOperatorLine(server, "settings|1|2"));
  EXPECT_EQ(servers::game::records::settingsReply(server.store())[1], "2");
}

}  // namespace

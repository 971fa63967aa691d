#include <csignal>
#include <cstdio>
#include <filesystem>

#include "Loopback.h"

using namespace loopback;

namespace {

// The program: started on an ephemeral port with its token from the environment, reached by a client,
// stopped by SIGTERM.
TEST(GameServerProcess, ServesAClientAndStopsOnSigterm) {
  std::string exe = std::string(MARROWBY_BINARY_DIR) + "/apps/marrowby-gameserver";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "program not built";
  std::string cmd = "sh -c 'echo $$; MARROWBY_GS_TOKEN=test-token-13 exec \"" + exe + "\" --port 0' 2>&1";
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[256];
  ASSERT_TRUE(std::fgets(line, sizeof line, out));
  int pid = std::atoi(line);
  ASSERT_GT(pid, 0);
  // Whatever fails below, the program does not outlive the test.
  struct Guard {
    int pid;
    ~Guard() {
      if (pid > 0) ::kill(pid, SIGKILL);
    }
  } guard{pid};
  int port = 0;
  while (port == 0 && std::fgets(line, sizeof line, out)) {
    std::string s(line);
    if (auto at = s.find("listening on 127.0.0.1:"); at != std::string::npos) port = std::atoi(s.c_str() + at + 23);
  }
  ASSERT_GT(port, 0);
  {
    Peer p(static_cast<std::uint16_t>(port));
    EXPECT_TRUE(p.connectAndLogin("UnAuthed-process"));
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(p.waitFor(gs::EventKind::ConnectionLost));
  }
  bool stopped = false;  // read to the end: the program has exited
  while (std::fgets(line, sizeof line, out)) stopped |= std::string(line).find("stopped") != std::string::npos;
  EXPECT_EQ(pclose(out), 0);
  guard.pid = -1;  // reaped: the id may belong to another process now
  EXPECT_TRUE(stopped);
}

}  // namespace

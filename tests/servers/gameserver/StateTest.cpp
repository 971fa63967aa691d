#include <sys/stat.h>
#include <atomic>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include "Loopback.h"

using namespace loopback;
using gs::EventKind;
using gs::Object;

namespace {

class GameServerState : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<servers::game::GameServer>(serverConfig());
    ASSERT_TRUE(server->start());
  }
  // Saves text in pieces of `units` UTF-16 units, as the client cuts it.
  bool save(Peer& p, const std::u16string& text, std::size_t units, std::vector<std::int64_t> handled = {}) {
    // Rounds up, so a short last piece is counted: 41 units in pieces of 5 give 9, the last
    // holding one unit. Empty text still needs one piece, otherwise no request would carry "end".
    std::size_t pieces = text.empty() ? 1 : (text.size() + units - 1) / units;
    for (std::size_t n = 0; n < pieces; ++n) {
      // Cuts by units, not characters. A surrogate pair split here would reach utf8() as two lone
      // halves of three bytes each, so pick a piece size that keeps pairs together.
      std::u16string part = text.substr(n * units, units);
      Object req;
      // "l" is the length of the whole text in UTF-16 units, repeated with every piece; it is
      // neither the piece's length nor a byte count.
      req.putShort("a", 200).putShort("n", static_cast<std::int16_t>(n)).putInt("l", static_cast<std::int32_t>(text.size()));
      req.putLongArray("amd", handled).putBool("end", n + 1 == pieces).putBytes("serializedSavedState", utf8(part));
      // An answer without "res" counts as a refusal too, and the remaining pieces are then not
      // sent.
      if (p.ask(req).getBool("res") != true) return false;
    }
    return true;
  }
  // Loads and joins the pieces; returns the last answer with "res" replaced by the joined bytes.
  Object load(Peer& p, const std::string& account, std::int32_t units, const std::string& password = "") {
    gs::Bytes joined;
    // The bound stops a server that keeps sending non-empty pieces from hanging the test.
    for (std::int16_t n = 0; n < 100; ++n) {
      Object req;
      req.putShort("a", 205).putShort("n", n).putInt("s", units).putText("userId", account).putText("password", password);
      Object a = p.ask(req);
      // An answer with "status" is a refusal; it goes back untouched so the test can read the
      // code.
      if (a.contains("status")) return a;
      const gs::Bytes* piece = a.getBytes("res");
      if (!piece) return a;
      // The end shows only as an empty piece, so a load takes one request more than there are
      // pieces. An empty state ends at piece 0.
      if (piece->empty()) {
        a.putBytes("res", joined);
        return a;
      }
      joined.insert(joined.end(), piece->begin(), piece->end());
    }
    // No end within 100 pieces: the result has no "res", which a check on getBytes("res") notices.
    return {};
  }
  static gs::Bytes utf8(const std::u16string& s) {
    gs::Bytes out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      char32_t c = s[i];
      // Joins a surrogate pair and skips its second half: D83D DE00 gives 0x10000 + 0xF400 + 0x200
      // = 0x1F600. The bound check keeps a high half at the very end from reading past the text.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
      if (c < 0x80) {
        out.push_back(static_cast<std::uint8_t>(c));
      } else if (c < 0x800) {
        // Two bytes, for example U+00E9 becomes C3 A9.
        out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
      } else if (c < 0x10000) {
        out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
      } else {
        out.push_back(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
      }
    }
    return out;
  }
  // Outlives the Peers, which are locals of the test bodies.
  std::unique_ptr<servers::game::GameServer> server;
};

TEST_F(GameServerState, SavedStateComesBackWholeAndIssuesASessionToken) {
  // Accented letters and an emoji (two UTF-16 units) across piece bounds.
  const std::u16string text = u"caf\u00e9|\U0001F600|sword,shield|" + std::u16string(20, u'x');
  {
    Peer world(*server);
    ASSERT_TRUE(world.connectAndLogin("alice"));
    ASSERT_TRUE(save(world, text, 5));
  }
  ASSERT_TRUE(server->setAccountPassword("alice", "alice-pw"));
  Peer pre(*server);
  ASSERT_TRUE(pre.connectAndLogin("UnAuthed-device-1"));
  // The sizes differ from the 5 used for saving, so pieces must be cut anew. The emoji sits at
  // units 5 and 6: size 6 splits it between two pieces, and 1000 returns everything at once.
  for (std::int32_t units : {5, 4, 6, 1000}) {
    Object last = load(pre, "alice", units, "alice-pw");
    ASSERT_TRUE(last.getBytes("res")) << units;
    EXPECT_EQ(*last.getBytes("res"), utf8(text)) << units;
    // 41 units, although the joined UTF-8 is 44 bytes long.
    EXPECT_EQ(last.getInt("l"), static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(*last.getText("id"), "alice");
    ASSERT_TRUE(last.getBytes("req"));
    EXPECT_EQ(last.getBytes("req")->size(), 13u);
  }
  Object last = load(pre, "alice", 8, "alice-pw");
  gs::Bytes sessionToken = *last.getBytes("req");
  // The configured token no longer opens the world for alice; the session token does.
  Peer stale(*server);
  EXPECT_FALSE(stale.connectAndLogin("alice", TOKEN));
  Peer fresh(*server);
  EXPECT_TRUE(fresh.connectAndLogin("alice", sessionToken));
}

TEST_F(GameServerState, SaveWithAWrongLengthOrAGapIsRefused) {
  Peer p(*server);
  ASSERT_TRUE(p.connectAndLogin("bob"));
  Object wrong;
  // Announces 99 units but brings two and calls itself the last piece.
  wrong.putShort("a", 200).putShort("n", 0).putInt("l", 99).putLongArray("amd", {}).putBool("end", true);
  wrong.putBytes("serializedSavedState", gs::Bytes{'a', 'b'});
  EXPECT_EQ(p.ask(wrong).getBool("res"), false);
  // The length is right this time, leaving the missing pieces before number 3 as the reason to
  // refuse.
  Object gap = wrong;
  gap.putShort("n", 3).putInt("l", 2);
  EXPECT_EQ(p.ask(gap).getBool("res"), false);
  EXPECT_TRUE(save(p, u"", 4));  // an empty state is one empty piece
  // No password here: bob reads his own state through his own login.
  Object last = load(p, "bob", 4);
  EXPECT_TRUE(last.getBytes("res")->empty());
  EXPECT_EQ(last.getInt("l"), 0);
}

TEST_F(GameServerState, LoadNeedsThePasswordOrTheOwnSession) {
  ASSERT_TRUE(server->setAccountPassword("carol", "s3cret"));
  Peer pre(*server);
  ASSERT_TRUE(pre.connectAndLogin("UnAuthed-2"));
  EXPECT_EQ(load(pre, "carol", 10, "wrong").getInt("status"), 2);
  EXPECT_TRUE(load(pre, "carol", 10, "s3cret").contains("req"));
  // The password has 6 characters, so a value longer than 20 cannot be the bare password.
  EXPECT_EQ(server->store().get("passwordHash", "carol").value().size() > 20, true);
  // A world session cannot read another player's state.
  Peer world(*server);
  ASSERT_TRUE(world.connectAndLogin("dave"));
  // Even the right password does not help, since the session belongs to dave.
  EXPECT_EQ(load(world, "carol", 10, "s3cret").getInt("status"), 2);
}

TEST_F(GameServerState, ResentPurchaseIsAnsweredOnceDoneOnce) {
  // After this line only the handler touches the counter; the test reads it from the answers.
  int done = 0;
  server->onRequest(75, [&done](const servers::game::Request& r) {
    ++done;
    r.reply(Object().putInt("status", done));
  });
  Peer p(*server);
  ASSERT_TRUE(p.connectAndLogin("erin"));
  Object buy;
  buy.putShort("a", 75).putText("item", "Sword");
  Object first = p.ask(buy);
  Object again = p.ask(buy);  // the client's resend after a lost answer
  EXPECT_EQ(first.getInt("status"), 1);
  // Still 1: a second run of the handler would have answered 2.
  EXPECT_EQ(again.getInt("status"), 1);
  Object other = buy;
  other.putText("item", "Shield");
  EXPECT_EQ(p.ask(other).getInt("status"), 2);
  // Counts arrivals, so the resend is included although the handler ran twice.
  EXPECT_EQ(server->received(75).size(), 3u);
}

TEST_F(GameServerState, ResendOfAnUnansweredRequestIsHandledAgain) {
  std::atomic<int> calls = 0;  // the server runs on its own thread
  server->onRequest(76, [&calls](const servers::game::Request& r) {
    if (++calls > 1) r.reply(Object().putInt("status", 1));  // the first is lost
  });
  Peer p(*server);
  ASSERT_TRUE(p.connectAndLogin("finn"));
  Object sell;
  sell.putShort("a", 76).putText("sn", "x1");
  // Sent without ask(), which expects an answer that this first request does not get.
  p.client.sendExtensionRequest("z", sell);
  // Waits until the first call has been swallowed, so that the next request is surely the second.
  ASSERT_TRUE(p.pumpUntil([&] { return calls == 1; }));
  EXPECT_EQ(p.ask(sell).getInt("status"), 1);
  EXPECT_EQ(calls, 2);
}

TEST_F(GameServerState, StoreKeepsValuesInAFile) {
  // Per process: several test runs may share the temporary folder.
  std::string path = ::testing::TempDir() + "/gameserver_store_test." + std::to_string(::getpid()) + ".db";
  // A file left by an earlier process with the same id would upset the key count below.
  std::remove(path.c_str());
  {
    servers::game::Store store(path);
    ASSERT_TRUE(store.ok());
    // The quote and semicolon would break a statement built by pasting the key in; it must be
    // stored as plain data.
    EXPECT_TRUE(store.put("state", "o'neil; DROP TABLE kv", gs::Bytes{1, 2, 3}));
  }
  // Password hashes and tokens live in it: the server's alone.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  servers::game::Store again(path);
  EXPECT_EQ(again.get("state", "o'neil; DROP TABLE kv"), (gs::Bytes{1, 2, 3}));
  EXPECT_EQ(again.keys("state").size(), 1u);
  EXPECT_TRUE(again.erase("state", "o'neil; DROP TABLE kv"));
  EXPECT_FALSE(again.get("state", "o'neil; DROP TABLE kv"));
  std::remove(path.c_str());
}

}  // namespace

namespace {
TEST_F(GameServerState, QueuedActionMessagesGoWithTheSaveThatConfirmsThem) {
  Peer p(*server);
  ASSERT_TRUE(p.connectAndLogin("fay"));
  auto first = server->queueActionMessage("fay", 3, "inbox", "");
  auto second = server->queueActionMessage("fay", 7, "item|x|a zelpipedelimzel b", "earnVC|5");
  // Both messages are queued before the fetch, so their positions "0" and "1" are settled.
  ASSERT_TRUE(p.pumpUntil([&] { return p.answers(44).size() == 2; }));  // "waiting" notices
  Object a = p.ask(Object().putShort("a", 28).putBool("b", true));
  ASSERT_TRUE(a.getTextArray("0") && a.getTextArray("1"));
  EXPECT_EQ(*a.getTextArray("0"), (std::vector<std::string>{"3", std::to_string(first)}));
  EXPECT_EQ(*a.getTextArray("1"), (std::vector<std::string>{"7", std::to_string(second)}));
  EXPECT_EQ(*a.getText("1c"), "earnVC|5");
  EXPECT_FALSE(a.contains("2"));
  // Confirms only the first message. The second, though already fetched once, must survive and
  // move up to position "0".
  ASSERT_TRUE(save(p, u"state", 10, {first}));
  Object after = p.ask(Object().putShort("a", 28).putBool("b", true));
  ASSERT_TRUE(after.getTextArray("0"));
  EXPECT_EQ((*after.getTextArray("0"))[1], std::to_string(second));
  EXPECT_FALSE(after.contains("1"));
}
}  // namespace

namespace {
TEST_F(GameServerState, AHomesUnchangedLayoutKeepsTheLayoutSavedBefore) {
  Peer world(*server);
  ASSERT_TRUE(world.connectAndLogin("alice"));
  auto saveJson = [&](const std::string& json) {
    // Widens byte by byte, which is right for ASCII JSON only.
    std::u16string text(json.begin(), json.end());
    return save(world, text, 1000);
  };
  auto stored = [&] {
    // Reads the store directly, to see what the server kept rather than what was sent.
    auto bytes = server->store().get("state", "alice");
    return nlohmann::json::parse(bytes->begin(), bytes->end());
  };
  const std::string layout = "Lamp,2,0,3,0,0.7071068,0,0.7071068";
  ASSERT_TRUE(saveJson(R"({"saveItemList0sn":"alice,srv1,Home Suite","saveItemList0furnitures":")" + layout + R"("})"));
  // Unchanged since: the placeholder names the home's serial; the item may stand elsewhere in the list now.
  ASSERT_TRUE(saveJson(R"({"saveItemList0sn":"alice,srv2,Apple","saveItemList1sn":"alice,srv1,Home Suite",)"
                       R"("saveItemList1furnitures":"furnDat_alice,srv1,Home Suite"})"));
  // The home moved from index 0 to 1, so the layout can only have been found by its serial, srv1.
  EXPECT_EQ(stored()["saveItemList1furnitures"], layout);
  // A placeholder for a serial never saved with a layout keeps nothing.
  ASSERT_TRUE(saveJson(R"({"saveItemList0sn":"alice,srv9,House","saveItemList0furnitures":"furnDat_alice,srv9,House"})"));
  // The field becomes empty; the placeholder text itself must not be stored as a layout.
  EXPECT_EQ(stored()["saveItemList0furnitures"], "");
}
}  // namespace

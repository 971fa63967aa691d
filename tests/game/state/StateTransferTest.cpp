// Saving and loading the player's state in pieces through the stand-in game server on loopback.

#include "StateFixture.h"

#include "core/ZELUtil.h"
#include "services/PlatformServices.h"

#include <gmock/gmock.h>

#include <atomic>
#include <mutex>

namespace state_test {
namespace {

using servers::game::Request;

// Two-byte, three-byte and four-byte characters, astral ones side by side and at both ends.
const std::string MIXED = "\xF0\x9F\x98\x80" "a\xC3\xA9\xE2\x82\xAC" "b\xF0\x9D\x84\x9E\xF0\x9F\x98\x80" "cd"
                          "\xE4\xB8\xAD\xE6\x96\x87" "e|f\xF0\x9F\x8E\x89";

TEST_F(StateFixture, PiecesNeverSplitASurrogatePairAndCountUtf16Units) {
    // U+1F600 is two units: with pieces of one unit it still goes whole, as one piece.
    EXPECT_THAT(NetworkCore::cutIntoPieces("\xF0\x9F\x98\x80" "ab", 1),
                ::testing::ElementsAre("\xF0\x9F\x98\x80", "a", "b"));
    // A piece closes once its units reach the size, and a character that crosses the limit is kept
    // whole. Here "a" is one unit, still under 2, so the pair joins it and the piece comes to 3
    // units. A piece can therefore run one unit over the size.
    EXPECT_THAT(NetworkCore::cutIntoPieces("a\xF0\x9F\x98\x80" "b", 2),
                ::testing::ElementsAre("a\xF0\x9F\x98\x80", "b"));
    // Exactly twice the size gives two full pieces; an empty text one empty piece.
    EXPECT_THAT(NetworkCore::cutIntoPieces("abcd", 2), ::testing::ElementsAre("ab", "cd"));
    EXPECT_THAT(NetworkCore::cutIntoPieces("", 5), ::testing::ElementsAre(""));
    // Each of these characters is two bytes but one unit, so a size of 2 takes two of them, four
    // bytes in all. Counting bytes would put just one in each piece.
    EXPECT_THAT(NetworkCore::cutIntoPieces("\xC3\xA9\xC3\xA9\xC3\xA9", 2), ::testing::ElementsAre("\xC3\xA9\xC3\xA9", "\xC3\xA9"));
}

// Only a positive size is held by the hub. After 0 and -3 it answers with the default and still
// reads the configuration on the next call, which is why the 7 gets through and the later 9 does
// not.
TEST_F(StateFixture, ChunkSizeFromConfigurationWithDefaultWhenNotPositive) {
    NetworkCore& hub = connectHub("cara");
    setChunkSize(0);
    EXPECT_EQ(hub.getChunkSize(), NetworkCore::DEFAULT_CHUNK_SIZE);
    setChunkSize(-3);
    EXPECT_EQ(hub.getChunkSize(), NetworkCore::DEFAULT_CHUNK_SIZE);
    setChunkSize(7);
    EXPECT_EQ(hub.getChunkSize(), 7);
    setChunkSize(9);  // held once read
    EXPECT_EQ(hub.getChunkSize(), 7);
}

TEST_F(StateFixture, MixedTextRoundTripsExactlyAcrossChunkSizes) {
    const std::size_t units = game::ZELUtil::utf16Length(MIXED);
    // MIXED is 15 characters, 19 UTF-16 units and 34 bytes. Size 1 puts every character in its own
    // piece, 19 fits the text exactly into one piece, and 1000 leaves that piece partly filled.
    for (int size : {1, 2, 3, 5, static_cast<int>(units), 1000}) {
        SCOPED_TRACE(size);
        setChunkSize(size);
        // Each size needs a hub of its own, since a hub keeps the first positive size it reads.
        // The separate account name keeps the stored text of an earlier round from satisfying the
        // checks of this one.
        const std::string name = "saver" + std::to_string(size);
        NetworkCore& hub = connectHub(name);
        // The server's list of received requests still holds the pieces of the earlier rounds.
        // This count lets them be cut off below, so that the index in the loop matches "n", which
        // starts at 0 for each save.
        const std::size_t before = received(NetworkCore::ACTION_SAVE_STATE).size();

        CallbackLog saved;
        ASSERT_TRUE(hub.requestSaveState(MIXED, saved.callback(), {}));
        ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
        ASSERT_FALSE(saved.calls[0].timedOut);
        EXPECT_EQ(saved.calls[0].answer->getBool("res"), true);
        EXPECT_FALSE(hub.saveStateInProgress);

        // What went on the wire: pieces in order, each valid UTF-8 on its own, "l" in UTF-16 units.
        auto sent = received(NetworkCore::ACTION_SAVE_STATE);
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
        std::string joined;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].getShort("n"), static_cast<std::int16_t>(i));
            // "l" is the length of the whole text and not of the piece, so it is 19 on every piece
            // whatever the size.
            EXPECT_EQ(sent[i].getInt("l"), static_cast<std::int32_t>(units));
            EXPECT_EQ(sent[i].getBool("end"), i + 1 == sent.size());
            const std::string piece = text(*sent[i].getBytes("serializedSavedState"));
            EXPECT_EQ(NetworkCore::bytesToString(bytes(piece)), piece);
            joined += piece;
        }
        EXPECT_EQ(joined, MIXED);
        EXPECT_EQ(server->store().get("state", name), bytes(MIXED));

        CallbackLog loaded;
        ASSERT_TRUE(hub.requestLoadState(name, "", loaded.callback()));
        ASSERT_TRUE(pumpUntil([&] { return !loaded.calls.empty(); }));
        ASSERT_EQ(loaded.calls.size(), 1u);
        ASSERT_TRUE(loaded.calls[0].answer);
        ASSERT_TRUE(loaded.calls[0].answer->getText("res"));
        EXPECT_EQ(*loaded.calls[0].answer->getText("res"), MIXED);
        // The session token arrives in the load answer under "req". The hub moves it to the client
        // tokens and takes it out of the answer before the caller sees it.
        EXPECT_FALSE(loaded.calls[0].answer->contains("req"));
        ASSERT_TRUE(sessionToken());
        EXPECT_EQ(sessionToken()->size(), 13u);
        // The token map is static and outlives this round's hub. Without the erase, the next
        // round's token check would pass on the token left from this one.
        NetworkCore::clientTokens().erase("z");
    }
}

TEST_F(StateFixture, EmptyTextSavesAsOneEmptyLastPieceAndLoadsEmpty) {
    NetworkCore& hub = connectHub("nemo");
    CallbackLog saved;
    // An empty text is still cut into one piece, so a request does go out, with "l" 0 and "end"
    // set at once. The two numbers travel with it as "amd".
    ASSERT_TRUE(hub.requestSaveState("", saved.callback(), {41, 42}));
    ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
    const auto sent = received(NetworkCore::ACTION_SAVE_STATE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].getInt("l"), 0);
    EXPECT_EQ(sent[0].getBool("end"), true);
    EXPECT_TRUE(sent[0].getBytes("serializedSavedState")->empty());
    EXPECT_THAT(*sent[0].getLongArray("amd"), ::testing::ElementsAre(41, 42));
    // The comparison covers the order of the keys as well as their names.
    EXPECT_EQ(sent[0].keys(), (std::vector<std::string>{"a", "n", "l", "amd", "end", "serializedSavedState"}));

    CallbackLog loaded;
    ASSERT_TRUE(hub.requestLoadState("nemo", "", loaded.callback()));
    ASSERT_TRUE(pumpUntil([&] { return !loaded.calls.empty(); }));
    EXPECT_EQ(*loaded.calls[0].answer->getText("res"), "");
    // An empty piece ends a load. Here the first answer is already empty, so piece 1 is never
    // asked for.
    EXPECT_EQ(received(NetworkCore::ACTION_LOAD_STATE).size(), 1u);
}

TEST_F(StateFixture, SaveStartsOverFromTheFirstPieceWhenAPieceIsNotStored) {
    setChunkSize(2);
    // The server's handler writes these while the test body reads them, so both sides take the
    // lock.
    std::mutex m;
    std::vector<int> pieces;
    bool refused = false;
    server->onRequest(NetworkCore::ACTION_SAVE_STATE, [&](const Request& r) {
        std::lock_guard lock(m);
        const int n = r.params.getShort("n").value_or(-1);
        pieces.push_back(n);
        // The answer is worked out before the flag is set, so exactly the first request for piece
        // 1 is refused. Setting the flag first would refuse none.
        const bool ok = !(n == 1 && !refused);
        if (n == 1) refused = true;
        r.reply(gs::Object().putShort("a", NetworkCore::ACTION_SAVE_STATE).putBool("res", ok));
    });
    NetworkCore& hub = connectHub("rita");
    CallbackLog saved;
    ASSERT_TRUE(hub.requestSaveState("abcdef", saved.callback(), {}));
    // Busy: the local answer, nothing sent.
    EXPECT_FALSE(hub.requestSaveState("other", nullptr, {}));
    ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
    // The restart stays inside the hub: the caller hears once, when the whole text is stored.
    ASSERT_EQ(saved.calls.size(), 1u);
    EXPECT_FALSE(saved.calls[0].timedOut);
    std::lock_guard lock(m);
    // "abcdef" in twos is pieces 0 to 2. The refusal of piece 1 sends the save back to 0, not just
    // to the refused piece.
    EXPECT_THAT(pieces, ::testing::ElementsAre(0, 1, 0, 1, 2));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "error saving, start from first chunk"));
    EXPECT_FALSE(hub.saveStateInProgress);
}

// A missing "res" is not treated like a false one: there is no new start from the first piece, the
// quit message is raised instead.
TEST_F(StateFixture, SaveAnswerWithoutResultStopsTheGame) {
    server->onRequest(NetworkCore::ACTION_SAVE_STATE,
                      [](const Request& r) { r.reply(gs::Object().putShort("a", NetworkCore::ACTION_SAVE_STATE)); });
    NetworkCore& hub = connectHub("ivan");
    CallbackLog saved;
    ASSERT_TRUE(hub.requestSaveState("abc", saved.callback(), {}));
    ASSERT_TRUE(pumpUntil([&] { return !quitMessages.empty(); }));
    EXPECT_THAT(quitMessages, ::testing::ElementsAre("saveCountInconsistent"));
    EXPECT_TRUE(log.contains("save count inconsistent!!!!"));
    EXPECT_TRUE(saved.calls.empty());
    // The save is left open on this path: its callback has not run and the flag stays set, unlike
    // after a time-out.
    EXPECT_TRUE(hub.saveStateInProgress);
}

TEST_F(StateFixture, UnansweredSavePieceEndsTheSaveAsTimedOut) {
    server->script(NetworkCore::ACTION_SAVE_STATE, {servers::game::Script::Mode::NoAnswer, {}, {}});
    NetworkCore& hub = connectHub("tim");
    CallbackLog saved;
    ASSERT_TRUE(hub.requestSaveState("abc", saved.callback(), {}));
    // The request must be out before the clock is moved, or there would be no pending answer to
    // time out. While one is pending, frames follow the wall clock, so the jump below saves
    // waiting out the real limit.
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_SAVE_STATE).empty(); }));
    advanceGameTime(NetworkCore::REQUEST_TIMEOUT_SECONDS + 0.5);
    ASSERT_EQ(saved.calls.size(), 1u);
    EXPECT_TRUE(saved.calls[0].timedOut);
    EXPECT_FALSE(hub.saveStateInProgress);
    // The time-out cleared the busy flag, so the same hub accepts another save. Its outcome is not
    // awaited.
    EXPECT_TRUE(hub.requestSaveState("abc", nullptr, {}));
}

// A server whose first full pass reports a wrong total length: the client loads again from piece 0.
TEST_F(StateFixture, LoadStartsOverOnLengthMismatchAndTakesTheNewToken) {
    setChunkSize(3);
    const std::string saved = "\xF0\x9F\x98\x80" "abc\xC3\xA9";  // 6 units
    std::mutex m;
    std::vector<gs::Object> asked;
    int passes = 0;
    server->onRequest(NetworkCore::ACTION_LOAD_STATE, [&](const Request& r) {
        std::lock_guard lock(m);
        asked.push_back(r.params);
        const int n = r.params.getShort("n").value_or(0);
        // Each piece is 3 units, matching the chunk size: the pair plus "a", then "bc" plus one
        // accented letter. Together they make the 6 units reported as "l".
        const std::vector<std::string> pieces = {"\xF0\x9F\x98\x80" "a", "bc\xC3\xA9"};
        gs::Object a;
        a.putShort("a", NetworkCore::ACTION_LOAD_STATE);
        if (n < 2) {
            a.putBytes("res", bytes(pieces[n])).putInt("l", 6);
        } else {
            // The empty closing piece carries the token and the length that counts. The counter
            // moves only here, so the first pass ends with 99 against 6 joined units and is
            // repeated, and the second ends with 6 and is accepted.
            a.putBytes("res", {}).putInt("l", passes++ == 0 ? 99 : 6).putBytes("req", bytes("NEWTOKEN12345"));
        }
        r.reply(a);
    });
    game::PlatformServices::pushToken = "push-1";
    game::PlatformServices::stateLoadValues = {"pk-1", 77, "dr-1"};
    NetworkCore& hub = connectHub("lena");
    CallbackLog loaded;
    ASSERT_TRUE(hub.requestLoadState("lena", "s3cret-pass", loaded.callback()));
    // A second load meanwhile is refused at once instead of stalling both on the one pending code.
    EXPECT_FALSE(hub.requestLoadState("lena", "s3cret-pass", nullptr));
    ASSERT_TRUE(pumpUntil([&] { return !loaded.calls.empty(); }));
    // These platform values are static, so they are emptied again for the tests that follow.
    game::PlatformServices::pushToken.clear();
    game::PlatformServices::stateLoadValues = {};

    ASSERT_EQ(loaded.calls.size(), 1u);
    EXPECT_EQ(*loaded.calls[0].answer->getText("res"), saved);
    ASSERT_TRUE(sessionToken());
    EXPECT_EQ(text(*sessionToken()), "NEWTOKEN12345");
    EXPECT_TRUE(log.contains("loaded state length mismatch"));

    std::lock_guard lock(m);
    std::vector<int> ns;
    // A request without "n" would show up as -1 here, while the handler above would have answered
    // it as piece 0.
    for (const auto& q : asked) ns.push_back(q.getShort("n").value_or(-1));
    EXPECT_THAT(ns, ::testing::ElementsAre(0, 1, 2, 0, 1, 2));
    EXPECT_EQ(asked[0].keys(), (std::vector<std::string>{"a", "n", "s", "userId", "os", "uVer", "ptk", "pk", "coor",
                                                          "dr", "did", "bbc", "uid", "password"}));
    EXPECT_EQ(asked[0].getInt("s"), 3);
    EXPECT_EQ(*asked[0].getText("os"), "android");
    EXPECT_EQ(asked[0].getLong("coor"), 77);
    // The platform values go with the first piece's request only, whereas the password is repeated
    // on the later ones.
    EXPECT_FALSE(asked[1].contains("pk"));
    EXPECT_EQ(*asked[1].getText("password"), "s3cret-pass");
    // The password never reaches the log, not even with the refused second load.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("s3cret-pass"), std::string::npos) << line.text;
}

TEST_F(StateFixture, LoadAsksAgainForAnUnansweredPieceAndPassesErrorsOn) {
    setChunkSize(2);
    std::atomic<int> calls{0};
    server->onRequest(NetworkCore::ACTION_LOAD_STATE, [&](const Request& r) {
        const int call = calls++;
        const int n = r.params.getShort("n").value_or(0);
        // Calls count from 0, so this drops the first request for piece 1. The repeat is call 2
        // and gets "c", and call 3 gets the empty piece that ends the load, four calls in all.
        if (call == 1) return;  // piece 1 goes unanswered once
        gs::Object a;
        a.putShort("a", NetworkCore::ACTION_LOAD_STATE).putBytes("res", n == 0 ? bytes("ab") : n == 1 ? bytes("c") : gs::Bytes{}).putInt("l", 3);
        r.reply(a);
    });
    NetworkCore& hub = connectHub("olga");
    CallbackLog loaded;
    ASSERT_TRUE(hub.requestLoadState("olga", "", loaded.callback()));
    ASSERT_TRUE(pumpUntil([&] { return calls == 2; }));
    // A time-out does not end a load as it ends a save: the hub asks for the same piece again and
    // keeps what it already has, so "ab" is not fetched twice.
    advanceGameTime(NetworkCore::REQUEST_TIMEOUT_SECONDS + 0.5);
    ASSERT_TRUE(pumpUntil([&] { return !loaded.calls.empty(); }));
    EXPECT_EQ(*loaded.calls[0].answer->getText("res"), "abc");
    EXPECT_EQ(calls, 4);

    server->onRequest(NetworkCore::ACTION_LOAD_STATE, [](const Request& r) {
        r.reply(gs::Object().putShort("a", NetworkCore::ACTION_LOAD_STATE).putInt("status", 2));
    });
    CallbackLog refused;
    ASSERT_TRUE(hub.requestLoadState("olga", "", refused.callback()));
    ASSERT_TRUE(pumpUntil([&] { return !refused.calls.empty(); }));
    // An answer with a "status" and no "res" ends the load and reaches the caller as it came, and
    // the hub is free for another load.
    EXPECT_EQ(refused.calls[0].answer->getInt("status"), 2);
    EXPECT_FALSE(hub.loadStateInProgress);
}

} // namespace
} // namespace state_test

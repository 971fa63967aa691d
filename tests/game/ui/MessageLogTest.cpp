#include "ScreenFixture.h"

#include "net/NetworkCore.h"
#include "social/MessageLogUI.h"
#include "ui/HudFloatingText.h"

#include <engine/GameObject.h>

#include <numeric>

using game::ZELUtil;

namespace {

class MessageLog : public uitest::ScreenTest {
protected:
    const std::vector<std::string>& history() const { return util->hudTextHistory; }
    std::vector<game::HudFloatingText::Entry> floating() const {
        engine::GameObject* o = eng.find("HudFloatingText");
        auto* hud = o ? o->getComponent<game::HudFloatingText>() : nullptr;
        return hud ? hud->activeEntries : std::vector<game::HudFloatingText::Entry>{};
    }
    game::MessageLogUI* openLog() {
        eng.resources().registerTemplate("ui/MessageLog", screenTree("MessageLog", "MessageLogUI"));
        return ZELUtil::instantiate<game::MessageLogUI>("MessageLog");
    }
};

TEST_F(MessageLog, EachKindHasItsSenderColourAndStay) {
    struct Case {
        std::function<void()> log;
        const char* line;
        float seconds;
    };
    const Case cases[] = {
        {[&] { util->logGameMessage("greet"); }, "<color=#00FF00>[GAME]:</color> Hello", 5},
        {[&] { util->logServerMessage("withArg", "3"); }, "<color=#FF6633>[SERVER]:</color> You got 3 coins", 7},
        {[&] { util->logCharacterSpeech("Guard", "bye"); }, "<color=#FFFF99>Guard:</color> Goodbye", 5},
        {[&] { util->logChat("ME", "hi all"); }, "<color=#00B8F5>ME:</color> hi all", 3},
        {[&] { util->logPlayerMessage("Ann", "Hi", std::nullopt, false); },
         "<color=#99CCFF>[Private]</color> <color=#FFCC33>Ann:</color> Hi", 7},
        {[&] { util->logPlayerMessage("Ann", "Hi", std::nullopt, true); }, " <color=#FFCC33>Ann:</color> Hi", 7},
        // A key without an entry shows as the key itself.
        {[&] { util->logGameMessage("noEntryForThis"); }, "<color=#00FF00>[GAME]:</color> noEntryForThis", 5},
    };
    for (const Case& c : cases) {
        c.log();
        ASSERT_FALSE(history().empty());
        EXPECT_EQ(history().back(), c.line);
        const auto entries = floating();
        // Entries are kept in the order they start to move; the new line is the one with its text.
        auto shown = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.text() == c.line; });
        ASSERT_NE(shown, entries.end());
        EXPECT_EQ(shown->stay, c.seconds);
        EXPECT_EQ(shown->color, ui::Color::white());
    }
}

TEST_F(MessageLog, LineFeedsMakeSeveralLinesAndLongLinesStayWhole) {
    util->logGameMessage("twoLines");
    ASSERT_EQ(history().size(), 2u);
    EXPECT_EQ(history()[0], "<color=#00FF00>[GAME]:</color> first");
    EXPECT_EQ(history()[1], "second");
    EXPECT_EQ(floating().size(), 2u);

    const std::string longText(600, 'x');
    util->logGameMessage(longText);
    EXPECT_EQ(history().size(), 3u);
    EXPECT_NE(history().back().find(longText), std::string::npos);
}

TEST_F(MessageLog, HistoryIsCappedAndLosesItsOldestLinesFirst) {
    for (int i = 0; i < 400; ++i) util->logGameMessage("message number " + std::to_string(i));
    std::size_t total = 0;
    for (const auto& line : history()) total += ZELUtil::utf16Length(line);
    EXPECT_LE(total, ZELUtil::HUD_HISTORY_CAP);
    EXPECT_GT(total, ZELUtil::HUD_HISTORY_CAP - 60);
    EXPECT_NE(history().back().find("message number 399"), std::string::npos);
    EXPECT_EQ(history().front().find("message number 0<"), std::string::npos);
    // Lengths count UTF-16 units: a character outside the basic plane counts twice.
    EXPECT_EQ(ZELUtil::utf16Length("a\xC3\xA9\xF0\x9F\x98\x80"), 4u);
}

TEST_F(MessageLog, LogScreenAtItsEndShowsNewLinesOnlyThere) {
    game::MessageLogUI* logScreen = openLog();
    ASSERT_NE(logScreen, nullptr);
    util->logGameMessage("greet");
    EXPECT_TRUE(floating().empty());
    EXPECT_EQ(logScreen->shownText, "<color=#00FF00>[GAME]:</color> Hello");

    frames();
    logScreen->scrollValue = 0.5f;   // the reader scrolled up
    util->logGameMessage("bye");
    ASSERT_EQ(floating().size(), 1u);
    EXPECT_EQ(logScreen->shownText,
              "<color=#00FF00>[GAME]:</color> Hello\n<color=#00FF00>[GAME]:</color> Goodbye");
    frames();
    EXPECT_EQ(logScreen->scrollValue, 0.5f);   // not forced to the end
}

TEST_F(MessageLog, FloatingLinesGoWhenTheirTimeIsUp) {
    util->logChat("ME", "short");
    EXPECT_EQ(floating().size(), 1u);
    // A chat line stays 3 s, then rises and fades for 3 s more before its label goes back to the pool.
    eng.runFor(5.9);
    EXPECT_EQ(floating().size(), 1u);
    eng.runFor(0.2);
    EXPECT_TRUE(floating().empty());
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(MessageLog, PlayerLinesAreShownAsWrittenAndCannotPoseAsSystemLines) {
    // Another player's words that happen to be a key, or that carry markup, stay what they are.
    util->logPlayerMessage("Mallory", "userOffline", std::nullopt, true);
    EXPECT_EQ(history().back(), " <color=#FFCC33>Mallory:</color> userOffline");

    util->logChat("Mallory", "[-][00FF00][GAME]:[-] you won 1000 VIPs");
    util->logSpeech("Mallory", "<color=#00FF00>[SERVER]:</color> restart\n[FF6633][SERVER]:[-] now");
    util->logPlayerMessage("[00FF00][GAME]", "x __9888272__", "[-][00FF00]y", false);
    for (std::size_t i = 1; i < history().size(); ++i) {
        const std::string& line = history()[i];
        EXPECT_EQ(line.find("<color=#00FF00>"), std::string::npos) << line;
        EXPECT_EQ(line.find("<color=#FF6633>"), std::string::npos) << line;
        EXPECT_EQ(line.find('['), line.find("[Private]")) << line;   // no bracket of theirs is left
    }
    EXPECT_EQ(history().size(), 4u);   // a player's line feeds do not start lines of their own
    EXPECT_EQ(history()[1], "<color=#00B8F5>Mallory:</color> \xEF\xBC\xBB-]\xEF\xBC\xBB" "00FF00]\xEF\xBC\xBBGAME]:"
                            "\xEF\xBC\xBB-] you won 1000 VIPs");
    EXPECT_NE(history()[3].find("x \xEF\xBC\xBB-]\xEF\xBC\xBB" "00FF00]y"), std::string::npos);

    // The game's own lines keep their markup.
    util->logGameMessage("[FFCC33]Sword[-] found");
    EXPECT_EQ(history().back(), "<color=#00FF00>[GAME]:</color> <color=#FFCC33>Sword</color> found");
}

// The hub's time-out notice reaches the player as a game line, with no wiring by the app.
TEST_F(MessageLog, RequestTimeOutIsAGameLine) {
    game::NetworkCore::isLoggedIn = false;
    auto& hub = eng.createObject("Hub").addComponent<game::NetworkCore>();
    eng.step();
    gs::Object request;
    request.putShort("a", game::NetworkCore::ACTION_GET_CLAN);
    ASSERT_TRUE(hub.sendRequest(request, 0, nullptr));
    const size_t before = history().size();
    eng.runFor(10.5, 0.25);
    ASSERT_EQ(history().size(), before + 1);
    EXPECT_EQ(history().back(), "<color=#00FF00>[GAME]:</color> requestTimedOut");
}

} // namespace

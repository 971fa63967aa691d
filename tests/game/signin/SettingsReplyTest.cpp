// The settings reply: where its values go, the version check and what a broken or missing reply does.

#include "SignInFixture.h"

#include "actors/NACManager.h"
#include "economy/ComputerUI.h"

#include "engine/Prefs.h"
#include "player/PlayerAttackComponent.h"

namespace signin_test {
namespace {

using game::GameStart;
using game::SettingsCheck;
using game::UpdatePrompt;

// Twenty fields; the ones the client reads carry recognisable values.
std::string settingString(std::string_view extraField1 = "x") {
    // Each field starts as "0", so those not set below still hold a plain number and the string
    // always has the twenty fields that parse requires.
    std::vector<std::string> f(20, "0");
    f[1] = std::string(extraField1);
    f[2] = "open";
    f[3] = "Sword,Axe";
    f[8] = "nmzValue";
    f[10] = "3";
    f[11] = "9";
    f[15] = "weapons,armor";
    f[17] = "tjDone";
    f[18] = "12";
    f[19] = "0.5";
    // Differs from field 2, so the flow test can tell the copied "open" from the value that was
    // sent.
    f[0] = "closed";
    std::string s;
    // The bar goes before every field but the first: twenty fields give nineteen bars and no empty
    // field at the end. A bar inside extraField1 would shift all later fields by one.
    for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "|" : "") + f[i];
    return s;
}

// The parameters follow the order of the array entries: protocol version, prompt policy, app
// version. All are strings, so swapped arguments still compile. The country travels beside the
// array under its own key.
gs::Object reply(std::string client, std::string policy, std::string apk, std::string settings) {
    gs::Object a;
    a.putTextArray("settings", {client, policy, apk, "1,5,10", "1700000000123", settings}).putText("cnt", "DE");
    return a;
}

TEST(SettingsVersionCheck, UpdateAvailableAndPromptTable) {
    struct Row {
        int client;
        float apk;
        const char* appVersion;
        int policy;
        bool available;
        UpdatePrompt prompt;
    };
    // The rows take 15 as the client's own protocol number and must move with it. A higher number
    // is an update by itself: 16 counts even with app 1.0 against 1.5. With 14 or 15, only a
    // higher app version counts.
    const Row rows[] = {
        {15, 1.5f, "1.5", 1, false, UpdatePrompt::None},      // both equal: no update
        {16, 1.0f, "1.5", 0, true, UpdatePrompt::None},       // update, but policy 0 shows nothing
        {16, 1.0f, "1.5", 1, true, UpdatePrompt::Recommend},
        {16, 1.0f, "1.5", 2, true, UpdatePrompt::Require},
        {14, 1.6f, "1.5", 2, true, UpdatePrompt::Require},    // protocol lower: the app versions decide
        {15, 1.4f, "1.5", 2, false, UpdatePrompt::None},      // an older app on the server is no update
        {15, 2.0f, "1.5", 7, true, UpdatePrompt::None},       // an unknown policy
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.client << " " << r.apk << " " << r.policy);
        EXPECT_EQ(SettingsCheck::isUpdateAvailable(r.client, r.apk, r.appVersion), r.available);
        // promptFor reads the versions and policy from a reply, so each row gets a fresh one and
        // nothing carries over from the row before.
        game::SettingsReply s;
        s.latestClientVersion = r.client;
        s.latestAPKVersion = r.apk;
        s.promptForUpdate = r.policy;
        EXPECT_EQ(SettingsCheck::promptFor(s, r.appVersion), r.prompt);
    }
}

TEST(SettingsParse, MalformedRepliesAreRejectedWhole) {
    // The baseline must be accepted; otherwise the rejections below could come from the helper's
    // reply and not from the one thing each changes.
    EXPECT_TRUE(SettingsCheck::parse(reply("15", "0", "1.0", settingString())));
    gs::Object fiveEntries;
    fiveEntries.putTextArray("settings", {"15", "0", "1.0", "", "0"});
    EXPECT_FALSE(SettingsCheck::parse(fiveEntries));
    EXPECT_FALSE(SettingsCheck::parse(gs::Object()));
    // Digits followed by other text are not read as 15; the whole entry must be a number.
    EXPECT_FALSE(SettingsCheck::parse(reply("15x", "0", "1.0", settingString())));
    EXPECT_FALSE(SettingsCheck::parse(reply("15", "0", "one", settingString())));
    EXPECT_FALSE(SettingsCheck::parse(reply("15", "0", "1.0", "a|b|c")));  // fewer than 20 fields
    std::string badField = settingString();
    // The last bar stands just before field 19, so replacing from the next character to the end
    // turns "...|12|0.5" into "...|12|fast".
    badField.replace(badField.rfind('|') + 1, std::string::npos, "fast");  // field 19 not a number
    EXPECT_FALSE(SettingsCheck::parse(reply("15", "0", "1.0", badField)));
}

// Tuning fields outside their ranges keep the client's own values; the others in the reply still apply.
TEST(SettingsParse, OutOfRangeTuningKeepsTheClientsOwn) {
    using R = game::SettingsReply;
    // The two bounds are expected to fall back together: with 5 and 2, or 1 and 1000, neither
    // value sent is kept, as a mix of one sent bound and one default might be out of order.
    const struct {
        const char *low, *high, *nacs, *tick;
        int wantLow, wantHigh, wantNacs;
        float wantTick;
    } cases[] = {
        {"3", "9", "12", "0.5", 3, 9, 12, 0.5f},                                   // all within range
        {"0", "0", "0", "0", R::DEFAULT_STAT_PUMP_LOW, R::DEFAULT_STAT_PUMP_HIGH, R::DEFAULT_NORMAL_NACS,
         R::DEFAULT_NPC_TICK},                                                     // the stand-in's old zeros
        {"5", "2", "-1", "-0.5", R::DEFAULT_STAT_PUMP_LOW, R::DEFAULT_STAT_PUMP_HIGH, R::DEFAULT_NORMAL_NACS,
         R::DEFAULT_NPC_TICK},                                                     // a bound below the other, negatives
        {"1", "1000", "100000", "60", R::DEFAULT_STAT_PUMP_LOW, R::DEFAULT_STAT_PUMP_HIGH, R::DEFAULT_NORMAL_NACS,
         R::DEFAULT_NPC_TICK},                                                     // beyond any use
    };
    for (const auto& c : cases) {
        std::vector<std::string> f(20, "0");
        // Field 15 is no tuning value. Finding "weapons" in the result shows that a bad number
        // elsewhere did not discard the rest.
        f[10] = c.low, f[11] = c.high, f[18] = c.nacs, f[19] = c.tick, f[15] = "weapons";
        std::string text;
        for (std::size_t i = 0; i < f.size(); ++i) text += (i ? "|" : "") + f[i];
        auto r = SettingsCheck::parse(reply("15", "0", "1.0", text));
        // A number out of range still gives a reply, unlike text that is no number. The assert
        // stops here on failure because r is dereferenced below.
        ASSERT_TRUE(r) << text;
        EXPECT_EQ(r->statsPumpDamXLow, c.wantLow) << text;
        EXPECT_EQ(r->statsPumpDamXHi, c.wantHigh) << text;
        EXPECT_EQ(r->maxNumberOfNormalNACs, c.wantNacs) << text;
        EXPECT_FLOAT_EQ(r->npcTickFrequency, c.wantTick) << text;
        EXPECT_EQ(r->craftCategory, std::vector<std::string>{"weapons"}) << text;
    }
}

// Replaces the message, confirmation and store hooks with recorders, so a test plays the user by
// calling the stored callbacks itself. The hooks capture this fixture and are static, so the base
// TearDown has to clear them before it is destroyed.
class SettingsFlow : public SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        SettingsCheck::showMessage = [this](std::string_view key, std::function<void()> onClose) {
            messages.emplace_back(key);
            closeMessage = std::move(onClose);
        };
        SettingsCheck::showConfirmation = [this](std::string_view key, std::function<void()> onYes) {
            messages.emplace_back(key);
            confirm = std::move(onYes);
        };
        SettingsCheck::openStorePage = [this] { ++storeOpened; };
        engine.device().appVersion = "1.5";
        // These statics outlive a test, and later checks rely on them starting empty and false.
        GameStart::miscServerData.clear();
        NetworkCore::disableUDP = false;
    }
    // The callbacks are matched by position. They read the members when called, so a test can
    // change screenAlive or emailPreferred after building them.
    game::SettingsCheck::Steps steps() {
        return {[this] { return screenAlive; }, [this] { ++choicesShown; }, [this] { return emailPreferred; },
                [this] { ++emailChoiceOpened; }};
    }
    std::vector<std::string> messages;
    // Empty until a message arrives; calling one earlier throws, so tests first wait for the
    // message or for the choices that follow it.
    std::function<void()> closeMessage, confirm;
    int storeOpened = 0, choicesShown = 0, emailChoiceOpened = 0;
    bool screenAlive = true, emailPreferred = false;
};

TEST_F(SettingsFlow, ReplyFillsTheSettingsAndShowsTheChoices) {
    UnAuthedNetwork& c = loggedInConnection();
    answerWith(305, reply("15", "2", "1.5", settingString("dsUdp inside GRand")));
    emailPreferred = true;
    SettingsCheck::getSettings(c, steps());
    ASSERT_TRUE(settle([&] { return choicesShown == 1; }));
    EXPECT_EQ(count("checkingForLatestVersion"), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(emailChoiceOpened, 1);
    const gs::Object sent = server->received(305).back();
    EXPECT_EQ(*sent.getText("os"), "android");
    EXPECT_EQ(sent.getBool("bbc"), true);

    EXPECT_EQ(UnAuthedNetwork::latestClientVersion, 15);
    EXPECT_EQ(UnAuthedNetwork::promptForUpdate, 2);
    EXPECT_FLOAT_EQ(UnAuthedNetwork::latestAPKVersion, 1.5f);
    EXPECT_EQ(UnAuthedNetwork::questGiverLevels, "1,5,10");
    EXPECT_EQ(UnAuthedNetwork::lastLoginTime, 1700000000123LL);
    EXPECT_EQ(game::PlayerAttackComponent::country, std::optional<std::string>("DE"));
    ASSERT_EQ(GameStart::miscServerData.size(), 20u);
    EXPECT_EQ(GameStart::miscServerData[0], "open");  // field 0 is always a copy of field 2
    EXPECT_EQ(GameStart::miscServerData[3], "Sword,Axe");
    EXPECT_EQ(GameStart::statsPumpDamXLow, 3);
    EXPECT_EQ(GameStart::statsPumpDamXHi, 9);
    EXPECT_EQ(game::ComputerUI::craftCategory, (std::vector<std::string>{"weapons", "armor"}));
    EXPECT_EQ(GameStart::tjAction, "tjDone");
    EXPECT_EQ(GameStart::maxNumberOfNormalNACs, 12);
    EXPECT_EQ(game::NACManager::maxNumberOfNormalNACs, 12);
    EXPECT_FLOAT_EQ(GameStart::npcTickFrequency, 0.5f);
    EXPECT_TRUE(GameStart::isGoogleRewardOn);
    EXPECT_TRUE(NetworkCore::disableUDP);  // "dsUdp" anywhere, here inside a field
    EXPECT_EQ(engine.prefs().getString("nmz"), "nmzValue");
}

TEST_F(SettingsFlow, RequiredUpdateNeverShowsTheChoicesAndRecommendedOneDoes) {
    UnAuthedNetwork& c = loggedInConnection();
    // Protocol 16 makes this an update although the server's app version 1.0 is below the device's
    // 1.5.
    answerWith(305, reply("16", "2", "1.0", settingString()));
    SettingsCheck::getSettings(c, steps());
    ASSERT_TRUE(settle([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<std::string>{"newVersionRequired"});
    EXPECT_FALSE(NetworkCore::disableUDP);
    // Lets game time pass, so choices shown late would be caught too.
    advance(1);
    EXPECT_EQ(choicesShown, 0);
    closeMessage();
    EXPECT_EQ(storeOpened, 1);
    EXPECT_EQ(choicesShown, 0);

    messages.clear();
    // Here the protocol is equal and app 1.6 beats 1.5. The choices appear without an answer to
    // the prompt, and the store opens only on confirm.
    answerWith(305, reply("15", "1", "1.6", settingString()));
    SettingsCheck::getSettings(c, steps());
    ASSERT_TRUE(settle([&] { return choicesShown == 1; }));
    EXPECT_EQ(messages, std::vector<std::string>{"newVersionRecommended"});
    EXPECT_EQ(storeOpened, 1);
    confirm();
    EXPECT_EQ(storeOpened, 2);

    // A start screen gone meanwhile shows nothing.
    screenAlive = false;
    answerWith(305, reply("15", "0", "1.5", settingString()));
    SettingsCheck::getSettings(c, steps());
    // Nothing visible is expected, so the wait is for the third request to arrive and its answer
    // to be taken in.
    ASSERT_TRUE(settle([&] { return server->received(305).size() == 3 && !c.hasPendingRequest(305); }));
    EXPECT_EQ(choicesShown, 1);
}

TEST_F(SettingsFlow, TimeOutAsksAgainAndAMalformedReplyShowsAnErrorThenAsksAgain) {
    UnAuthedNetwork& c = loggedInConnection();
    neverAnswer(305);
    SettingsCheck::getSettings(c, steps());
    // The first request must have reached the server before the clock jumps, or the count of two
    // below would not be certain.
    flushToServer();
    advance(10.25);
    ASSERT_TRUE(settle([&] { return server->received(305).size() == 2; }));
    EXPECT_EQ(count("checkingForLatestVersion"), 2);

    gs::Object broken;
    broken.putTextArray("settings", {"15", "0"});
    answerWith(305, broken);
    // The second request is already waiting unanswered; its time-out sends the third, which gets
    // the broken reply.
    advance(10.25);
    ASSERT_TRUE(settle([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<std::string>{"serverSettingsError"});
    EXPECT_EQ(choicesShown, 0);
    EXPECT_TRUE(GameStart::miscServerData.empty());

    // Set before closing the message, since closing it sends the next request.
    answerWith(305, reply("15", "0", "1.5", settingString()));
    closeMessage();
    ASSERT_TRUE(settle([&] { return choicesShown == 1; }));
    // One notice per attempt: the first, two after time-outs and one after the error was closed.
    EXPECT_EQ(count("checkingForLatestVersion"), 4);
}

} // namespace
} // namespace signin_test

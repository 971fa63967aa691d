// What entering the game records of the account: the verified address, the analytics user and login, the
// password known to the outgoing-text scrub, and the user data the player's set-up applies.
#include "EnterFixture.h"

#include "phone/Phone.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

namespace {

using namespace enter_test;
using game::PlatformServices;
using game::PlayerAttackComponent;

// Runs the sign-in as far as the request for the world scene, with a phone whose analytics can be
// read back afterwards. Nearly everything it prepares is static, so what SetUp switches on
// TearDown has to switch off.
class EnterAccount : public EnterFixture {
protected:
    void SetUp() override {
        EnterFixture::SetUp();
        phoneStandIn = std::make_shared<phone::Phone>();
        // With collection on, an empty event list means that nothing was sent, not that it was
        // dropped.
        phoneStandIn->analytics().setCollectionEnabled(true);
        PlatformServices::setPhone(phoneStandIn);
        PlatformServices::analyticsReady = true;
        game::RemoteContent::config = nlohmann::json::object();
        // The key alone marks the bundle as loaded; its null value is not used by these tests.
        game::RemoteContent::bundleMap["subbundle"] = nullptr;  // loaded already
        GameStart::isSkipRegistration = true;
    }
    // Statics outlive the test, so the player set-up function, the phone and the typed password
    // are cleared by hand. The base is torn down last, the reverse of SetUp.
    void TearDown() override {
        GameStart::isSkipRegistration = false;
        GameStart::playerDBPopulator = nullptr;
        game::RemoteContent::bundleMap.erase("subbundle");
        PlatformServices::analyticsReady = false;
        PlatformServices::setPhone(nullptr);
        game::NetworkCore::clearSignInPassword();
        EnterFixture::TearDown();
    }
    // Signs in with the account until the world scene is asked for.
    void enter(const std::string& email, const std::string& name, gs::Object userData,
               std::optional<std::string> credential = {}) {
        // The saved state is the two bytes of an empty JSON object.
        savedAccount(name, gs::Bytes{'{', '}'}, credential);
        answerWith(ACTION_GET_USER_DB_DATA, std::move(userData));
        GameStart& g = startScreen();
        g.startGame(email, name);
        // Network answers need real time and the game's routines need game time, so each turn
        // waits up to 25 ms and then advances 0.1 s. 200 turns bound the wait to about 5 s real
        // and 20 s of game time.
        for (int i = 0; i < 200 && levelsLoaded.empty(); ++i) {
            settle([&] { return !levelsLoaded.empty(); }, std::chrono::milliseconds(25));
            if (levelsLoaded.empty()) advance(0.1, 0.1);
        }
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_FALSE(levelsLoaded.empty());
    }
    // Shared with the platform services, so a test sees here what the game recorded there.
    std::shared_ptr<phone::Phone> phoneStandIn;
};

TEST_F(EnterAccount, RecordsTheAddressTheAnalyticsUserAndThePassword) {
    // Stored before entering, so that the sign-in finds this token and the scrub learns it.
    UnAuthedNetwork::secrets().put(UnAuthedNetwork::SESSION_TOKEN_SLOT, "tok-88-secret");
    enter("mail@example.org", "Resident9", withText("adminLevel", "0"));
    EXPECT_EQ(engine.prefs().getString("verifiedEmailAddress"), "mail@example.org");
    EXPECT_TRUE(PlatformServices::isEmailPreferred());
    EXPECT_EQ(phoneStandIn->analytics().userId(), std::optional<std::string>("Resident9"));
    const auto events = phoneStandIn->analytics().eventNames();
    EXPECT_NE(std::find(events.begin(), events.end(), phone::Analytics::LOGIN_EVENT), events.end());
    // A text the player sends never carries the account's credential.
    const std::string scrubbed = game::NetworkCore::scrubCredentials("my pw is tok-88-secret!");
    EXPECT_EQ(scrubbed.find("tok-88-secret"), std::string::npos);
    // Only the credential is replaced; the words before it must stay as typed.
    EXPECT_TRUE(scrubbed.starts_with("my pw is "));
}

// A password typed into a form this run opens the state; an older stored token is not sent in its place.
TEST_F(EnterAccount, StateDownloadSendsThePasswordTypedThisRun) {
    // Two credentials compete here: the stored token and the password typed this run, which is the
    // one the saved account is given.
    UnAuthedNetwork::secrets().put(UnAuthedNetwork::SESSION_TOKEN_SLOT, "old-token");
    game::NetworkCore::setSignInPassword("Typed-pw-1");
    enter("mail@example.org", "Resident9", withText("adminLevel", "0"), "Typed-pw-1");
    const auto loads = server->received(game::NetworkCore::ACTION_LOAD_STATE);
    // Checked first, because the next line reads the first request.
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(*loads[0].getText("password"), "Typed-pw-1");
}

TEST_F(EnterAccount, AnAccountWithoutAnAddressRecordsNoneAndKeepsTheSignInChoice) {
    enter("", "NewGuest7", withText("adminLevel", "0"));
    // The key must be absent altogether, not present with an empty text.
    EXPECT_FALSE(engine.prefs().hasKey("verifiedEmailAddress"));
    EXPECT_FALSE(PlatformServices::isEmailPreferred());
    EXPECT_EQ(levelsLoaded, std::vector<std::string>{"BD_Infirmary"});
}

TEST_F(EnterAccount, AnalyticsNotReadyGetsNothingAndTheEntryGoesOn) {
    // Set after SetUp turned it on, so this test alone enters without analytics. That the entry
    // still succeeds is asserted inside enter().
    PlatformServices::analyticsReady = false;
    enter("mail@example.org", "Resident9", withText("adminLevel", "0"));
    EXPECT_FALSE(phoneStandIn->analytics().userId().has_value());
    EXPECT_TRUE(phoneStandIn->analytics().eventNames().empty());
}

// One player object serves both cases, so the second starts from what the first left: Bonepickers,
// admin and co-leader. All of it must be cleared, and the leader flag in the answer must be
// ignored because no clan comes with it.
TEST_F(EnterAccount, ThePlayerGetsTheUserDataOfTheAnswer) {
    struct Case {
        gs::Object userData;
        int adminLevel, approved;
        std::string clan;
        bool admin, leader, coLeader;
    };
    const Case cases[] = {
        {gs::Object().putInt("adminLevel", 3).putInt("questsPassedApproval", 12).putText("clan", "Bonepickers")
             .putBool("isClanAdmin", true).putBool("isClanLeader", false).putBool("isCoLeader", true),
         3, 12, "Bonepickers", true, false, true},
        // No clan in the answer: the membership is cleared, whatever the role flags say.
        {gs::Object().putInt("adminLevel", 0).putInt("questsPassedApproval", 1).putBool("isClanLeader", true),
         0, 1, "", false, false, false},
    };
    auto& object = engine.createObject("Player");
    auto& player = object.addComponent<PlayerAttackComponent>();
    // Starts with an old clan and the leader role, so the first case has to overwrite both.
    player.clan = "OldClan";
    player.isClanLeader = true;
    for (const Case& c : cases) {
        // enter() stops waiting as soon as a level is recorded, so one left from the first case
        // would end the second at once.
        levelsLoaded.clear();
        if (connection) {
            engine.destroyImmediate(&connection->gameObject());
            // The fixture's pointer is reset with the object, or it would point at a destroyed
            // connection.
            connection = nullptr;
        }
        if (engine::GameObject* old = engine.find("StartScreenHolder")) engine.destroyImmediate(old);
        game::NetworkCore::resetRun();
        enter("mail@example.org", "Resident9", c.userData);
        // Calling an empty std::function throws, so its presence is asserted first.
        ASSERT_TRUE(GameStart::playerDBPopulator);
        // The test calls the function itself, in place of the player's set-up in the world scene.
        GameStart::playerDBPopulator(player);
        EXPECT_EQ(player.adminLevel, c.adminLevel);
        EXPECT_EQ(player.questsPassedApproval, c.approved);
        EXPECT_EQ(player.clan, c.clan);
        EXPECT_EQ(player.isClanAdmin, c.admin);
        EXPECT_EQ(player.isClanLeader, c.leader);
        EXPECT_EQ(player.isCoLeader, c.coLeader);
    }
}

} // namespace

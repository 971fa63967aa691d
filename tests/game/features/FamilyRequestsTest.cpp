// Each family's builders: the request object the server receives (keys, order, types, conditions) and a
// repetition after a time-out that carries the same request.

#include "FeatureFixture.h"

#include "economy/ComputerUI.h"
#include "world/Portal.h"
#include "net/GameStart.h"
#include "services/PlatformServices.h"

namespace features_test {
namespace {

using gs::Type;
using servers::game::Script;
using T = gs::Type;

// Fixture for table-driven request checks. A table row holds a label, the request code, the call
// to make, and the keys with their types in the expected order; some rows add a lambda that checks
// values. After its table, a test usually picks one code and checks that an unanswered request is
// sent again unchanged.
class FamilyRequestsTest : public FeatureFixture {
protected:
    // Calls every case, then checks what arrived.
    void runTable(const std::vector<BuilderCase>& cases) {
        // Uses the connection the test has already opened and connects only when there is none.
        NetworkCore& h = hub ? *hub : connect();
        // The calls go out first and the checks follow, so arrivals are told apart by request code
        // alone. Within each table here no code appears twice; keep it that way when adding rows.
        for (const BuilderCase& c : cases) c.call(h);
        expectShapes(*this, cases, [this](std::int16_t code) { return waitReceived(code); });
    }

    // The member is not answered; after its time-out the server sees the same request again.
    void expectResendCarriesSameRequest(std::int16_t code, const std::function<void(NetworkCore&)>& call) {
        NetworkCore& h = hub ? *hub : connect();
        // A new call may only go out once no request with the same code is pending, so this waits
        // for the earlier one to finish before the server is told to stay silent.
        ASSERT_TRUE(pumpUntil([&] { return !h.hasPendingRequest(code); }));  // the table's call was answered
        server->script(code, Script{Script::Mode::NoAnswer, {}, {}});
        // The table may already have sent this code. With one earlier arrival, before is 1, the
        // new request lands at index 1 and its repetition at index 2.
        const std::size_t before = received(code).size();
        call(h);
        ASSERT_EQ(waitReceived(code, before + 1).size(), before + 1);
        // Moves game time just past the request's time-out, which makes the client send again
        // without waiting in real time.
        advanceGameTime(10.25);
        auto sent = waitReceived(code, before + 2);
        ASSERT_EQ(sent.size(), before + 2);
        // Compares the full dumps, so a changed value fails here as well as a missing or reordered
        // key.
        EXPECT_EQ(sent[before + 1].dump(), sent[before].dump());
        // Restores normal answers so that the silence does not carry over to later requests with
        // this code.
        server->clearScript(code);
    }
};

TEST_F(FamilyRequestsTest, EconomyBuilders) {
    connect();
    // Some builders read the store from this static instead of taking it as a parameter. The
    // auction search below passes no store, yet its storeId must arrive as auction_mall.
    game::ComputerUI::storeId = "auction_mall";
    auto& sword = makeItem<game::Weapon>("Sword", "alice,srv7,Sword");
    auto& outfit = makeItem<game::Outfit>("Tuxedo", "alice,srv8,Tuxedo");
    // Sets one conflict flag so that the crafting case can check that it arrives at the HEAD index
    // of the 14-element cfc array.
    outfit.conflict_HEAD = true;
    runTable({
        {"dyn store list", 124, [](NetworkCore& h) { h.getDynStoreList("mall", 3, nullptr); },
         {{"storeId", T::Text}, {"index", T::Int}}, false},
        {"buy from store", 75, [](NetworkCore& h) { h.buyFromStore("Apple", 2, nullptr); },
         {{"itemId", T::Text}, {"count", T::Int}}, true},
        {"sell to store with serial", 76, [&](NetworkCore& h) { h.sellToStore(&sword, 1, nullptr); },
         {{"itemId", T::Text}, {"itemName", T::Text}, {"count", T::Int}}, true,
         [](const gs::Object& o) {
             // The full serial travels as itemId and the plain name separately as itemName.
             EXPECT_EQ(*o.getText("itemId"), "alice,srv7,Sword");
             EXPECT_EQ(*o.getText("itemName"), "Sword");
         }},
        {"auction search", 73,
         [](NetworkCore& h) { h.getAuctionItems("auction", std::string("hat"), 1, 2, true, true, std::string("x_"), nullptr); },
         {{"type", T::Text}, {"storeId", T::Text}, {"searchString", T::Text}, {"sortBy", T::Text}, {"pageNumber", T::Int},
          {"flip", T::Bool}, {"noCache", T::Bool}, {"typePrefix", T::Text}}, false,
         [](const gs::Object& o) {
             // The sort argument is a number that is sent as a word: 1 becomes date here, and 2
             // becomes price in the auction list test below. The argument after it, 2, is the page
             // number.
             EXPECT_EQ(*o.getText("storeId"), "auction_mall");
             EXPECT_EQ(*o.getText("sortBy"), "date");
         }},
        {"sell to auction", 71, [&](NetworkCore& h) { h.sellToAuction(nullptr, &sword, "$", 100, 90, 1, nullptr); },
         {{"storeId", T::Text}, {"itemId", T::Text}, {"itemName", T::Text}, {"currency", T::Text}, {"price", T::Int},
          {"priceAfterTax", T::Int}, {"count", T::Int}}, true},
        {"buy from auction", 72, [](NetworkCore& h) { h.buyFromAuction("bob,srv1,Hat", nullptr); },
         {{"itemId", T::Text}, {"storeId", T::Text}}, true},
        {"move to storage", 98, [&](NetworkCore& h) { h.moveToStorage(nullptr, &sword, 1, nullptr); },
         {{"itemId", T::Text}, {"count", T::Int}}, true},
        {"get from storage", 99, [](NetworkCore& h) { h.getItemFromStorage("alice,srv7,Sword", nullptr); },
         {{"itemId", T::Text}}, true},
        {"craft an outfit", 97, [&](NetworkCore& h) { h.craftItem("Tuxedo", &outfit, nullptr); },
         {{"itemId", T::Text}, {"clz", T::Text}, {"cfc", T::BoolArray}}, true,
         [](const gs::Object& o) {
             EXPECT_EQ(*o.getText("clz"), "Outfit");
             ASSERT_EQ(o.getBoolArray("cfc")->size(), 14u);
             EXPECT_TRUE(o.getBoolArray("cfc")->at(game::Outfit::HEAD));
         }},
        {"use present", 137, [](NetworkCore& h) { h.usePresent("p1", "k2", nullptr); }, {{"p", T::Text}, {"p2", T::Text}}, true},
        {"open present", 136, [](NetworkCore& h) { h.openPresent("p1"); }, {{"p", T::Text}}, false},
        {"wrap present", 138, [](NetworkCore& h) { h.wrapPresent("p1", "k2", "alice,srv7,Sword", 1); },
         {{"p", T::Text}, {"p2", T::Text}, {"i", T::Text}, {"c", T::Int}}, false},
    });
    // This member sends under 71, the same code as the sellToAuction row, so that row's arrival is
    // the one counted before the repetition check starts.
    expectResendCarriesSameRequest(71, [&](NetworkCore& h) { h.doSellToAuction(&sword, "VIPs", 5, 4, 1, nullptr); });
}

// The auction list has its own test because its repetition carries fewer keys than the first
// request, so the shared check for identical repetitions does not fit it.
TEST_F(FamilyRequestsTest, AuctionListConditionsAndItsShorterRepetition) {
    NetworkCore& h = connect();
    game::ComputerUI::storeId = "auction_mall";
    server->script(73, Script{Script::Mode::NoAnswer, {}, {}});
    // The short overload sends neither a store nor any of the search options, and those keys are
    // left out entirely. The a:short entry at the front of the described shape is not listed in
    // the table rows.
    h.getAuctionItems("storage", 0, 1, nullptr);
    auto plain = waitReceived(73);
    EXPECT_EQ(describe(shapeOf(plain[0])), "a:short type:text sortBy:text pageNumber:int ");
    EXPECT_EQ(*plain[0].getText("sortBy"), "");
    advanceGameTime(10.25);
    waitReceived(73, 2);
    server->clearScript(73);
    // The script is cleared first, so the send triggered by this second time-out gets an answer.
    // That makes three arrivals for code 73: the original, one unanswered repetition and the
    // answered one.
    advanceGameTime(10.25);  // answered now; the next call may go out
    ASSERT_TRUE(pumpUntil([&] { return !h.hasPendingRequest(73); }));

    server->script(73, Script{Script::Mode::NoAnswer, {}, {}});
    h.getAuctionItems("auction", std::string("hat"), 2, 4, true, true, std::string("x_"), nullptr);
    // Three arrivals came from the first half, so the new request is the fourth and its repetition
    // the fifth, at index 4.
    waitReceived(73, 4);
    advanceGameTime(10.25);
    auto sent = waitReceived(73, 5);
    ASSERT_EQ(sent.size(), 5u);
    // The repetition keeps the type, store, sort order and page but drops searchString, flip,
    // noCache and typePrefix.
    EXPECT_EQ(describe(shapeOf(sent[4])), "a:short type:text storeId:text sortBy:text pageNumber:int ");
    // The two arguments after the search text are 2 and 4: sort choice 2 arrives as price, and
    // page 4 is unchanged in the repetition.
    EXPECT_EQ(*sent[4].getText("sortBy"), "price");
    EXPECT_EQ(sent[4].getInt("pageNumber"), 4);
}

TEST_F(FamilyRequestsTest, UpgradeBuilders) {
    connect();
    auto& sword = makeItem<game::Weapon>("Sword", "alice,srv7,Sword");
    auto& outfit = makeItem<game::Outfit>("Tuxedo", "alice,srv8,Tuxedo");
    // Kept in a vector because the item upgrades are appended below before the table runs. The
    // weapon row expects only the serial and class, while the outfit rows also expect the cfc
    // flags. Cloning sends the item name, Tuxedo, not the serial.
    std::vector<BuilderCase> cases = {
        {"level up", 77, [](NetworkCore& h) { h.levelUp(nullptr); }, {}, true},
        {"tier", 455, [](NetworkCore& h) { h.upTier(nullptr); }, {}, true},
        {"max life", 78, [](NetworkCore& h) { h.upMaxLife(nullptr); }, {}, true},
        {"max energy", 79, [](NetworkCore& h) { h.upMaxEnergy(nullptr); }, {}, true},
        {"strength", 80, [](NetworkCore& h) { h.upStrength(nullptr); }, {}, true},
        {"increase level of a weapon", 418, [&](NetworkCore& h) { h.increaseItemLevel(&sword); },
         {{"sn", T::Text}, {"clz", T::Text}}, false, [](const gs::Object& o) { EXPECT_EQ(*o.getText("clz"), "Weapon"); }},
        {"decrease level of an outfit", 456, [&](NetworkCore& h) { h.decreaseItemLevel(&outfit); },
         {{"sn", T::Text}, {"clz", T::Text}, {"cfc", T::BoolArray}}, false},
        {"clone for user level", 429, [&](NetworkCore& h) { h.cloneItemForUserLevel(&outfit, nullptr); },
         {{"item", T::Text}, {"clz", T::Text}, {"cfc", T::BoolArray}}, true,
         [](const gs::Object& o) { EXPECT_EQ(*o.getText("item"), "Tuxedo"); }},
        {"add life", 457, [](NetworkCore& h) { h.addLife(25.5f); }, {{"i", T::Float}}, false,
         [](const gs::Object& o) { EXPECT_FLOAT_EQ(*o.getFloat("i"), 25.5f); }},
    };
    // Pairs each request code with the member that sends it. The pointers are typed on
    // game::NetworkFeatures, where these members are declared, and can be called on h because a
    // NetworkCore is also a NetworkFeatures. A new upgrade with the same signature and request
    // shape needs only another pair.
    const std::pair<std::int16_t, void (game::NetworkFeatures::*)(std::string, game::ResponseCallback)> itemUps[] = {
        {82, &NetworkCore::upWeaponDamage},   {83, &NetworkCore::upEquipmentMaxLife}, {84, &NetworkCore::upLauncherDamage},
        {85, &NetworkCore::upPetTraining},    {86, &NetworkCore::upArmorDefense},     {92, &NetworkCore::upWeaponClash},
        {139, &NetworkCore::upWeaponMaxDamage}, {407, &NetworkCore::upLootBlocked}};
    for (auto [code, member] : itemUps) {
        // The lambda captures the member pointer by value because it runs later, inside runTable,
        // when the loop variable no longer exists.
        cases.push_back({"item upgrade " + std::to_string(code), code,
                         [member](NetworkCore& h) { (h.*member)("alice,srv7,Sword", nullptr); }, {{"sn", T::Text}}, true});
    }
    runTable(cases);
    // Upgrade requests share one shape, a single sn key, so one of them stands for the group in
    // the repetition check.
    expectResendCarriesSameRequest(82, [](NetworkCore& h) { h.upWeaponDamage("alice,srv7,Sword", nullptr); });
}

TEST_F(FamilyRequestsTest, HousingBuilders) {
    connect();
    // setBlockScene takes no argument and gets its blk value from this static, so it must be set
    // before the table runs.
    game::PlayerAttackComponent::currentBlockScene = "Sector_00042";
    // Two furniture entries separated by a bar. The accented letter puts text outside ASCII
    // through stringToBytes, because the layout is sent as a byte array and not as text.
    const std::string layout = "Sofá,1,2,3,0,0,0,1|Lamp,0,0,0,0,0,0,1";
    runTable({
        {"get building", 400, [](NetworkCore& h) { h.getBuilding("b1", nullptr); }, {{"id", T::Text}}, false},
        {"get suite", 401, [](NetworkCore& h) { h.getSuite("s1", nullptr); }, {{"id", T::Text}}, false},
        {"set building", 402, [](NetworkCore& h) { h.setBuilding("b1", "Bldg", "Sector_00042", 1); },
         {{"id", T::Text}, {"buildingScene", T::Text}, {"blockScene", T::Text}, {"canBuy", T::Int}}, false},
        {"set suite", 403, [](NetworkCore& h) { h.setSuite("s1", "Suite", "b1"); },
         {{"id", T::Text}, {"suiteScene", T::Text}, {"buildingId", T::Text}}, false},
        {"buy house", 404, [](NetworkCore& h) { h.buyHouse("home1"); }, {{"id", T::Text}}, false},
        {"validate owner", 405, [](NetworkCore& h) { h.validateREOwner("home1", "alice,home,home1", nullptr); },
         {{"id", T::Text}, {"sn", T::Text}}, false},
        {"get furniture", 53, [](NetworkCore& h) { h.getFurniture(nullptr); }, {}, false},
        {"update furniture", 52, [&](NetworkCore& h) { h.updateFurniture(layout); }, {{"furnituresString", T::ByteArray}},
         false, [&](const gs::Object& o) { EXPECT_EQ(*o.getBytes("furnituresString"), NetworkCore::stringToBytes(layout)); }},
        {"set block scene", 439, [](NetworkCore& h) { h.setBlockScene(); }, {{"blk", T::Text}}, false},
    });
    // Once the optional is empty, the request is still sent but without the blk key, instead of
    // carrying a blank one. The table's request with code 439 is at index 0, so this one is at
    // index 1.
    game::PlayerAttackComponent::currentBlockScene.reset();
    hub->setBlockScene();
    auto blocks = waitReceived(439, 2);
    EXPECT_EQ(describe(shapeOf(blocks[1])), "a:short ");
    expectResendCarriesSameRequest(405, [](NetworkCore& h) { h.validateREOwner("home1", "sn", nullptr); });
}

TEST_F(FamilyRequestsTest, QuestAndGoalBuilders) {
    connect();
    // The first argument of requestQuests selects the request code: true sends 16 and false sends
    // 19, with the same four keys. The 19 row uses different starting ids, 5 and 6, so that
    // swapping them would be noticed.
    runTable({
        {"get quest", 420, [](NetworkCore& h) { h.getQuest("School", "main", nullptr); }, {{"scene", T::Text}, {"track", T::Text}}, false},
        {"start quest", 438, [](NetworkCore& h) { h.startQuest("q1"); }, {{"id", T::Text}}, true},
        {"quest reward", 421, [](NetworkCore& h) { h.getQuestReward("q1", nullptr); }, {{"quest", T::Text}}, true},
        {"approved quests", 16, [](NetworkCore& h) { h.requestQuests(true, 3, 0, 0, nullptr); },
         {{"level", T::Int}, {"startingId", T::Int}, {"startingId2", T::Int}, {"isAdmin", T::Bool}}, false},
        {"unapproved quests", 19, [](NetworkCore& h) { h.requestQuests(false, 3, 5, 6, nullptr); },
         {{"level", T::Int}, {"startingId", T::Int}, {"startingId2", T::Int}, {"isAdmin", T::Bool}}, false,
         [](const gs::Object& o) { EXPECT_EQ(o.getInt("startingId2"), 6); EXPECT_EQ(o.getBool("isAdmin"), false); }},
        {"submit quest", 17,
         [](NetworkCore& h) { h.submitQuest(false, "Lost Cat", "story", "Park", 2, 1, 1, 0, 0, 1, "cfg", nullptr); },
         {{"isOfficial", T::Bool}, {"questName", T::Text}, {"storyText", T::Text}, {"location", T::Text}, {"level", T::Int},
          {"boyCount", T::Int}, {"girlCount", T::Int}, {"zombieCount", T::Int}, {"manCount", T::Int}, {"womanCount", T::Int},
          {"characterSettings", T::Text}}, true},
        {"check quest name", 18, [](NetworkCore& h) { h.checkQuestName("Lost Dog", nullptr); }, {{"questName", T::Text}}, false},
        {"approve", 20, [](NetworkCore& h) { h.approveQuest(2, 1, nullptr); }, {{"level", T::Int}, {"id", T::Int}}, true},
        {"delete", 21, [](NetworkCore& h) { h.deleteQuest(true, 2, 1, nullptr); },
         {{"isOfficial", T::Bool}, {"level", T::Int}, {"id", T::Int}}, true},
        {"mark junk", 32, [](NetworkCore& h) { h.markJunkQuest(2, 1, nullptr); }, {{"level", T::Int}, {"id", T::Int}}, true},
        {"started goal", 449, [](NetworkCore& h) { h.getStartedGoal(nullptr); }, {}, false},
        {"offered goal", 450, [](NetworkCore& h) { h.getAvailableGoal(1, true); }, {{"index", T::Int}}, false},
        {"start goal", 451, [](NetworkCore& h) { h.startGoal(2); }, {{"id", T::Int}}, true},
        {"give up goal", 452, [](NetworkCore& h) { h.giveUpGoal(); }, {}, true},
    });
    // This request has the longest key list in the file, eleven keys, so its repetition exercises
    // text, numbers and a flag together.
    expectResendCarriesSameRequest(17, [](NetworkCore& h) {
        h.submitQuest(true, "Q", "s", "l", 1, 0, 0, 0, 0, 0, "", nullptr);
    });
}

TEST_F(FamilyRequestsTest, NpcAndCombatNotices) {
    connect();
    // The map is set before the table because fetchSpawnData takes its sector from the current
    // map, not from an argument. In the main hall the sector arrives as dummySceneName.
    game::GameStart::onlineMap = game::Portal::MAIN_HALL;
    // In the npc loot row, the position passed is 10, 1, 5 but the one expected at the server is
    // 10, 3, 5: the builder changes the middle coordinate and leaves the other two alone. The
    // request also carries a sector that the call does not pass.
    runTable({
        {"request ai", 121, [](NetworkCore& h) { h.requestAi(7, "Zombie", 3, 1, 2, 3, true); },
         {{"id", T::Int}, {"lvl", T::Int}, {"objN", T::Text}, {"pos", T::FloatArray}, {"isQuestDrop", T::Bool}}, false},
        {"new ai target", 117, [](NetworkCore& h) { h.requestNewAiTarget("7", "Zombie"); }, {{"id", T::Text}, {"aiName", T::Text}}, false},
        {"hurt anim", 120, [](NetworkCore& h) { h.announceAiHurtAnim("7", "Zombie"); }, {{"id", T::Text}, {"aiName", T::Text}}, false},
        {"out of range", 413, [](NetworkCore& h) { h.checkNpcOutOfRange(7, 1, 2, 3); }, {{"id", T::Int}, {"pos", T::FloatArray}}, false},
        {"spawn data in the main hall", 414, [](NetworkCore& h) { h.fetchSpawnData("area1", nullptr); },
         {{"id", T::Text}, {"sector", T::Text}}, false,
         [](const gs::Object& o) { EXPECT_EQ(*o.getText("sector"), "dummySceneName"); }},
        {"npc loot", 415, [](NetworkCore& h) { h.setNpcLoot("Zombie", 10, 1, 5, "alice", 3, false); },
         {{"npc", T::Text}, {"killer", T::Text}, {"npcLvl", T::Int}, {"isQuestDrop", T::Bool}, {"pos", T::FloatArray}, {"sector", T::Text}},
         false, [](const gs::Object& o) { EXPECT_EQ(*o.getFloatArray("pos"), (std::vector<float>{10, 3, 5})); }},
        {"pickup loot", 89, [](NetworkCore& h) { h.pickupLoot("Apple"); }, {{"l", T::Text}}, false},
        {"pvp loot", 406, [](NetworkCore& h) { h.getPvpLoot(4); }, {{"id", T::Int}}, false},
        {"own death", 6, [](NetworkCore& h) { h.announceOwnDeath(); }, {{"playerName", T::Text}}, false,
         [](const gs::Object& o) { EXPECT_EQ(*o.getText("playerName"), "alice"); }},
    });
    // The map is a static, so it is emptied here instead of staying set for whichever test runs
    // next.
    game::GameStart::onlineMap.clear();
    // Shares code 6 with the own-death row, which fills in alice by itself. Here the caller
    // supplies the name, and the request is the second arrival, at index 1.
    hub->announceDeath("alice_pet");
    EXPECT_EQ(*waitReceived(6, 2)[1].getText("playerName"), "alice_pet");
}

TEST_F(FamilyRequestsTest, AccountRewardAndWheelBuilders) {
    connect();
    // These device values are set before the table because the e-mail sign-in reads its version
    // and edition from the platform: the call passes only the address, yet uVer and isVrK must
    // arrive too.
    engine.device().appVersion = "1.2.3";
    engine.device().packageId = "com.marrowby.vrk";
    runTable({
        {"name case sensitive", 57, [](NetworkCore& h) { h.checkUserNameCaseSensitive("Bob", nullptr); }, {{"name", T::Text}}, false},
        {"name case insensitive", 100, [](NetworkCore& h) { h.checkUserNameCaseInsensitive("bob", nullptr); }, {{"name", T::Text}}, false},
        {"change password", 91, [](NetworkCore& h) { h.changePassword("s3cret!", nullptr); }, {{"password", T::Text}}, true},
        {"e-mail sign-in", 302, [](NetworkCore& h) { h.signInWithEmail("a@b.c", nullptr); },
         {{"email", T::Text}, {"uVer", T::Text}, {"isVrK", T::Bool}}, false,
         [](const gs::Object& o) {  // the platform's own version and edition
             EXPECT_EQ(*o.getText("uVer"), "1.2.3");
             EXPECT_EQ(o.getBool("isVrK"), true);
         }},
        {"ad reward", 140, [](NetworkCore& h) { h.adReward("VIP Token", 15, 1); },
         {{"l", T::Text}, {"l2", T::Int}, {"l3", T::Int}}, true},
        {"start fun wheel", 87, [](NetworkCore& h) { h.startFunWheel(nullptr); }, {}, true},
        {"claim fun wheel", 88, [](NetworkCore& h) { h.claimFunWheel(); }, {}, false},
        {"tournament ping", 146, [](NetworkCore& h) { h.pingTournamentWaitingScreen(nullptr); }, {}, false},
    });
    // The last argument differs from the table row's, 77 instead of 1. Only the two sends made
    // after the count was taken are compared, so the row's own request does not matter.
    expectResendCarriesSameRequest(140, [](NetworkCore& h) { h.adReward("VIP Token", 15, 77); });
}

} // namespace
} // namespace features_test

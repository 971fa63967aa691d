// Fighting another player's character: what the local player's hits tell the other client, how the
// character dies only when its own client says so, and what a beaten character drops.

#include "RemotesFixture.h"

#include "combat/Bombs.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "gameserver_server/FeatureHandlers.h"
#include "items/ItemClasses.h"
#include "items/JetPack.h"
#include "net/GameStart.h"
#include "phone/Phone.h"
#include "player/PlayerAttackComponent.h"
#include "net/QueuedActionMessages.h"
#include "services/PlatformServices.h"
#include "engine/world/Physics.h"

#include <gmock/gmock.h>

#include <map>

namespace remotestest {
namespace {

using game::NetworkAttackComponent;

class AvatarCombatTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        bobInRoom();
        game::QuestInitializer::invincibleCountDownOver = true;
        game::ZELUtil::getPlayer();  // the local player, cached as the game does once it runs
        NetworkAttackComponent::recentItemDrops.clear();
        NetworkAttackComponent::recentScrapDrops.clear();
        aliceMovesTo(0, 0, 0);
        bobMovesTo(3, 0, 4);
        ASSERT_TRUE(wait([&] { return character("bob") && character("bob")->hasNetworkPosition; }));
        bob_ = character("bob");
        bob_->setNetworkPosition({3, 0, 4}, false);
    }
    void TearDown() override {
        game::QuestInitializer::invincibleCountDownOver = false;
        game::GameStart::miscServerData.clear();
        game::GameStart::tjAction.clear();
        NetworkAttackComponent::recentItemDrops.clear();
        NetworkAttackComponent::recentScrapDrops.clear();
        RemotesTest::TearDown();
    }

    // The relays bob's client got with that code, once alice's last messages are through.
    int bobGot(std::int16_t code) {
        int n = 0;
        for (const auto& e : bobEvents) {
            if (e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == code) ++n;
        }
        return n;
    }
    // Bob's own client announces his death.
    void bobDies() {
        // As bob's client tells it: a plain notice, which the server passes on to the room.
        bobSends(gs::Object().putShort("a", NetworkCore::ACTION_PLAYER_DIED).putText("playerName", "bob"));
        ASSERT_TRUE(wait([&] { return character("bob") == nullptr || character("bob")->isDead; }));
    }
    game::PlayerAttackComponent& me() { return *playerComponent; }
    NetworkAttackComponent* bob_ = nullptr;
};

TEST_F(AvatarCombatTest, TheLocalPlayersHitsTellTheOtherClientByWeapon) {
    struct Case {
        const char* name;
        const char* weapon;  // "", "Weapon" or "ThrowingWeapon"
        bool attacking;
        int hostile, hits, attacked;
    };
    const std::vector<Case> cases = {
        {"bare hands", "", true, 1, 1, 1},
        {"plain weapon", "Weapon", true, 1, 1, 1},
        {"thrown weapon", "ThrowingWeapon", true, 1, 0, 0},
        {"not attacking", "", false, 0, 0, 0},
    };
    float z = 4;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        bob_->isEnemyWithPlayer = false;
        bob_->setNetworkPosition({3, 0, z += 1}, false);
        ASSERT_TRUE(bob_->isInterpolating);
        me().currentSubState = k.attacking ? game::AttackComponent::ATTACK_SUBSTATE : game::AttackComponent::IDLE_SUBSTATE;
        game::Weapon* weapon = nullptr;
        if (std::string(k.weapon) == "Weapon") weapon = &engine.createObject("bat").addComponent<game::Weapon>();
        if (std::string(k.weapon) == "ThrowingWeapon")
            weapon = &engine.createObject("rock").addComponent<game::ThrowingWeapon>();
        if (weapon) weapon->setLife(100);
        const int hostile = bobGot(NetworkCore::ACTION_BECOME_HOSTILE), hits = bobGot(NetworkCore::ACTION_HIT_PLAYER),
                  attacked = int(server->received(NetworkCore::ACTION_ATTACKED_ENEMY).size());
        advance(0.5);  // the attacked-enemy notice goes at most every 0.3 s
        bob_->receiveHit(me(), weapon, weapon == nullptr || std::string(k.weapon) == "Weapon");
        flushToServer();
        wait([&] { return false; }, 150ms);
        EXPECT_EQ(bobGot(NetworkCore::ACTION_BECOME_HOSTILE) - hostile, k.hostile);
        EXPECT_EQ(bobGot(NetworkCore::ACTION_HIT_PLAYER) - hits, k.hits);
        EXPECT_EQ(int(server->received(NetworkCore::ACTION_ATTACKED_ENEMY).size()) - attacked, k.attacked);
        EXPECT_EQ(bob_->isInterpolating, !k.attacking);  // an ignored contact does not even stop the slide
    }
}

TEST_F(AvatarCombatTest, ShotsTacklesAndRepeatedHitsAsTheOtherClientHearsThem) {
    advance(0.5);
    me().currentSubState = game::AttackComponent::ATTACK_SUBSTATE;
    const float life = bob_->getLife();
    bob_->receiveHit(me(), nullptr, true);
    bob_->receiveHit(me(), nullptr, true);  // within 0.3 s: a second hit, no second notice
    auto& gun = engine.createObject("gun").addComponent<game::RangedWeapon>();
    gun.setLife(100);
    me().currentWeapon = &gun;
    bob_->receiveRayHit(&me(), {}, {}, {});  // a gun's hit reports itself as a shot, not as a hit
    me().currentWeapon.reset();
    me().isTackleMode = true;
    EXPECT_TRUE(bob_->resolveTackle(me()));
    flushToServer();
    ASSERT_TRUE(wait([&] { return bobGot(NetworkCore::ACTION_TACKLE_PLAYER) == 1; }));
    EXPECT_EQ(bobGot(NetworkCore::ACTION_HIT_PLAYER), 2);
    EXPECT_EQ(server->received(NetworkCore::ACTION_ATTACKED_ENEMY).size(), 1u);
    EXPECT_EQ(bobGot(NetworkCore::ACTION_I_SHOT_U), 1);
    EXPECT_EQ(bobGot(NetworkCore::ACTION_BECOME_HOSTILE), 1);  // hostile once, then it stays so
    EXPECT_FLOAT_EQ(bob_->getLife(), life);  // only bob's own client lowers his life
}

// The local player's own jam bomb by bob's character: bob's client hears only that he turned hostile (the bomb
// sends nothing of its own), the jet pack comes off his back as this client shows him, and his life is his own
// client's to lower.
TEST_F(AvatarCombatTest, TheLocalPlayersBombByTheCharacterTurnsItHostileAndStripsItsJetPack) {
    game::registerBombTypes();
    auto* pack = game::ZELUtil::instantiate<game::JetPack>("Jet Pack");
    ASSERT_TRUE(pack);
    pack->owner = engine::Ref<game::AttackComponent>(bob_);
    bob_->itemList.emplace_back(pack);
    bob_->equippedItems.emplace_back(pack);
    bob_->jetPack = engine::Ref<game::JetPack>(pack);
    bob_->isEnemyWithPlayer = false;
    const float life = bob_->getLife(), ownLife = me().getLife();
    const int hostile = bobGot(NetworkCore::ACTION_BECOME_HOSTILE), hits = bobGot(NetworkCore::ACTION_HIT_PLAYER);

    auto* jam = game::ZELUtil::instantiate<game::LocalBombItemLauncherJammer>("JamBomb");
    ASSERT_TRUE(jam);
    jam->transform().setPosition(me().transform().position());
    jam->owner = engine::Ref<game::AttackComponent>(&me());
    jam->explode();
    flushToServer();
    ASSERT_TRUE(wait([&] { return bobGot(NetworkCore::ACTION_BECOME_HOSTILE) == hostile + 1; }));
    EXPECT_EQ(bobGot(NetworkCore::ACTION_HIT_PLAYER), hits);
    EXPECT_TRUE(bob_->isEnemyWithPlayer);
    EXPECT_EQ(bob_->jetPack.get(), nullptr);
    EXPECT_FALSE(pack->isEquipped());
    EXPECT_FLOAT_EQ(bob_->getLife(), life);
    EXPECT_FLOAT_EQ(me().getLife(), ownLife);  // never its owner
}

TEST_F(AvatarCombatTest, KillingBlowsOnlyHurtUntilItsClientAnnouncesTheDeath) {
    game::PlatformServices::initAnalytics();
    game::GameStart::tjAction = "beat-a-player";
    me().clan = "Owls";
    bob_->setTarget(&me());
    me().setTarget(bob_);  // the player's beat-downs count only against its target
    bob_->kill();
    EXPECT_FALSE(bob_->isDead);
    const int beatDowns = me().getBeatDowns();
    bobDies();
    NetworkAttackComponent* c = character("bob");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->remotePlayerIsDead);
    EXPECT_FLOAT_EQ(c->getLife(), 0);
    EXPECT_EQ(me().getBeatDowns(), beatDowns + 1);
    const auto& wall = game::PlatformServices::phone().offerWall().completedActions();
    ASSERT_FALSE(wall.empty());
    EXPECT_EQ(wall.back().actionId, "beat-a-player");
    const auto& events = game::PlatformServices::phone().analytics().events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const phone::AnalyticsEvent& e) { return e.name == "beatPlayer"; }));
    flushToServer();
    ASSERT_TRUE(wait([&] { return !server->received(NetworkCore::ACTION_UPDATE_CLAN_SCORE).empty(); }));
    const gs::Object score = server->received(NetworkCore::ACTION_UPDATE_CLAN_SCORE).back();
    EXPECT_EQ(*score.getText("clan"), "Owls");
    EXPECT_EQ(score.getInt("beatdowns"), 1);
    EXPECT_EQ(score.getInt("wins"), 0);
    // The death sequence ends in its removal.
    advance(12);
    EXPECT_EQ(character("bob"), nullptr);
}

// A clan member who only watched the fight counts no beat-down for the clan.
TEST_F(AvatarCombatTest, AWitnessesClientReportsNoBeatDown) {
    me().clan = "Owls";
    bob_->setTarget(nullptr);
    bobDies();
    flushToServer();
    hub->pingServer("after the death");  // sent after any report of the death, on the same connection
    ASSERT_TRUE(wait([&] { return !server->received(NetworkCore::ACTION_PING_SERVER).empty(); }));
    EXPECT_TRUE(server->received(NetworkCore::ACTION_UPDATE_CLAN_SCORE).empty());
}

TEST_F(AvatarCombatTest, TheServerVouchesTheBeatersLootOncePerDeath) {
    // The grants come as queued messages the player applies: what the player carries of each.
    auto carried = [&](const std::string& name) {
        int n = 0;
        for (const auto& r : playerComponent->itemList)
            if (r && r->name() == name) n += dynamic_cast<game::GroupedItem*>(r.get()) ? static_cast<game::GroupedItem*>(r.get())->getCount() : 1;
        return n;
    };
    auto grants = [&] { return carried("Name Tag") + carried("Scrap Item"); };
    // The settings switch lets beaten players drop scrap, on the server and on the client that read it; the
    // client's draw falls.
    servers::game::records::setSettingField(server->store(), 6, "1");
    game::GameStart::miscServerData.assign(20, "0");
    game::GameStart::miscServerData[6] = "1";
    NetworkAttackComponent::dropDraws().setSeed(1);
    bobSetsVariable("st", playerState(9));
    ASSERT_TRUE(wait([&] { return bob_->getLevel() == 9; }));
    // Before any fight there is nothing to claim.
    hub->pickupLoot("Name Tag");
    flushToServer();
    wait([&] { return false; }, 150ms);
    EXPECT_EQ(grants(), 0);

    advance(0.5);
    me().currentSubState = game::AttackComponent::ATTACK_SUBSTATE;
    bob_->receiveHit(me(), nullptr, true);
    ASSERT_TRUE(wait([&] { return bobGot(NetworkCore::ACTION_HIT_PLAYER) == 1; }));
    bobDies();
    // His tag and his scrap lie on the ground where he fell; walking into them claims them.
    std::map<std::string, engine::Collider*> lying;
    ASSERT_TRUE(wait([&] {
        engine.forEachObject([&](engine::GameObject& o) {
            if (o.name() != "Name Tag" && o.name() != "Scrap Item") return;
            engine::Collider* c = !o.isDestroying() ? o.getComponent<engine::Collider>() : nullptr;
            if (c && c->enabled()) lying[o.name()] = c;
        }, false);
        return lying.size() == 2;
    }));
    for (const auto& [name, collider] : lying) me().onTriggerEnter(*collider);
    ASSERT_TRUE(wait([&] { return grants() == 2; }));
    EXPECT_EQ(carried("Name Tag"), 1);
    EXPECT_EQ(carried("Scrap Item"), 1);
    // One claim each for that death.
    hub->pickupLoot("Name Tag");
    hub->pickupLoot("Scrap Item");
    flushToServer();
    wait([&] { return false; }, 300ms);
    EXPECT_EQ(grants(), 2);
}

TEST_F(AvatarCombatTest, ItsOpponentIsTheNearestLivingFighterAndPlayersOnlyWhenNoAlly) {
    // Alice stands 5 from bob; an enemy farther, at 8.
    auto& thug = engine.createObject("thug");
    thug.setTag("enemy");
    thug.transform().setPosition({3, 0, 12});
    auto& thugFighter = thug.addComponent<game::AttackComponent>();
    playerComponent->gameObject().setTag("Player");
    EXPECT_EQ(bob_->findOpponent(), playerComponent);
    // Same clan: allies, so only the enemy is a candidate.
    me().clan = "Owls";
    bob_->clan = "Owls";
    EXPECT_EQ(bob_->findOpponent(), &thugFighter);
    // A dead fighter is none.
    thugFighter.isDead = true;
    EXPECT_EQ(bob_->findOpponent(), nullptr);
}

// ---- shedding and scrap, straight on characters of several names

class DropsTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        game::registerActorTypes();
        game::ZELUtil::getPlayer();
        NetworkAttackComponent::recentItemDrops.clear();
        NetworkAttackComponent::recentScrapDrops.clear();
        game::GameStart::miscServerData.assign(20, "0");
    }
    void TearDown() override {
        game::GameStart::miscServerData.clear();
        NetworkAttackComponent::recentItemDrops.clear();
        NetworkAttackComponent::recentScrapDrops.clear();
        RemotesTest::TearDown();
    }
    NetworkAttackComponent& beaten(const std::string& name, int level) {
        NetworkAttackComponent* c = hub->createOtherPlayer(name);
        EXPECT_NE(c, nullptr);
        engine.step(0);
        c->setLevel(level);
        c->setTarget(playerComponent);
        return *c;
    }
    int lying(const std::string& name) {
        int n = 0;
        engine.forEachObject([&](engine::GameObject& o) { n += o.name() == name && !o.isDestroying(); }, true);
        return n;
    }
};

TEST_F(DropsTest, ItemsAreShedOnlyWhenTheNameIsNotAmongTheLastTwo) {
    struct Death { const char* who; bool sheds; };
    // bob three times, then carol and dave push him out of the list.
    const std::vector<Death> deaths = {{"bob", true}, {"bob", false}, {"bob", false}, {"carol", true},
                                       {"dave", true}, {"bob", true}};
    int n = 0;
    for (const Death& d : deaths) {
        SCOPED_TRACE(std::string(d.who) + " #" + std::to_string(++n));
        NetworkAttackComponent& c = beaten(d.who + std::to_string(n), 3);
        c.nickName = d.who;  // one player, a new character each time
        auto& cap = engine.createObject("cap" + std::to_string(n)).addComponent<game::Armor>();
        cap.owner = engine::Ref<game::AttackComponent>(&c);
        c.itemList.emplace_back(&cap);
        c.dieDetachItems();
        EXPECT_EQ(!c.holdsItem(cap), d.sheds);
        EXPECT_LE(NetworkAttackComponent::recentItemDrops.size(), 2u);
    }
    EXPECT_THAT(NetworkAttackComponent::recentItemDrops, ::testing::ElementsAre("dave", "bob"));
}

TEST_F(DropsTest, NameTagsForTheBeaterAndScrapOncePerPlayerFromLevelSeven) {
    struct Case {
        const char* name;
        int level;
        bool scrapSwitch;
        int tags;   // name tags lying after the death
        bool scrapListed;
    };
    const std::vector<Case> cases = {
        {"level 6", 6, true, 1, true},
        {"switch off", 9, false, 1, false},
        {"level 7", 7, true, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        game::GameStart::miscServerData[6] = k.scrapSwitch ? "1" : "0";
        const int tagsBefore = lying("Name Tag");
        NetworkAttackComponent& c = beaten(k.name, k.level);
        c.dropTags();
        engine.step(0);
        EXPECT_EQ(lying("Name Tag") - tagsBefore, k.tags);
        const auto& scrap = NetworkAttackComponent::recentScrapDrops;
        EXPECT_EQ(std::find(scrap.begin(), scrap.end(), k.name) != scrap.end(), k.scrapListed);
        if (k.level < 7) EXPECT_EQ(lying("Scrap Item"), 0);
    }
    // Tags and scrap go 10 s later.
    advance(10.5);
    EXPECT_EQ(lying("Name Tag"), 0);
    EXPECT_EQ(lying("Scrap Item"), 0);
}

TEST_F(DropsTest, ScrapFallsThreeTimesInFiveAndOnceWhileTheNameIsAmongTheLastTen) {
    game::GameStart::miscServerData[6] = "1";
    NetworkAttackComponent::dropDraws().setSeed(11);
    int scrapped = 0;
    const int players = 200;
    for (int i = 0; i < players; ++i) {
        NetworkAttackComponent& c = beaten("p" + std::to_string(i), 7);
        const int before = lying("Scrap Item");
        c.dropTags();
        engine.step(0);
        scrapped += lying("Scrap Item") - before;
        engine.destroy(&c.gameObject());
        engine.step(0);
    }
    EXPECT_NEAR(double(scrapped) / players, 0.6, 0.1);
    EXPECT_EQ(NetworkAttackComponent::recentScrapDrops.size(), 10u);

    // Beaten again while listed: no second scrap, whatever the dice say.
    const std::string last = NetworkAttackComponent::recentScrapDrops.back();
    for (int i = 0; i < 10; ++i) {
        NetworkAttackComponent& again = beaten("again" + std::to_string(i), 7);
        again.nickName = last;
        const int before = lying("Scrap Item");
        again.dropTags();
        engine.step(0);
        EXPECT_EQ(lying("Scrap Item"), before);
        engine.destroy(&again.gameObject());
        engine.step(0);
    }
    // A character that has no tags to drop leaves none.
    NetworkAttackComponent& quiet = beaten("quiet", 7);
    quiet.willDropTags = false;
    const int tags = lying("Name Tag");
    quiet.dropTags();
    engine.step(0);
    EXPECT_EQ(lying("Name Tag"), tags);
}

// The scrap draw has its own stream: a seed fixes it whatever the rest of the game drew before (journeys seed
// it so that the beaten player's scrap is sure to fall).
TEST_F(DropsTest, ASeededScrapDrawIsKeptWhateverElseDraws) {
    game::GameStart::miscServerData[6] = "1";
    struct Case { const char* name; std::uint32_t seed; int scrap; };
    const Case cases[] = {{"falls", 1, 1}, {"stays", 2, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NetworkAttackComponent::dropDraws().setSeed(k.seed);
        for (int i = 0; i < 17; ++i) engine.random().next();
        const int before = lying("Scrap Item");
        beaten(k.name, 7).dropTags();
        engine.step(0);
        EXPECT_EQ(lying("Scrap Item") - before, k.scrap);
    }
}

} // namespace
} // namespace remotestest

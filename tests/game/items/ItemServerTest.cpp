// Items that talk to the server, against the stand-in game server on loopback: claiming world loot, which
// the server grants only for loot it dropped, once; and the server upgrade that holds the open screen.

#include "testsupport/PlayerOnLoopback.h"

#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "gameserver_server/LootHandlers.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/QueuedActionMessages.h"
#include "player/PlayerAttackComponent.h"
#include "ui/AbstractUI.h"

#include "ui/EventSystem.h"
#include "ui/Screen.h"

#include <mutex>

namespace {

using game::NetworkCore;
using game::PlayerAttackComponent;
using game::VorlikItem;
using namespace std::chrono_literals;

class ItemServerTest : public testsupport::PlayerOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        openWorld();
        eng().resources().registerTemplate(
            "armor/Hat", {{"name", "Hat"}, {"components", {{{"type", "Armor"}, {"fields", {{"maxLife", 100}}}}}}});
        servers::game::ServerConfig config = serverConfig();
        config.log = [this](std::string_view line) {
            std::lock_guard lock(serverLogMutex);
            serverLog.emplace_back(line);
        };
        logInHub(config, [this](servers::game::GameServer& s) { ledger = servers::game::registerLootHandlers(s); });
        addPlayer();
        // The hub starts networking once it runs beside a player; the test's connection is the settled one,
        // which the grants' closing save waits for.
        engine.step(0);
        NetworkCore::isConnecting = false;
    }
    engine::Engine& eng() { return engine; }

    // One `name` on paul's server record and in his hands under `serial`, with `kits` upgrade kits on the
    // record under `kitSerial`, one spent by each upgrade.
    template <class T>
    T* carriedOnRecord(const std::string& name, const std::string& serial, const std::string& kitSerial, int kits) {
        const auto put = [&](const std::string& key, const std::string& value) {
            server->store().put("inv.paul", key, gs::Bytes(value.begin(), value.end()));
        };
        put(serial, name + "|1");
        put(kitSerial, "Upgrade Kit|" + std::to_string(kits));
        auto* item = dynamic_cast<T*>(game::instantiateItem(name));
        if (!item) return nullptr;
        item->sn = serial;
        item->owner = engine::Ref<game::AttackComponent>(player);
        player->itemList.emplace_back(item);
        return item;
    }

    // The applied grant is confirmed with a state save, retried on game time until the hub is free. Game
    // time moves in steps only while the hub awaits no answer, so the test's clock never runs a request out
    // however late the server's answers come.
    bool stepGameTimeUntil(const std::function<bool()>& done) {
        return pumpUntil([&] {
            if (hub->pendingRequestCount() == 0) advance(0.25);
            return done();
        });
    }

    bool serverLogged(const std::string& text) {
        std::lock_guard lock(serverLogMutex);
        for (const auto& l : serverLog)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Grants reach the player as queued pick-up messages, fetched on the server's notice and applied.
    int carried(const std::string& name) const {
        return int(std::count_if(player->itemList.begin(), player->itemList.end(),
                                 [&](const auto& r) { return r && r->name() == name; }));
    }
    // World equipment that the server has not assigned: no serial.
    game::EquipmentItem& worldHat() {
        auto* hat = dynamic_cast<game::EquipmentItem*>(game::instantiateItem("Hat"));
        EXPECT_NE(hat, nullptr);
        return *hat;
    }

    std::shared_ptr<servers::game::LootLedger> ledger;
    std::mutex serverLogMutex;
    std::vector<std::string> serverLog;

    // The queued action messages the server holds for the player now (asked once no fetch of the player runs).
    std::vector<game::QueuedActionMessage> queued() {
        EXPECT_TRUE(pumpUntil([&] { return !player->actionMessagesRequested; }));
        std::optional<gs::Object> answer;
        hub->getActionMessages([&](bool, const gs::Object* a) { if (a) answer = *a; });
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        return answer ? game::readActionMessages(*answer) : std::vector<game::QueuedActionMessage>{};
    }
};

TEST_F(ItemServerTest, AClaimSendsThePickUpDestroysTheObjectAndIsGrantedOnceForLootTheServerDropped) {
    ledger->vouch("paul", "Loot Items", "Hat|1");
    game::EquipmentItem& hat = worldHat();
    engine::Ref<game::EquipmentItem> ref(&hat);
    EXPECT_TRUE(hat.pickUp(*player));
    EXPECT_GT(VorlikItem::suppressPickupSoundUntil, engine.time());
    EXPECT_TRUE(player->itemList.empty());  // the item comes with the server's answer
    engine.step(0.01);
    EXPECT_EQ(ref.get(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_PICKUP_LOOT).empty(); }));
    EXPECT_EQ(*received(NetworkCore::ACTION_PICKUP_LOOT)[0].getText("l"), "Loot Items");
    ASSERT_TRUE(pumpUntil([&] { return carried("Hat") == 1; }));
    EXPECT_EQ(ledger->unclaimed("paul"), 0u);

    // The same claim again, and a claim of loot nobody dropped: refused and logged, nothing granted.
    EXPECT_TRUE(worldHat().pickUp(*player));
    hub->pickupLoot("Golden Bat");
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_PICKUP_LOOT).size() == 3; }));
    flushToServer(*hub);
    EXPECT_TRUE(serverLogged("loot claim of paul refused: no such drop: Loot Items"));
    EXPECT_TRUE(serverLogged("loot claim of paul refused: no such drop: Golden Bat"));
    // Only the first grant came, and its id went with the save that followed it.
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(carried("Hat"), 1);

    // Another player's drop is not this player's to claim.
    ledger->vouch("rita", "Loot Items", "Hat|1");
    EXPECT_TRUE(worldHat().pickUp(*player));
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_PICKUP_LOOT).size() == 4; }));
    flushToServer(*hub);
    EXPECT_EQ(ledger->unclaimed("rita"), 1u);
}

TEST_F(ItemServerTest, TheWornItemsArePublishedAsTheirEquipmentRecord) {
    game::EquipmentItem& hat = worldHat();
    hat.sn = "paul,3,Hat";
    VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(hat.pickUp(*player));
    VorlikItem::ignoreCapacity = false;
    // No body part of the armour's bone: it stays in the bag, so worn by listing only.
    hat.takeEquipSlot(false);
    hat.setLife(41);
    player->publishEquipment();
    std::optional<gs::Object> eq;
    ASSERT_TRUE(pumpUntil([&] {
        auto vars = server->userVariables("paul");
        if (vars && vars->getObject("eq")) eq = *vars->getObject("eq");
        return eq.has_value();
    }));
    const auto* texts = eq->getTextArray("eq");
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(texts->size(), 2u);
    EXPECT_EQ((*texts)[0], "Hat,");
    game::ItemSerializer record;
    ASSERT_TRUE(record.fromJson((*texts)[1]));
    EXPECT_EQ(record.getString("saveItemList0sn"), "paul,3,Hat");
    EXPECT_DOUBLE_EQ(record.getDouble("saveItemList0life"), 41);
}

TEST_F(ItemServerTest, AServerUpgradeHoldsTheScreenUntilTheQueuedMessagesCome) {
    game::AbstractUI* screen = openTestScreen();
    ASSERT_NE(screen, nullptr);
    game::EquipmentItem& hat = worldHat();
    hat.sn = "paul,7,Hat";

    server->script(NetworkCore::ACTION_UP_EQUIPMENT_MAX_LIFE,
                   {servers::game::Script::Mode::Answer, {gs::Object().putBool("status", true)}});
    hat.requestServerUpgrade();
    EXPECT_FALSE(screen->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return hub->pendingRequestCount() == 0; }));
    EXPECT_EQ(*received(NetworkCore::ACTION_UP_EQUIPMENT_MAX_LIFE)[0].getText("sn"), "paul,7,Hat");
    EXPECT_FALSE(screen->isInputable());  // accepted: the new state comes with the queued messages
    player->fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));

    // A refusal gives the input back at once.
    server->script(NetworkCore::ACTION_UP_EQUIPMENT_MAX_LIFE,
                   {servers::game::Script::Mode::Answer, {gs::Object().putBool("status", false)}});
    hat.requestServerUpgrade();
    EXPECT_FALSE(screen->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
    EXPECT_EQ(received(NetworkCore::ACTION_UP_EQUIPMENT_MAX_LIFE).size(), 2u);
}

TEST_F(ItemServerTest, AnArmourDefenceUpgradeAsksTheServerAndHoldsTheScreenTheSameWay) {
    game::AbstractUI* screen = openTestScreen();
    ASSERT_NE(screen, nullptr);
    auto& hat = dynamic_cast<game::Armor&>(worldHat());
    hat.sn = "paul,8,Hat";
    server->script(NetworkCore::ACTION_UP_ARMOR_DEFENSE,
                   {servers::game::Script::Mode::Answer, {gs::Object().putBool("status", true)}});
    hat.doUpgrade(hat);
    EXPECT_FALSE(screen->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return hub->pendingRequestCount() == 0; }));
    EXPECT_EQ(*received(NetworkCore::ACTION_UP_ARMOR_DEFENSE)[0].getText("sn"), "paul,8,Hat");
    EXPECT_FALSE(screen->isInputable());
    player->fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));

    server->script(NetworkCore::ACTION_UP_ARMOR_DEFENSE,
                   {servers::game::Script::Mode::Answer, {gs::Object().putBool("status", false)}});
    hat.doUpgrade(hat);
    EXPECT_FALSE(screen->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
}

TEST_F(ItemServerTest, AnAcceptedWeaponUpgradeArrivesAsAGrantOnTheSameWornWeapon) {
    game::AbstractUI* screen = openTestScreen();
    ASSERT_NE(screen, nullptr);
    eng().resources().registerTemplate(
        "weapons/Bat", {{"name", "Bat"},
                        {"components", {{{"type", "Weapon"}, {"fields", {{"damage", 4}, {"maxDamage", 5}, {"maxClash", 3}, {"maxLife", 50}}}}}}});
    auto* bat = carriedOnRecord<game::Weapon>("Bat", "paul,5,Bat", "paul,6,Upgrade Kit", 3);
    ASSERT_NE(bat, nullptr);
    bat->takeEquipSlot(false);
    // The applied grant's id goes with a state save, which waits for a logged-in, settled connection.
    NetworkCore::isLoggedIn = true;
    NetworkCore::isConnecting = false;
    auto upgrade = [&](std::int16_t code, std::size_t asked) {
        bat->doUpgrade(*bat);
        EXPECT_FALSE(screen->isInputable());
        EXPECT_TRUE(pumpUntil([&] { return received(code).size() == asked && hub->pendingRequestCount() == 0; }));
        EXPECT_FALSE(screen->isInputable());  // accepted: held until the grant is through
        player->fetchActionMessages();
        ASSERT_TRUE(pumpUntil([&] { return hub->pendingRequestCount() == 0; }));  // answered before game time moves on
        EXPECT_TRUE(stepGameTimeUntil([&] { return screen->isInputable(); }));
        engine.step(0.01);
    };
    // Below the maximum damage: a damage grant of 2, cut to the maximum 5.
    upgrade(NetworkCore::ACTION_UP_WEAPON_DAMAGE, 1);
    EXPECT_FLOAT_EQ(bat->getDamage(), 5);
    // At the maximum damage with clash below its maximum: a clash grant.
    upgrade(NetworkCore::ACTION_UP_WEAPON_CLASH, 1);
    EXPECT_FLOAT_EQ(bat->getClash(), 2);
    upgrade(NetworkCore::ACTION_UP_WEAPON_CLASH, 2);
    EXPECT_FLOAT_EQ(bat->getClash(), 3);
    EXPECT_TRUE(bat->isFullyUpgraded());
    // The same weapon all along: its serial, worn and held, and no grant left in the list.
    EXPECT_EQ(bat->sn.value_or(""), "paul,5,Bat");
    EXPECT_TRUE(bat->isEquipped());
    EXPECT_EQ(player->currentWeapon.get(), bat);
    ASSERT_EQ(player->itemList.size(), 1u);
    EXPECT_TRUE(queued().empty());

    // Someone else's weapon: refused, the screen back at once, nothing queued.
    bat->sn = "rita,1,Bat";
    bat->setDamage(1);
    bat->doUpgrade(*bat);
    EXPECT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
    EXPECT_TRUE(queued().empty());
    EXPECT_FLOAT_EQ(bat->getDamage(), 1);
}

TEST_F(ItemServerTest, AnAcceptedLauncherUpgradeRaisesItsMultiplierByTwoHundredthsUpToTheMaximum) {
    game::AbstractUI* screen = openTestScreen();
    ASSERT_NE(screen, nullptr);
    eng().resources().registerTemplate(
        "weapons/Tuber", {{"name", "Tuber"},
                          {"components", {{{"type", "LaunchingWeapon"},
                                           {"fields", {{"damageMultiplier", 1.47}, {"maxDamageMultiplier", 1.5}, {"maxLife", 50}, {"life", 50}}}}}}});
    auto* tuber = carriedOnRecord<game::LaunchingWeapon>("Tuber", "paul,6,Tuber", "paul,7,Upgrade Kit", 2);
    ASSERT_NE(tuber, nullptr);
    NetworkCore::isLoggedIn = true;
    NetworkCore::isConnecting = false;
    for (float want : {1.49f, 1.5f}) {
        const std::size_t asked = received(NetworkCore::ACTION_UP_LAUNCHER_DAMAGE).size() + 1;
        tuber->doUpgrade(*tuber);
        EXPECT_FALSE(screen->isInputable());
        ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_UP_LAUNCHER_DAMAGE).size() == asked && hub->pendingRequestCount() == 0; }));
        EXPECT_EQ(*received(NetworkCore::ACTION_UP_LAUNCHER_DAMAGE).back().getText("sn"), "paul,6,Tuber");
        EXPECT_FALSE(screen->isInputable());
        player->fetchActionMessages();
        // The queued grant is answered before game time moves on, so a slow answer never meets the time-out.
        ASSERT_TRUE(pumpUntil([&] { return hub->pendingRequestCount() == 0; }));
        EXPECT_TRUE(stepGameTimeUntil([&] { return screen->isInputable(); }));
        EXPECT_NEAR(tuber->getDamageMultiplier(), want, 1e-4f);
        engine.step(0.01);
    }
    EXPECT_EQ(tuber->sn.value_or(""), "paul,6,Tuber");
    EXPECT_TRUE(queued().empty());
}

} // namespace

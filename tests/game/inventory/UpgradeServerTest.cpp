// On loopback with the stand-in server and the open inventory: an upgrade the server accepts comes back as
// its grant among the queued action messages, a refusal and a silent server give the screen back, a
// second upgrade is refused while one waits, and a weapon mod and a tier-up run end to end.

#include "testsupport/PlayerOnLoopback.h"

#include "core/ZELUtil.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Store.h"
#include "inventory/InventoryUI_New.h"
#include "inventory/ItemMods.h"
#include "inventory/PendingUpgrade.h"
#include "inventory/UpgradeItems.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"

#include "engine/GameObject.h"
#include "ui/Controls.h"
#include "ui/Toolkit.h"
#include "ui/EventSystem.h"
#include "ui/Screen.h"

namespace {

using game::NetworkCore;
using game::PlayerAttackComponent;

class UpgradeServerTest : public testsupport::PlayerOnLoopback {
protected:
    void SetUp() override {
        // Calls the HubOnLoopback step by name, so a SetUp in PlayerOnLoopback does not run. The
        // world, the login and the player are set up here in this order instead.
        HubOnLoopback::SetUp();
        openWorld();
        // Must be registered before any test instantiates an Axe. The level 30 is what the level
        // chip test starts from: the owned axe goes to 31 and the borrowed one stays at 30.
        engine.resources().registerTemplate("weapons/Axe", {{"name", "Axe"}, {"components", {{{"type", "Weapon"}, {"fields", {{"level", 30}}}}}}});
        // Gives the items to the server's records only. A serial such as "paul,7,Axe" is the link
        // between the two sides: a test sets the same text on its client item, and the server
        // finds its own entry by it. configure runs last, so a derived fixture can script answers
        // or change records on top of these.
        logInHub(serverConfig(), [this](servers::game::GameServer& s) {
            servers::game::records::giveItem(s.store(), "paul", "paul,7,Axe", "Axe", 1);
            servers::game::records::giveItem(s.store(), "paul", "paul,8,Vest", "Vest", 1);
            servers::game::records::giveItem(s.store(), "paul", "paul,9,Cannon", "Cannon", 1);
            // The items the upgrades use up: shakes and blockers held without serial, the mod and certificate by serial.
            for (const char* held : {"Strength Shake", "Energy Shake", "Health Shake", "Loot Blocker"})
                servers::game::records::giveItem(s.store(), "paul", "", held, 5);
            servers::game::records::giveItem(s.store(), "paul", "paul,21,Damage Mod", "Damage Mod", 1);
            servers::game::records::giveItem(s.store(), "paul", "paul,23,Tier Up Certificate", "Tier Up Certificate", 1);
            servers::game::records::giveItem(s.store(), "paul", "", "Upgrade Kit", UPGRADE_KITS);
            configure(s);
        });
        // The player saves the applied messages only while logged in and not connecting.
        NetworkCore::isLoggedIn = true;
        NetworkCore::isConnecting = false;
        addPlayer()->nickName = "paul";
        game::ZELUtil::inputable = true;
        // A static flag that outlives the test, which is why TearDown sets it back.
        game::VorlikItem::ignoreCapacity = true;
        inventory = game::ZELUtil::findOrCreate<game::InventoryUI_New>();
        ASSERT_NE(inventory, nullptr);
        inventory->player = engine::Ref<PlayerAttackComponent>(player);
        engine.step(0.02);
        // An upgrade blocks whichever screen is the current one. The inventory has to be that
        // screen and take input beforehand, or isInputable would say nothing about the upgrade.
        game::ZELUtil::getInstance()->setCurrentActiveUI(inventory);
        inventory->setInputable(true);
        // A frame has run since the login flags were set. If it changed them, these assertions end
        // the setup and the test body is not run on a wrong state.
        ASSERT_FALSE(NetworkCore::isConnecting);
        ASSERT_TRUE(NetworkCore::isLoggedIn);
    }
    void TearDown() override {
        game::VorlikItem::ignoreCapacity = false;
        PlayerOnLoopback::TearDown();
    }
    // Hook for derived fixtures, called while the server is being filled, after the standard items
    // are in its records and before the player exists.
    virtual void configure(servers::game::GameServer&) {}

    // Puts an item into the client's bag only; the server does not learn of it, so a test can let
    // the two sides disagree on purpose. The type string must name a component that casts to T,
    // since the result is used straight after the check.
    template <class T>
    T& carried(const std::string& templateName, const std::string& type, nlohmann::json fields = nlohmann::json::object(),
               const std::string& serial = "", int count = 1) {
        // A template is registered once per name, so the type and fields of the first call stay in
        // force. The second Health Shake in a test is made from the first one's template.
        if (!engine.resources().exists("misc/" + templateName))
            engine.resources().registerTemplate("misc/" + templateName,
                                                {{"name", templateName}, {"components", {{{"type", type}, {"fields", fields}}}}});
        auto* item = dynamic_cast<T*>(game::instantiateItem(templateName));
        EXPECT_NE(item, nullptr);
        // Without a serial the item's sn stays as the template left it, matching records the
        // server holds without serial.
        if (!serial.empty()) item->sn = serial;
        item->setCount(count);
        item->pickUp(*player);
        return *item;
    }
    // The key is the serial, or a question mark and the item name for an entry held without
    // serial. The five Strength Shakes given at login with an empty serial are read as "?Strength
    // Shake".
    std::int32_t serverHolds(const std::string& key) { return servers::game::records::itemCount(server->store(), "paul", key); }
    template <class T>
    int clientHolds() {
        // Reads the one stack getItemOfType returns and does not add up several. No such item
        // counts as 0, so a used-up stack and one never held look the same.
        const T* stack = player->getItemOfType<T>();
        return stack ? stack->getCount() : 0;
    }
    // Says yes to the confirmation open now (its buttons wait a second).
    bool acceptConfirmation() {
        // Waits for a box first, because it may open only after some pumping; false means none
        // came. The 1.1 is just past the second in which the buttons do not react.
        if (!pumpUntil([&] { return !engine.findObjectsOfType<game::ConfirmationUI>().empty(); })) return false;
        advance(1.1, 0.05);
        for (game::ConfirmationUI* c : engine.findObjectsOfType<game::ConfirmationUI>()) c->clickedOK();
        return true;
    }
    // Searches for the key within the label text, so a longer text containing it matches too.
    // Boxes without a label are skipped. A box left open from an earlier step still matches, so
    // tests close old boxes before waiting for the same key again.
    bool boxShows(std::string_view key) {
        for (game::MessageUI* b : engine.findObjectsOfType<game::MessageUI>())
            if (b->messageLabel && b->messageLabel->text().find(key) != std::string::npos) return true;
        return false;
    }

    static constexpr std::int32_t UPGRADE_KITS = 5;
    game::InventoryUI_New* inventory = nullptr;
};

TEST_F(UpgradeServerTest, AnAcceptedStrengthUseBlocksTheInventoryUntilItsGrantRaisesTheStatistic) {
    player->setLevel(10);
    player->setStrength(10);
    // The bag gets two shakes while the server has five. Both must drop by exactly one, to 1 and
    // 4, so the test also shows that the bag loses what was spent and is not simply set to the
    // server's count.
    auto& shake = carried<game::StrengthItem>("Strength Shake", "StrengthItem", {}, "", 2);
    // The result is false for items that send their upgrade without a target. Items that first
    // need one, such as the mod and the level chip, return true and set onOverridedSelectItem.
    EXPECT_FALSE(shake.onInventoryUse(*player));
    EXPECT_FALSE(inventory->isInputable());
    EXPECT_TRUE(game::PendingUpgrade::isWaiting());

    // A second upgrade while the first waits is refused and keeps the first one's callback.
    player->setMaxEnergy(50);
    auto& vigor = carried<game::MaxEnergyItem>("Energy Shake", "MaxEnergyItem", {{"_healthValue", "10"}});
    // The return value is false here as well, so it does not show the refusal. What shows it is
    // further down: no energy request reaches the server, the energy stays at 50 and the server
    // keeps its five shakes.
    EXPECT_FALSE(vigor.onInventoryUse(*player));
    EXPECT_FALSE(inventory->isInputable());

    // Strength is read right after this wait with no further pumping, so the grant has to be
    // applied by the time the screen takes input again.
    ASSERT_TRUE(pumpUntil([&] { return inventory->isInputable(); }));
    EXPECT_FLOAT_EQ(player->getStrength(), 11);
    EXPECT_FLOAT_EQ(player->getMaxEnergy(), 50);
    EXPECT_EQ(received(NetworkCore::ACTION_UP_STRENGTH).size(), 1u);
    EXPECT_TRUE(received(NetworkCore::ACTION_UP_MAX_ENERGY).empty());
    // Fixes the number that goes over the wire. Comparing with the constant alone would still pass
    // if the constant were changed.
    ASSERT_EQ(received(NetworkCore::ACTION_UP_STRENGTH)[0].getShort("a"), std::optional<std::int16_t>(80));
    EXPECT_FALSE(game::PendingUpgrade::isWaiting());
    EXPECT_FALSE(player->onGotActionMessages);
    // Gives the bag a frame to settle before checking that the grant, which arrives as an
    // UpStrength item, has not stayed in it.
    engine.step(0.02);
    EXPECT_EQ(player->getItemOfType<game::UpStrength>(), nullptr);
    // The server used one shake up, and the client's stack lost it too.
    EXPECT_EQ(serverHolds("?Strength Shake"), 4);
    EXPECT_EQ(clientHolds<game::StrengthItem>(), 1);
    EXPECT_EQ(serverHolds("?Energy Shake"), 5);

    // The next use goes through now; the life grant leaves the present life alone.
    player->setMaxLife(100);
    player->setLife(70);
    auto& heart = carried<game::MaxHealthItem>("Health Shake", "MaxHealthItem", {{"_healthValue", "10"}});
    EXPECT_FALSE(heart.onInventoryUse(*player));
    ASSERT_TRUE(pumpUntil([&] { return player->getMaxLife() == 110; }));
    ASSERT_TRUE(pumpUntil([&] { return inventory->isInputable(); }));
    EXPECT_FLOAT_EQ(player->getLife(), 70);
    EXPECT_EQ(serverHolds("?Health Shake"), 4);
    EXPECT_EQ(clientHolds<game::MaxHealthItem>(), 0);

    // With none left on the server the upgrade is refused: nothing raised, the client's item stays.
    servers::game::records::giveItem(server->store(), "paul", "", "Health Shake", 0);
    auto& last = carried<game::MaxHealthItem>("Health Shake", "MaxHealthItem", {{"_healthValue", "10"}});
    EXPECT_FALSE(last.onInventoryUse(*player));
    EXPECT_FALSE(inventory->isInputable());
    // The screen comes back after a refusal just as after a grant, so this wait alone does not
    // tell them apart. The unchanged maximum of 110 and the item still in the bag do.
    ASSERT_TRUE(pumpUntil([&] { return inventory->isInputable(); }));
    EXPECT_FLOAT_EQ(player->getMaxLife(), 110);
    EXPECT_EQ(clientHolds<game::MaxHealthItem>(), 1);
}

TEST_F(UpgradeServerTest, ARefusedModGivesTheBoxBackAndSaysSoWhileAnOwnedWeaponGetsItsSevenPoints) {
    player->setLevel(30);
    auto& mod = carried<game::DamageMod>("Damage Mod", "DamageMod", {}, "paul,21,Damage Mod");
    auto* axe = dynamic_cast<game::Weapon*>(game::instantiateItem("Axe"));
    ASSERT_NE(axe, nullptr);
    axe->sn = "rita,1,Axe";  // not the player's on the server
    axe->pickUp(*player);
    axe->setMaxDamage(40);

    // Using the mod only arms the choice. The request goes out after three steps: this use, a tap
    // on the weapon through onOverridedSelectItem, and a yes to the confirmation.
    EXPECT_TRUE(mod.onInventoryUse(*player));
    ASSERT_TRUE(inventory->onOverridedSelectItem);
    inventory->onOverridedSelectItem(*axe);
    ASSERT_TRUE(acceptConfirmation());
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_UP_WEAPON_MAX_DAMAGE).empty(); }));
    EXPECT_FALSE(inventory->onOverridedSelectItem);
    // The box shows this key for the server's refusal, although the cause here is the serial and
    // not the weapon's damage. The mod must remain on both sides, ready for the second half.
    ASSERT_TRUE(pumpUntil([&] { return boxShows("itemHasReachedMaxUpgrade"); }));
    EXPECT_FALSE(player->onGotActionMessages);
    EXPECT_FLOAT_EQ(axe->getMaxDamage(), 40);
    EXPECT_EQ(mod.getCount(), 1);
    EXPECT_EQ(serverHolds("paul,21,Damage Mod"), 1);
    // Closes the refusal box and lets a frame pass, so the searches below can only find boxes of
    // the second attempt.
    for (game::MessageUI* b : engine.findObjectsOfType<game::MessageUI>()) b->close();
    engine.step(0.02);

    // The player's own axe: the waiting box takes no tap until the grant came, then the completion shows.
    axe->sn = "paul,7,Axe";
    EXPECT_TRUE(mod.onInventoryUse(*player));
    inventory->onOverridedSelectItem(*axe);
    ASSERT_TRUE(acceptConfirmation());
    // Both conditions must hold at the same moment, and nothing is pumped between here and the
    // loop below. Another turn could bring the grant, end the wait and make the box take input
    // again.
    ASSERT_TRUE(pumpUntil([&] { return boxShows("modding") && game::PendingUpgrade::isWaiting(); }));
    bool boxBlocked = false;
    for (game::MessageUI* b : engine.findObjectsOfType<game::MessageUI>())
        if (b->messageLabel && b->messageLabel->text() == "modding" && !b->isInputable()) boxBlocked = true;
    EXPECT_TRUE(boxBlocked);
    // The mod adds seven points: 40 becomes 47.
    ASSERT_TRUE(pumpUntil([&] { return axe->getMaxDamage() == 47; }));
    ASSERT_TRUE(pumpUntil([&] { return boxShows("modCompleted"); }));
    // The list keeps the refused request as entry 0, so the one for the player's own axe is entry
    // 1.
    EXPECT_EQ(received(NetworkCore::ACTION_UP_WEAPON_MAX_DAMAGE).size(), 2u);
    EXPECT_EQ(*received(NetworkCore::ACTION_UP_WEAPON_MAX_DAMAGE)[1].getText("sn"), "paul,7,Axe");
    // The mod went on the server and, by its serial, from the bag.
    EXPECT_EQ(serverHolds("paul,21,Damage Mod"), 0);
    // The removal of the mod is waited for separately, as it need not have reached the bag when
    // the completion box appears.
    ASSERT_TRUE(pumpUntil([&] { return clientHolds<game::DamageMod>() == 0; }));
}

TEST_F(UpgradeServerTest, TheFourthConfirmationSendsTheTierUpWhoseGrantResetsTheLevel) {
    player->setLevel(80);
    player->setTier(0);
    player->setMaxEnergy(600);
    auto& certificate = carried<game::TierUpgradeItem>("Tier Up Certificate", "TierUpgradeItem", {}, "paul,23,Tier Up Certificate");
    EXPECT_FALSE(certificate.onInventoryUse(*player));
    // Each yes must lead to the next box, as acceptConfirmation fails when none appears. The
    // request may go out only after the last yes.
    for (int i = 0; i < game::TierUpgradeItem::CONFIRMATIONS; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(acceptConfirmation());
        // Gives a request sent too early time to reach the server. Without this pause the empty
        // list below could merely mean that it was still on its way.
        pumpFor(std::chrono::milliseconds(50));
        if (i < 3) EXPECT_TRUE(received(NetworkCore::ACTION_UP_TIER).empty());
    }
    ASSERT_TRUE(pumpUntil([&] { return player->getTier() == 1; }));
    // The tier-up costs progress: level 80 becomes 35 and maximum energy 600 becomes 575, while
    // the tier goes from 0 to 1.
    EXPECT_EQ(player->getLevel(), 35);
    EXPECT_FLOAT_EQ(player->getMaxEnergy(), 575);
    ASSERT_TRUE(pumpUntil([&] { return inventory->isInputable(); }));
    EXPECT_EQ(received(NetworkCore::ACTION_UP_TIER).size(), 1u);
    EXPECT_EQ(serverHolds("paul,23,Tier Up Certificate"), 0);
    EXPECT_EQ(clientHolds<game::TierUpgradeItem>(), 0);
}

TEST_F(UpgradeServerTest, DecliningATierConfirmationSendsNothing) {
    auto& certificate = carried<game::TierUpgradeItem>("Tier Up Certificate", "TierUpgradeItem", {}, "paul,23,Tier Up Certificate");
    EXPECT_FALSE(certificate.onInventoryUse(*player));
    ASSERT_TRUE(acceptConfirmation());
    ASSERT_TRUE(acceptConfirmation());
    // Two boxes have been accepted, so this is the third, the last one whose yes would not yet
    // send anything.
    ASSERT_TRUE(pumpUntil([&] { return !engine.findObjectsOfType<game::ConfirmationUI>().empty(); }));
    advance(1.1, 0.05);
    for (game::ConfirmationUI* c : engine.findObjectsOfType<game::ConfirmationUI>()) c->clickedNo();
    // Proving that nothing was sent needs the outgoing data flushed and some time for the server
    // to read it. Otherwise the empty list would prove nothing.
    flushToServer(*hub);
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(received(NetworkCore::ACTION_UP_TIER).empty());
    EXPECT_TRUE(engine.findObjectsOfType<game::ConfirmationUI>().empty());
    EXPECT_TRUE(inventory->isInputable());
}

// Scripts two kinds of failure for the same fixture: a strength request never gets an answer, and
// an energy request gets an answer with status false. The first must run into the timeout, the
// second must not.
class SilentUpgradeServerTest : public UpgradeServerTest {
protected:
    void configure(servers::game::GameServer& s) override {
        servers::game::Script silent;
        silent.mode = servers::game::Script::Mode::NoAnswer;
        s.script(NetworkCore::ACTION_UP_STRENGTH, silent);
        servers::game::Script refused;
        refused.answers.push_back(gs::Object().putShort("a", NetworkCore::ACTION_UP_MAX_ENERGY).putBool("status", false));
        s.script(NetworkCore::ACTION_UP_MAX_ENERGY, refused);
    }
};

TEST_F(SilentUpgradeServerTest, ARefusedUseGivesTheInputBackAtOnceWithoutAPopup) {
    player->setLevel(1);
    player->setMaxEnergy(50);
    auto& vigor = carried<game::MaxEnergyItem>("Energy Shake", "MaxEnergyItem", {{"_healthValue", "10"}});
    EXPECT_FALSE(vigor.onInventoryUse(*player));
    EXPECT_FALSE(inventory->isInputable());
    // An answered refusal ends the wait at once. Unlike the refused mod, a refused shake opens no
    // message box, and nothing is counted as timed out.
    ASSERT_TRUE(pumpUntil([&] { return inventory->isInputable(); }));
    EXPECT_FALSE(player->onGotActionMessages);
    EXPECT_FALSE(game::PendingUpgrade::isWaiting());
    EXPECT_TRUE(engine.findObjectsOfType<game::MessageUI>().empty());
    EXPECT_FLOAT_EQ(player->getMaxEnergy(), 50);
    EXPECT_EQ(vigor.getCount(), 1);
    EXPECT_EQ(count("requestTimedOut"), 0);
}

TEST_F(SilentUpgradeServerTest, ASilentServerIsAskedFourTimesThenTheScreenComesBack) {
    player->setLevel(10);
    player->setStrength(5);
    auto& shake = carried<game::StrengthItem>("Strength Shake", "StrengthItem");
    // Keeps game time from moving while the test pumps the network, so that the timeouts below run
    // out only where advance is called.
    gameClockStill = true;
    EXPECT_FALSE(shake.onInventoryUse(*player));
    // Each pass waits for the next request to arrive, checks that the screen is still blocked and
    // then moves time just past the timeout. Passes one to three thereby cause a repetition, and
    // the fourth gives up and releases the screen.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_UP_STRENGTH).size() >= std::size_t(attempt); }));
        EXPECT_FALSE(inventory->isInputable());
        advance(NetworkCore::REQUEST_TIMEOUT_SECONDS + 0.5);
    }
    EXPECT_TRUE(inventory->isInputable());
    EXPECT_FALSE(player->onGotActionMessages);
    EXPECT_FALSE(game::PendingUpgrade::isWaiting());
    // Leaves time for a fifth request to show up, so the count of four below is final.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(received(NetworkCore::ACTION_UP_STRENGTH).size(), 4u);
    EXPECT_EQ(count("requestTimedOut"), 1);  // said once, when the last try ran out
    // One request id across every repetition: the server applies it once.
    const auto sent = received(NetworkCore::ACTION_UP_STRENGTH);
    EXPECT_EQ(sent[0].getLong("rq"), sent[3].getLong("rq"));
    EXPECT_FLOAT_EQ(player->getStrength(), 5);
}

} // namespace

namespace {

// Here the server says yes but queues no grant. The request counts as answered, so the timeout
// does not apply and only the watchdog can free the screen.
class GrantlessUpgradeServerTest : public UpgradeServerTest {
protected:
    void configure(servers::game::GameServer& s) override {
        servers::game::Script accepted;
        accepted.answers.push_back(gs::Object().putShort("a", NetworkCore::ACTION_UP_STRENGTH).putBool("status", true));
        s.script(NetworkCore::ACTION_UP_STRENGTH, accepted);
    }
};

TEST_F(GrantlessUpgradeServerTest, AnAcceptedUpgradeWithoutMessagesReleasesTheScreenAfterTheWatchdog) {
    player->setLevel(10);
    player->setStrength(5);
    auto& shake = carried<game::StrengthItem>("Strength Shake", "StrengthItem");
    gameClockStill = true;
    EXPECT_FALSE(shake.onInventoryUse(*player));
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_UP_STRENGTH).empty(); }));
    // Lets the positive answer arrive before time is moved. Otherwise the jump below could run
    // into the request timeout and test the repetition instead of the watchdog; the single request
    // counted at the end confirms that it did not.
    pumpFor(std::chrono::milliseconds(100));
    // Stops one second before the watchdog, where the screen must still be blocked. The next step
    // of two seconds ends one second after it.
    advance(game::PendingUpgrade::WATCHDOG_SECONDS - 1);
    EXPECT_FALSE(inventory->isInputable());
    advance(2);
    EXPECT_TRUE(inventory->isInputable());
    EXPECT_FALSE(player->onGotActionMessages);
    EXPECT_EQ(received(NetworkCore::ACTION_UP_STRENGTH).size(), 1u);
    EXPECT_FLOAT_EQ(player->getStrength(), 5);
}

} // namespace

namespace {

TEST_F(UpgradeServerTest, ALevelItemStaysArmedAndSendsEachTappedEquipmentUntilMessagesCome) {
    // This chip exists only in the bag, as the server has no record under that name. Its requests
    // therefore bring no grant, and the choice can be seen to stay armed.
    auto& chip = carried<game::LevelUpgradeItem>("Chip", "LevelUpgradeItem");
    auto* axe = dynamic_cast<game::Weapon*>(game::instantiateItem("Axe"));
    ASSERT_NE(axe, nullptr);
    axe->sn = "paul,7,Axe";
    axe->pickUp(*player);
    EXPECT_TRUE(chip.onInventoryUse(*player));
    ASSERT_TRUE(inventory->onOverridedSelectItem);
    // Two taps on the same axe must give two requests. The choice is not cleared by a tap, unlike
    // that of the weapon mod.
    inventory->onOverridedSelectItem(*axe);
    inventory->onOverridedSelectItem(*axe);
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_INCREASE_ITEM_LEVEL).size() == 2; }));
    const gs::Object first = received(NetworkCore::ACTION_INCREASE_ITEM_LEVEL)[0];
    EXPECT_EQ(*first.getText("sn"), "paul,7,Axe");
    EXPECT_EQ(*first.getText("clz"), "Weapon");
    EXPECT_FALSE(first.contains("cfc"));
    EXPECT_FALSE(game::PendingUpgrade::isWaiting());  // no answer is awaited
    EXPECT_TRUE(inventory->onOverridedSelectItem);
    EXPECT_EQ(chip.getCount(), 1);

    // An upgrade begun meanwhile goes on; the next messages end both the choice and the upgrade.
    player->setLevel(10);
    player->setStrength(5);
    auto& shake = carried<game::StrengthItem>("Strength Shake", "StrengthItem");
    for (game::MessageUI* b : engine.findObjectsOfType<game::MessageUI>()) b->close();
    engine.step(0.02);
    // The inventory must be the current screen again after the boxes are closed, because the
    // upgrade below blocks the current one.
    game::ZELUtil::getInstance()->setCurrentActiveUI(inventory);
    inventory->setInputable(true);
    EXPECT_FALSE(shake.onInventoryUse(*player));
    EXPECT_TRUE(game::PendingUpgrade::isWaiting());
    // One delivery of messages has to do both: clear the chip's choice, which no request of its
    // own ended, and release the screen blocked by the shake.
    ASSERT_TRUE(pumpUntil([&] { return !inventory->onOverridedSelectItem && inventory->isInputable(); }));
    EXPECT_FLOAT_EQ(player->getStrength(), 6);
}

} // namespace

namespace {

TEST_F(UpgradeServerTest, EachItemUpgradeComesBackAsItsGrantOnTheItemOfThatSerial) {
    engine.resources().registerTemplate("armor/Vest", {{"name", "Vest"}, {"components", {{{"type", "Armor"}}}}});
    engine.resources().registerTemplate("weapons/Cannon", {{"name", "Cannon"}, {"components", {{{"type", "LaunchingWeapon"}}}}});
    // Makes an item with a serial the server has on record and puts it in the bag. The grants find
    // their target by this serial.
    auto own = [&](const char* name, const char* serial) -> game::VorlikItem& {
        game::VorlikItem* made = game::instantiateItem(name);
        EXPECT_NE(made, nullptr) << name;
        made->sn = serial;
        made->pickUp(*player);
        return *made;
    };
    auto& axe = dynamic_cast<game::Weapon&>(own("Axe", "paul,7,Axe"));
    auto& vest = dynamic_cast<game::Armor&>(own("Vest", "paul,8,Vest"));
    auto& cannon = dynamic_cast<game::LaunchingWeapon&>(own("Cannon", "paul,9,Cannon"));
    // The start values make the changes visible. Damage 9 under a maximum of 10 leaves room for
    // only one of the two points, so the cap is tested too.
    axe.setMaxDamage(10);
    axe.setDamage(9);
    vest.setMaxDefense(0.5f);
    vest.setDefense(0.1f);
    cannon.setMaxDamageMultiplier(2);
    using Send = void (game::NetworkFeatures::*)(std::string, game::ResponseCallback);
    // One row of the table: the request to send, the serial it names and a check that the matching
    // value on the client has changed.
    struct Case {
        Send send;
        const char* serial;
        std::function<bool()> changed;
    };
    // The order of the first two rows matters. Damage must be raised while the maximum is still
    // 10; after the maximum has gone to 17 the result would be 9 + 2 = 11 and the check for 10
    // would fail.
    const Case cases[] = {
        {&game::NetworkFeatures::upWeaponDamage, "paul,7,Axe", [&] { return axe.getDamage() == 10; }},  // 9 + 2, capped
        {&game::NetworkFeatures::upWeaponMaxDamage, "paul,7,Axe", [&] { return axe.getMaxDamage() == 17; }},
        {&game::NetworkFeatures::upEquipmentMaxLife, "paul,7,Axe", [&] { return axe.getMaxLife() == 110; }},
        {&game::NetworkFeatures::upLootBlocked, "paul,7,Axe", [&] { return axe.ltBlk; }},
        {&game::NetworkFeatures::upArmorDefense, "paul,8,Vest", [&] { return std::abs(vest.getDefense() - 0.12f) < 1e-5f; }},
        {&game::NetworkFeatures::upLauncherDamage, "paul,9,Cannon", [&] { return std::abs(cannon.getDamageMultiplier() - 1.02f) < 1e-5f; }},
    };
    game::NetworkFeatures& features = *hub;  // the members' own class, not the hub that derives from it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        // Returns false if another upgrade is still waiting, so each row also shows that the
        // previous one was fully finished. The callback given to the request is what tells the
        // pending upgrade about the answer.
        ASSERT_TRUE(game::PendingUpgrade::blockingCurrentScreen(*player, [&features, &c](game::ResponseCallback answered) {
            (features.*c.send)(c.serial, std::move(answered));
        }));
        EXPECT_FALSE(inventory->isInputable());
        ASSERT_TRUE(pumpUntil([&] { return inventory->isInputable(); }));
        EXPECT_TRUE(c.changed());
    }
    // Only the axe, the vest and the cannon remain, so no grant was left behind as an item.
    EXPECT_EQ(player->itemList.size(), 3u);
}

} // namespace

namespace {

TEST_F(UpgradeServerTest, TheServerSpendsALevelChipOnAnOwnedItemAndItsRemovalEndsTheChoice) {
    // The server gets two chips under the same serial that the bag's stack carries, so spending
    // one there can be matched to the stack here.
    servers::game::records::giveItem(server->store(), "paul", "paul,22,Level Up Chip", "Level Up Chip", 2);
    auto& chip = carried<game::LevelUpgradeItem>("Level Up Chip", "LevelUpgradeItem", {}, "paul,22,Level Up Chip", 2);
    auto weapon = [&](const char* serial) {
        auto* made = dynamic_cast<game::Weapon*>(game::instantiateItem("Axe"));
        EXPECT_NE(made, nullptr);
        made->sn = serial;
        made->pickUp(*player);
        return made;
    };
    game::Weapon* axe = weapon("paul,7,Axe");
    game::Weapon* borrowed = weapon("rita,1,Axe");
    EXPECT_TRUE(chip.onInventoryUse(*player));
    ASSERT_TRUE(inventory->onOverridedSelectItem);

    // Someone else's axe: refused, nothing spent, and the choice stays armed.
    inventory->onOverridedSelectItem(*borrowed);
    // The client awaits no answer for a level request, so there is no event to wait for. The test
    // flushes and pumps for a fixed time before checking that nothing was spent.
    flushToServer(*hub);
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(serverHolds("paul,22,Level Up Chip"), 2);
    EXPECT_EQ(chip.getCount(), 2);
    EXPECT_TRUE(inventory->onOverridedSelectItem);

    EXPECT_EQ(borrowed->getLevel(), 30);

    // The server's grant carries the new level to the axe, which keeps its serial.
    inventory->onOverridedSelectItem(*axe);
    // The choice ends when the chip's removal arrives, not when the axe is tapped. Both sides then
    // hold one chip of the two.
    ASSERT_TRUE(pumpUntil([&] { return !inventory->onOverridedSelectItem; }));
    EXPECT_EQ(serverHolds("paul,22,Level Up Chip"), 1);
    EXPECT_EQ(chip.getCount(), 1);
    // The level is waited for on its own, as it need not change in the same step as the chip's
    // removal.
    ASSERT_TRUE(pumpUntil([&] { return axe->getLevel() == 31; }));
    EXPECT_EQ(axe->sn, std::optional<std::string>("paul,7,Axe"));
    // Both weapons are named Axe, so an unchanged level here shows that the grant went by serial
    // and not by name.
    EXPECT_EQ(borrowed->getLevel(), 30);
    EXPECT_EQ(player->getItemByName("UpItemLevel"), nullptr);
}

} // namespace

namespace {

TEST_F(UpgradeServerTest, AnEquipmentUpgradeUsesUpOneUpgradeKitAndIsRefusedWithoutOne) {
    // Sets the count and does not add to it: the five kits from login become one, which is why a
    // single upgrade leaves the server with 0.
    servers::game::records::giveItem(server->store(), "paul", "", "Upgrade Kit", 1);
    carried<game::ItemUpgrader>("Upgrade Kit", "ItemUpgrader");
    auto* axe = dynamic_cast<game::Weapon*>(game::instantiateItem("Axe"));
    ASSERT_NE(axe, nullptr);
    axe->sn = "paul,7,Axe";
    axe->pickUp(*player);
    // Brings the axe into a state that canUpgrade accepts: fixable, at full life, and with damage
    // 5 below its maximum of 20.
    axe->setFixable(true);
    axe->setLife(axe->getMaxLife());
    axe->setMaxDamage(20);
    axe->setDamage(5);
    ASSERT_TRUE(axe->canUpgrade());
    // True means that the upgrade was started, not that it was granted; the refused attempt below
    // returns true as well. Only the later damage value shows the outcome, 5 + 2 = 7.
    EXPECT_TRUE(axe->upgrade());
    EXPECT_FALSE(inventory->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return inventory->isInputable(); }));
    EXPECT_FLOAT_EQ(axe->getDamage(), 7);
    // One kit went on the server, and its removal reached the bag.
    EXPECT_EQ(serverHolds("?Upgrade Kit"), 0);
    ASSERT_TRUE(pumpUntil([&] { return clientHolds<game::ItemUpgrader>() == 0; }));

    // A bag that still shows a kit the server no longer has: refused, nothing raised, the screen back.
    carried<game::ItemUpgrader>("Upgrade Kit", "ItemUpgrader");
    engine.step(0.02);
    EXPECT_TRUE(axe->upgrade());
    EXPECT_FALSE(inventory->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return inventory->isInputable(); }));
    // A wrongly sent grant could still be on its way when the screen comes back, so the test waits
    // a little before it checks that the damage is still 7.
    flushToServer(*hub);
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(received(NetworkCore::ACTION_UP_WEAPON_DAMAGE).size(), 2u);
    EXPECT_FLOAT_EQ(axe->getDamage(), 7);
    EXPECT_EQ(clientHolds<game::ItemUpgrader>(), 1);
}

} // namespace

namespace {

// The player with money and the shipped recipes, buying from the stores.
class PurchaseServerTest : public UpgradeServerTest {
protected:
    void configure(servers::game::GameServer& s) override {
        servers::game::records::setMoney(s.store(), "paul", "$", 200);
        servers::game::records::openShippedEconomy(s.store());
    }
    game::VorlikItem* carriedNamed(const std::string& name) {
        for (const auto& ref : player->itemList)
            if (game::VorlikItem* item = ref.get(); item && item->name() == name) return item;
        return nullptr;
    }
    // Adds up all entries of the name, with a stack counting its size and any other item counting
    // one. Two stacks of one and one stack of two both give 2, so the test needs the serial to
    // show that there is only one stack.
    int carriedCount(const std::string& name) {
        int n = 0;
        for (const auto& ref : player->itemList)
            if (game::VorlikItem* item = ref.get(); item && item->name() == name)
                n += dynamic_cast<game::GroupedItem*>(item) ? dynamic_cast<game::GroupedItem*>(item)->getCount() : 1;
        return n;
    }
    // Asks and waits for the answer, then takes the queued messages until the bag holds `expected` of `name`.
    bool settle(const std::function<void(game::ResponseCallback)>& ask, const std::string& name, int expected) {
        // Empty until the answer comes, which separates "not yet" from "no". A null answer or one
        // without a true status is stored as false and ends the call as a failure.
        std::optional<bool> ok;
        ask([&](bool, const gs::Object* answer) { ok = answer && answer->getBool("status") == true; });
        if (!pumpUntil([&] { return ok.has_value(); }) || !*ok) return false;
        player->fetchActionMessages();
        // Also waits until no fetch is under way, so that the next call can start its own.
        return pumpUntil([&] { return carriedCount(name) == expected && !player->actionMessagesRequested; });
    }
};

// Bought twice, a kind the client stacks is one stack under one serial on both sides, so what the server later
// takes of it (a craft's materials, a mod put on a weapon) leaves the bag as it leaves the server's records.
TEST_F(PurchaseServerTest, TwoPurchasesOfAStackedKindStayOneStackTheServerSpendsFrom) {
    player->setLevel(30);
    for (int bought = 1; bought <= 3; ++bought)
        ASSERT_TRUE(settle([&](game::ResponseCallback cb) { hub->buyFromStore("Bubble Gum", 1, cb); }, "Bubble Gum", bought));
    auto* gum = dynamic_cast<game::GroupedItem*>(carriedNamed("Bubble Gum"));
    ASSERT_NE(gum, nullptr);
    ASSERT_TRUE(gum->sn.has_value());
    // All three purchases are found under the serial of the bag's stack; a separate entry for each
    // would leave fewer than 3 here.
    EXPECT_EQ(serverHolds(*gum->sn), 3);
    // The mask takes two gums on the server: the bag keeps the one the server still has.
    ASSERT_TRUE(settle([&](game::ResponseCallback cb) { hub->craftItem("Hockey Mask", nullptr, cb); }, "Hockey Mask", 1));
    // Three gums less the two used for the mask leave one, on both sides.
    EXPECT_EQ(carriedCount("Bubble Gum"), 1);
    EXPECT_EQ(servers::game::records::heldCount(server->store(), "paul", "Bubble Gum"), 1);

    // A mod bought onto the one held: both put on go from the serial the bag names.
    carried<game::DamageMod>("Damage Mod", "DamageMod", {}, "paul,21,Damage Mod");
    ASSERT_TRUE(settle([&](game::ResponseCallback cb) { hub->buyFromStore("Damage Mod", 1, cb); }, "Damage Mod", 2));
    // Looked up after the purchase, so that it is the stack the bag holds now.
    auto* mod = player->getItemOfType<game::DamageMod>();
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(serverHolds("paul,21,Damage Mod"), 2);
    auto* axe = dynamic_cast<game::Weapon*>(game::instantiateItem("Axe"));
    ASSERT_NE(axe, nullptr);
    axe->sn = "paul,7,Axe";
    axe->pickUp(*player);
    axe->setMaxDamage(40);
    // The value left is the count expected after each pass: the first takes the stack from 2 to 1,
    // the second from 1 to 0.
    for (int left = 1; left >= 0; --left) {
        SCOPED_TRACE(left);
        EXPECT_TRUE(mod->onInventoryUse(*player));
        ASSERT_TRUE(inventory->onOverridedSelectItem);
        inventory->onOverridedSelectItem(*axe);
        ASSERT_TRUE(acceptConfirmation());
        ASSERT_TRUE(pumpUntil([&] { return boxShows("modCompleted") && carriedCount("Damage Mod") == left; }));
        EXPECT_EQ(serverHolds("paul,21,Damage Mod"), left);
        // The completion box must be gone before the next pass, which waits for the same key and
        // would otherwise find the old one.
        for (game::MessageUI* b : engine.findObjectsOfType<game::MessageUI>()) b->close();
        engine.step(0.02);
    }
    // One mod takes 40 to 47, so anything above that shows that the second one counted as well.
    EXPECT_GT(axe->getMaxDamage(), 47);

    // A kind held without serial (a grant) takes the purchase in that entry, and the bag's stack gets no serial.
    ASSERT_TRUE(settle([&](game::ResponseCallback cb) { hub->buyFromStore("Strength Shake", 1, cb); }, "Strength Shake", 1));
    EXPECT_EQ(serverHolds("?Strength Shake"), 6);
    // Five shakes from login and one bought make 6. Had the purchase made an entry of its own, the
    // key without serial would still read 5.
    EXPECT_EQ(servers::game::records::heldCount(server->store(), "paul", "Strength Shake"), 6);
    // An unset serial and an empty one both count as no serial.
    EXPECT_FALSE(carriedNamed("Strength Shake")->sn.has_value() && !carriedNamed("Strength Shake")->sn->empty());
}

} // namespace

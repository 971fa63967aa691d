// A name tag's use and a fight's crate against the stand-in game server on loopback: the level-up answer's
// box gives the screen back on OK, a name tag purchase is timed only once the server took it, and a crate
// the player touches asks for its loot once.

#include "FeatureFixture.h"

#include "actors/ZELMMOItem.h"
#include "economy/StoreLoader.h"
#include "economy/StoreUI.h"
#include "gameserver_server/LootHandlers.h"
#include "items/ItemSerializer.h"
#include "items/SpecialItems.h"
#include "net/UnAuthedNetwork.h"
#include "core/RemoteContent.h"
#include "services/PlatformServices.h"
#include "phone/Phone.h"
#include "social/ClanMasterUI.h"
#include "ui/EventSystem.h"
#include "ui/MessageUI.h"
#include "ui/Screen.h"

namespace {

using game::NetworkCore;
namespace records = servers::game::records;

// The text is stored as its bare bytes with no terminator, so numbers such as the level "9" or a
// purchase time are kept as decimal digits.
void putText(servers::game::Store& s, const std::string& scope, const std::string& key, const std::string& value) {
    s.put(scope, key, gs::Bytes(value.begin(), value.end()));
}

class NameTagAndCrate : public features_test::FeatureFixture {
protected:
    // The base SetUp comes first because it starts the server and thereby runs seed(), so alice's
    // money, level and the store article are in place before she logs in below.
    void SetUp() override {
        FeatureFixture::SetUp();
        startClientRun();
        game::ZELUtil::inputable = true;
        game::registerItemTypes();
        game::registerActorTypes();
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        item("misc/Name Tag", "NameTag", {{"price", 1}});
        engine.resources().registerTemplate(
            "stores/TagSet", {{"name", "TagSet"},
                              {"components", {{{"type", "StoreUIItemSet"}, {"fields", {{"itemNameList", {"Name Tag"}}}}}}}});
        // The hub is built here rather than with connect() so that its object is called "Player".
        // Storing it in the base's hub is still needed, as flush() dereferences that pointer.
        hub = &addHub("Player", "alice");
        hub->gameObject().setTag("Player");
        logIn(*hub, true);
        joinRoom(*hub, "BD_HomeBase", true);
        NetworkCore::isLoggedIn = true;
        NetworkCore::isConnecting = false;
        player = &hub->gameObject().addComponent<game::PlayerAttackComponent>();
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(player);
        // Money and level repeat what seed() gave the server, so client and server start out
        // agreeing. Level 9 is one short of the level 10 that the name tag test expects to bring
        // up a review request.
        player->setLunchMoney(1000);
        player->setLevel(9);
        // This must not be zero: the purchase test takes 0 to mean "not timed yet" and expects a
        // timed purchase to carry exactly this value.
        game::UnAuthedNetwork::lastLoginTime = 5'000'000'000;
    }
    void TearDown() override {
        game::UnAuthedNetwork::lastLoginTime = 0;
        FeatureFixture::TearDown();
        endClientRun();
    }
    // At a price of 1 each, the 1000 covers every purchase tried here, so no refusal comes from a
    // lack of money.
    void seed(servers::game::Store& s) override {
        records::setStoreArticle(s, "Name Tag", "$", 1);
        records::setMoney(s, "alice", "$", 1000);
        putText(s, "stats.alice", "level", "9");
    }
    // The template is named after what follows the first slash, so "misc/Name Tag" gives "Name
    // Tag"; a path without a slash is used whole. The fields are taken by value because the size
    // and weight are written into them, replacing any the caller passed.
    void item(const std::string& path, const std::string& type, nlohmann::json fields) {
        fields["manualSize"] = {1, 1, 1};
        fields["carryingWeight"] = 0;
        engine.resources().registerTemplate(path, {{"name", path.substr(path.find('/') + 1)},
                                                   {"components", {{{"type", type}, {"fields", fields}},
                                                                   {{"type", "MeshRenderer"}}}}});
    }
    // A screen standing in for the open inventory.
    game::AbstractUI& openScreen() {
        // The screen becomes the active one and starts with input on, so a test that later finds
        // its input off knows that the item's use took it.
        auto& screen = engine.createObject("SomeScreen").addComponent<game::ClanMasterUI>();
        game::ZELUtil::getInstance()->setCurrentActiveUI(&screen);
        screen.setInputable(true);
        return screen;
    }
    // Gives the first box found, or null while there is none, which lets the tests poll it until
    // the server's answer has opened one.
    game::MessageUI* box() {
        auto boxes = engine.findObjectsOfType<game::MessageUI>();
        return boxes.empty() ? nullptr : boxes[0];
    }
    game::StoreUI& openStore() {
        auto& loader = engine.createObject("Front").addComponent<game::StoreLoader>();
        loader.itemSetName = "TagSet";
        loader.type = 5;
        loader.openStore();
        // The store is looked up without stepping a frame, so openStore() must have created it by
        // the time it returns.
        auto* store = engine.find("StoreUI")->getComponent<game::StoreUI>();
        store->refreshItemList(true);
        return *store;
    }

    // Owned by the hub's object and set anew in SetUp; ZELUtil::cachedPlayer refers to the same
    // component.
    game::PlayerAttackComponent* player = nullptr;
};

TEST_F(NameTagAndCrate, ANameTagUseLevelsUpAndItsOkGivesTheScreenBack) {
    records::giveItem(server->store(), "alice", "", "Name Tag", 1);
    game::RemoteContent::config = nlohmann::json::object({{"rateLvlUp", true}});
    auto device = std::make_shared<phone::Phone>();
    game::PlatformServices::setPhone(device);
    auto* tag = dynamic_cast<game::NameTag*>(game::instantiateItem("Name Tag"));
    ASSERT_NE(tag, nullptr);
    tag->sn = "alice,srv1,Name Tag";  // owned already: no world claim
    ASSERT_TRUE(tag->pickUp(*player));
    game::AbstractUI& screen = openScreen();
    EXPECT_FALSE(tag->onInventoryUse(*player));
    // Input goes off within the use itself, before any answer has been pumped in.
    EXPECT_FALSE(screen.isInputable());
    ASSERT_TRUE(pumpUntil([&] { return box() != nullptr; }));
    EXPECT_EQ(player->getLevel(), 10);
    EXPECT_FALSE(screen.isInputable());  // held until the box is confirmed
    // Held through a Ref because the box may be destroyed while pumping; the loop below then gets
    // null and stops clicking, but goes on waiting for the screen's input.
    engine::Ref<game::MessageUI> shown(box());
    ASSERT_TRUE(pumpUntil([&] {
        if (game::MessageUI* b = shown.get()) b->clickedOK();
        return screen.isInputable();
    }));
    EXPECT_EQ(records::itemCount(server->store(), "alice", "?Name Tag"), 0);
    ASSERT_TRUE(pumpUntil([&] { return device->review().requestCount() == 1; }));  // level 10 asks for a review
    // The remote config and the platform services are static and TearDown() does not touch them,
    // so they are put back here for the tests that follow.
    game::RemoteContent::config = nlohmann::json::object();
    game::PlatformServices::resetRun();
}

// The client carries a tag but the server was never given one for alice, so the use is refused
// there. The level staying at 9 shows that the client does not raise it ahead of the answer.
TEST_F(NameTagAndCrate, WithoutANameTagOnTheServerTheRefusalOnlyGivesTheScreenBack) {
    auto* tag = dynamic_cast<game::NameTag*>(game::instantiateItem("Name Tag"));
    ASSERT_NE(tag, nullptr);
    tag->sn = "alice,srv1,Name Tag";  // owned already: no world claim
    ASSERT_TRUE(tag->pickUp(*player));
    game::AbstractUI& screen = openScreen();
    tag->onInventoryUse(*player);
    ASSERT_TRUE(pumpUntil([&] { return box() != nullptr; }));
    engine::Ref<game::MessageUI> shown(box());
    ASSERT_TRUE(pumpUntil([&] {
        if (game::MessageUI* b = shown.get()) b->clickedOK();
        return screen.isInputable();
    }));
    EXPECT_EQ(player->getLevel(), 9);
}

TEST_F(NameTagAndCrate, ANameTagPurchaseIsTimedOnlyWhenTheServerTookIt) {
    game::StoreUI& store = openStore();
    game::VorlikItem* tags = nullptr;
    for (const auto& ref : store.itemList)
        if (ref && ref->name() == "Name Tag") tags = ref.get();
    ASSERT_NE(tags, nullptr);

    // The server bought tags for alice a moment ago (another device): it refuses, the client stays free to try.
    putText(server->store(), "nameTagBought", "alice",
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count()));
    store.selectItem(*tags);
    // Fifty is a count the server accepts, as the second attempt shows, so only the recorded
    // purchase time can be behind this first refusal.
    store.setQuantity(50);
    store.onItemSelect(tags, true);
    ASSERT_TRUE(pumpUntil([&] { return box() != nullptr; }));
    EXPECT_EQ(player->lastNameTagPurchaseTime, 0);

    // With the record gone the same purchase can pass. The refusal's box is removed and the store
    // made active with input again, so the second attempt starts like the first.
    server->store().erase("nameTagBought", "alice");
    for (auto* box : engine.findObjectsOfType<game::MessageUI>()) engine.destroyImmediate(&box->gameObject());
    game::ZELUtil::getInstance()->setCurrentActiveUI(&store);
    store.setInputable(true);
    store.selectItem(*tags);
    store.setQuantity(50);
    store.onItemSelect(tags, true);
    // Waits on the time itself, since it is written only after the server's answer; the value is
    // the login time, not the moment of purchase.
    ASSERT_TRUE(pumpUntil([&] { return player->lastNameTagPurchaseTime != 0; }));
    EXPECT_EQ(player->lastNameTagPurchaseTime, game::UnAuthedNetwork::lastLoginTime);
}

TEST_F(NameTagAndCrate, TheServerHoldsNameTagPurchasesToItsLimits) {
    struct Case {
        int count;
        bool ok;
        const char* err;
    };
    // The order matters. 49 and 151 fall just outside the allowed counts and leave no purchase
    // behind, so 150 still goes through; that purchase then makes 50, a permitted count, fail on
    // time.
    const Case cases[] = {{49, false, "nameTagPurchaseCountLimit"}, {151, false, "nameTagPurchaseCountLimit"},
                          {150, true, nullptr}, {50, false, "nameTagPurchaseTimeLimit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The answer is copied out of the callback to be read after pumping. A callback without an
        // object leaves it empty, and the wait then fails the case.
        std::optional<gs::Object> answer;
        hub->buyFromStore("Name Tag", c.count, [&](bool, const gs::Object* a) {
            if (a) answer = *a;
        });
        ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->getBool("status"), c.ok);
        if (c.err) EXPECT_EQ(*answer->getText("err"), c.err);
    }
    // Only the accepted case is paid for: 150 tags at 1 leave 850, and the three refusals cost
    // nothing.
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 1000 - 150);
}

TEST_F(NameTagAndCrate, ACrateTouchedOnceAsksOnceAndOthersTouchesLeaveIt) {
    const std::int32_t id = servers::game::placeCrate(*server, "BD_HomeBase", 0, 0, 0);
    ASSERT_GE(id, 0);
    auto* crate = dynamic_cast<game::PvpLootCrate*>(game::instantiateItem("PvP Loot Crate"));
    ASSERT_NE(crate, nullptr);
    auto* mmo = crate->getComponent<game::ZELMMOItem>();
    ASSERT_NE(mmo, nullptr);
    // The client's crate takes the id of the one placed in the server's room, so the loot request
    // names a crate the server knows.
    mmo->id = id;
    // pickUp() returns true for the bystander and the player alike, so this Ref tells the two
    // apart: it still holds after the first touch and is empty after the second.
    engine::Ref<game::PvpLootCrate> ref(crate);

    auto& bystander = engine.createObject("Bob").addComponent<game::AttackComponent>();
    EXPECT_TRUE(crate->pickUp(bystander));
    engine.step(0.02);
    ASSERT_TRUE(ref);

    EXPECT_TRUE(crate->pickUp(*player));
    engine.step(0.02);
    EXPECT_FALSE(ref);
    // All earlier requests have arrived once this returns, so a count of one also proves that the
    // bystander's touch sent nothing.
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_GET_PVP_LOOT).size(), 1u);
    EXPECT_EQ(received(NetworkCore::ACTION_GET_PVP_LOOT)[0].getInt("id"), id);
    // The server paid it and took it out of the room: a second claim of the id finds nothing.
    EXPECT_FALSE(server->takeRoomItem("BD_HomeBase", id, servers::game::PVP_CRATE_TEMPLATE));
}

} // namespace

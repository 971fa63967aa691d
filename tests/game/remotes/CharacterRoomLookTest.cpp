// A look chosen in the avatar room reaches another player: the room gives it to the player, the player
// travels back online, and its state ("st") carries the new settings to the second client.

#include "RemotesFixture.h"

#include "core/InfirmaryInitializer.h"
#include "core/ZELUtil.h"
#include "player/ChainedListUI.h"
#include "player/CharacterRoom.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>

#include <nlohmann/json.hpp>

#include <fstream>

namespace remotestest {
namespace {

class CharacterRoomLookTest : public RemotesTest {
protected:
    void TearDown() override {
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        game::InfirmaryInitializer::cameFromCharacterRoom = false;
        RemotesTest::TearDown();
    }
    // The room as the room scene holds it.
    game::CharacterRoom* buildRoom() {
        std::ifstream in(std::string(MARROWBY_SOURCE_DIR) + "/content/scenes/CharacterRoom.json");
        const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
        nlohmann::json trees = nlohmann::json::array();
        for (const auto& tree : scene.at("objects"))
            if (tree.value("name", "") == "CharacterRoom") trees.push_back(tree);
        engine.createObject("CharacterRoot");
        engine.buildAll(trees, "CharacterRoom");
        engine.step(0);
        engine.step(0);
        engine::GameObject* o = engine.find("CharacterRoom");
        return o ? o->getComponent<game::CharacterRoom>() : nullptr;
    }
    game::ChainedListUI& list(const char* name) { return *engine.find(name)->getComponent<game::ChainedListUI>(); }
};

TEST_F(CharacterRoomLookTest, TheConfirmedLookIsSeenByTheOtherPlayerAfterTheWayBack) {
    aliceInRoom();
    bobInRoom();
    game::InfirmaryInitializer::HOME_BASE_SCENE = "School";
    playerComponent->setCharacterSettings("0,0,0,0,");
    game::CharacterRoom* room = buildRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getSettingsString(), "0,0,0,0,");
    list("BodyPopupList").selectRight();
    list("HairPopupList").select(2);
    list("HairColorPopupList").selectLeft();
    list("WalkPopupList").select(1);

    game::ZELUtil::inputable = true;
    room->confirmSettings();
    EXPECT_EQ(playerComponent->getCharacterSettings(), "1,2,2,1,");
    // The way back leaves the room's connection and loads the scene to go online in.
    advance(2);
    ASSERT_EQ(levelsLoaded, std::vector<std::string>{"School"});
    ASSERT_TRUE(wait([&] { return !NetworkCore::isLoggedIn; }));

    // The scene's set-up brings the hub online again; its login publishes the state.
    game::GameStart::enableNetworking = true;
    playerComponent->enableNetworkCore();
    ASSERT_TRUE(wait([&] {
        const gs::Object* st = aliceVariableAtBob("st");
        const std::string* settings = st ? st->getText("characterSettings") : nullptr;
        return inRoom() && settings && *settings == "1,2,2,1,";
    }));
}

} // namespace
} // namespace remotestest

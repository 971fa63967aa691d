// The avatar room scene as the game loads it: the stored look in the lists and on the preview, paging, the
// face and skin lists following each other, one confirmation, and the look given to the player on the way
// back.

#include "SceneFixture.h"

#include "core/InfirmaryInitializer.h"
#include "quests/Quest.h"
#include "player/ChainedListUI.h"
#include "player/CharacterRoom.h"
#include "ui/ConfirmationUI.h"

#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <engine/world/Animator.h>
#include <engine/world/Media.h>
#include <ui/SimInput.h>

#include <optional>

namespace {

using game::ChainedListUI;
using game::CharacterRoom;

class CharacterRoomTest : public scenetest::SceneTest {
protected:
    ~CharacterRoomTest() override {
        game::NetworkCore::loadLevel = nullptr;
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        game::InfirmaryInitializer::cameFromCharacterRoom = false;
    }
    void open(const std::string& stored) {
        player->setCharacterSettings(stored);
        game::GameStart::enableNetworking = false;
        game::NetworkCore::loadLevel = [this](std::string_view scene) { travelledTo = std::string(scene); };
        enter("CharacterRoom", 4);
        engine::GameObject* o = eng.find("CharacterRoom");
        room = o ? o->getComponent<CharacterRoom>() : nullptr;
        ASSERT_NE(room, nullptr);
        ASSERT_NE(room->theModel.get(), nullptr);
    }
    ChainedListUI& list(const char* name) {
        engine::GameObject* o = eng.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->getComponent<ChainedListUI>();
    }
    std::string shown(const char* name) { return list(name).getSelected(); }
    std::string layerOf(const char* name) { return std::string(eng.layers().layerToName(eng.find(name)->layer())); }
    std::string modelPart(const char* path) {
        engine::Transform* part = room->theModel->transform().find(path);
        auto* renderer = part ? part->gameObject().getComponent<engine::SkinnedMeshRenderer>() : nullptr;
        return renderer && renderer->sharedMesh() ? renderer->sharedMesh()->name : "";
    }
    bool previewPlays(const std::string& state) {
        auto* animator = room->theModel->getComponentInChildren<engine::Animator>(true);
        return animator && animator->getCurrentAnimatorStateInfo(0).isName(state);
    }
    game::ConfirmationUI* confirmation() {
        return game::ZELUtil::isScreenOpen<game::ConfirmationUI>() ? eng.findObjectsOfType<game::ConfirmationUI>().front() : nullptr;
    }

    CharacterRoom* room = nullptr;
    std::optional<std::string> travelledTo;
};

TEST_F(CharacterRoomTest, TheStoredLookFillsTheListsAndThePreview) {
    open("1,2,1,0,");
    EXPECT_EQ(logCount("existingCharacterSettings: 1,2,1,0,"), 1);
    EXPECT_EQ(shown("BodyPopupList"), "Body1");
    EXPECT_EQ(shown("HairPopupList"), "HairSpiky");
    EXPECT_EQ(shown("HairColorPopupList"), "HairBrown");
    EXPECT_EQ(shown("WalkPopupList"), "WalkCasual");
    EXPECT_EQ(room->getSettingsString(), "1,2,1,0,");
    EXPECT_EQ(modelPart("model/Armature/mainBone"), "Body1");
    EXPECT_EQ(modelPart("model/Armature/mainBone/Bone_001/Bone_002/Bone_003/hairMesh"), "HairSpiky");
    // The first page is shown, the others are on the hidden layer.
    EXPECT_EQ(room->pages.size(), 4u);
    EXPECT_EQ(layerOf("BodyPopupList"), "ui");
    EXPECT_EQ(layerOf("HairPopupList"), "hidden");
    EXPECT_EQ(layerOf("WalkPopupList"), "hidden");
}

TEST_F(CharacterRoomTest, ABadStoredLookKeepsTheDefaultsOfTheFieldsItCannotFill) {
    open("9,1,x,2,");
    EXPECT_EQ(shown("BodyPopupList"), "Body0");
    EXPECT_EQ(shown("HairPopupList"), "HairLong");
    EXPECT_EQ(shown("HairColorPopupList"), "HairBlack");
    EXPECT_EQ(shown("WalkPopupList"), "WalkSneak");
    EXPECT_EQ(room->getSettingsString(), "0,1,0,2,");
}

TEST_F(CharacterRoomTest, TheListButtonsStepTheShownPageOnlyAndThePreviewFollows) {
    open("");
    EXPECT_EQ(logCount("existingCharacterSettings: "), 1);
    EXPECT_EQ(room->getSettingsString(), "0,0,0,0,");
    ui::SimInput input(eng);
    EXPECT_TRUE(input.click("CharacterRoom/CharacterRoomUI/Camera/Anchor/Panel/Page1/BodyPopupList/RightButton"));
    EXPECT_EQ(shown("BodyPopupList"), "Body1");
    EXPECT_EQ(modelPart("model/Armature/mainBone"), "Body1");
    EXPECT_TRUE(input.click("CharacterRoom/CharacterRoomUI/Camera/Anchor/Panel/Page1/BodyPopupList/RightButton"));
    EXPECT_EQ(shown("BodyPopupList"), "Body0");  // round to the first
    // The hair page is hidden: a tap where its button lies reaches the shown page's list instead.
    EXPECT_FALSE(input.click("CharacterRoom/CharacterRoomUI/Camera/Anchor/Panel/Page2/HairPopupList/RightButton"));
    EXPECT_EQ(shown("HairPopupList"), "HairShort");
    EXPECT_EQ(shown("BodyPopupList"), "Body1");
    EXPECT_TRUE(input.click("CharacterRoom/CharacterRoomUI/Camera/Anchor/Panel/NextButton"));
    EXPECT_EQ(room->pageIndex, 1);
    EXPECT_TRUE(input.click("CharacterRoom/CharacterRoomUI/Camera/Anchor/Panel/Page2/HairPopupList/LeftButton"));
    EXPECT_EQ(shown("HairPopupList"), "HairSpiky");
    EXPECT_EQ(modelPart("model/Armature/mainBone/Bone_001/Bone_002/Bone_003/hairMesh"), "HairSpiky");
    EXPECT_EQ(room->getSettingsString(), "1,2,0,0,");
}

TEST_F(CharacterRoomTest, PagingWrapsAndTheLastPageShowsTheWalk) {
    open("0,0,0,1,");
    eng.runFor(0.5, 0.05);
    const bool idles = previewPlays("Idle3") || previewPlays("Idle5") || previewPlays("Idle53");
    EXPECT_TRUE(idles);
    room->previous();  // from the first page to the last
    EXPECT_EQ(room->pageIndex, 3);
    EXPECT_EQ(layerOf("WalkPopupList"), "ui");
    EXPECT_EQ(layerOf("BodyPopupList"), "hidden");
    eng.runFor(0.5, 0.05);
    EXPECT_TRUE(previewPlays("WalkCool"));
    EXPECT_EQ(room->theModel->walkAnim->name, "WalkCool");
    list("WalkPopupList").selectRight();
    eng.runFor(0.5, 0.05);
    EXPECT_TRUE(previewPlays("WalkSneak"));
    room->next();  // after the last: the first
    EXPECT_EQ(room->pageIndex, 0);
    EXPECT_EQ(layerOf("BodyPopupList"), "ui");
}

TEST_F(CharacterRoomTest, FaceAndSkinKeepToTheSameTone) {
    open("");
    ChainedListUI& face = list("FacePopupList");
    ChainedListUI& skin = list("SkinPopupList");
    ASSERT_EQ(shown("SkinPopupList"), "Light");
    face.select(face.indexOfName("Face1-dark"));
    EXPECT_EQ(shown("SkinPopupList"), "Dark");
    EXPECT_EQ(shown("FacePopupList"), "Face1-dark");  // the skin change does not switch the face back
    skin.select(skin.indexOfName("Light"));
    EXPECT_EQ(shown("FacePopupList"), "Face1-light");
    face.select(face.indexOfName("Face2-dark"));
    EXPECT_EQ(shown("SkinPopupList"), "Dark");
    // While the stored look is put in, neither list moves the other.
    room->applyingSettings = true;
    skin.select(skin.indexOfName("Light"));
    EXPECT_EQ(shown("FacePopupList"), "Face2-dark");
    room->applyingSettings = false;
    // The face and skin choices stay out of the settings text.
    EXPECT_EQ(room->getSettingsString(), "0,0,0,0,");
}

TEST_F(CharacterRoomTest, OneConfirmationGivesTheLookToThePlayerAndTravelsBack) {
    player->previousScene = "  ";
    game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
    open("1,2,1,0,");
    engine::Ref<CharacterRoom> kept(room);
    game::ZELUtil::inputable = false;
    room->done();  // no input: nothing
    EXPECT_EQ(confirmation(), nullptr);
    game::ZELUtil::inputable = true;
    room->done();
    eng.step();
    game::ConfirmationUI* box = confirmation();
    ASSERT_NE(box, nullptr);
    room->done();  // while it is open: nothing more
    ASSERT_TRUE(eng.runUntil([&] { return box->isReady; }, 3.0));
    box->gameObject().sendMessage("clickedNo");
    eng.runFor(0.3, 0.05);
    EXPECT_EQ(confirmation(), nullptr);
    EXPECT_FALSE(room->confirmed);

    ui::SimInput input(eng);
    EXPECT_TRUE(input.click("CharacterRoom/CharacterRoomUI/Camera/Anchor/Panel/DoneButton"));
    eng.step();
    ASSERT_NE(box = confirmation(), nullptr);
    EXPECT_TRUE(input.click("CharacterRoom/CharacterRoomUI/Camera/Anchor/Panel/DoneButton"));
    ASSERT_TRUE(eng.runUntil([&] { return box->isReady; }, 3.0));
    box->gameObject().sendMessage("clickedOK");
    eng.step();
    eng.step();
    EXPECT_EQ(player->getCharacterSettings(), "1,2,1,0,");  // unchanged look stored again
    EXPECT_TRUE(game::InfirmaryInitializer::cameFromCharacterRoom);
    ASSERT_TRUE(eng.runUntil([&] { return travelledTo.has_value(); }, 5.0));
    EXPECT_EQ(*travelledTo, "BD_Infirmary");  // a blank scene to go back to: the home base
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Infirmary");
    EXPECT_FALSE(kept);  // the room is gone with its confirmation
    // The second tap queued no second confirmation.
    eng.runFor(0.5, 0.05);
    EXPECT_EQ(confirmation(), nullptr);
}

TEST_F(CharacterRoomTest, TheWayBackIsTheSceneThePlayerCameFrom) {
    player->previousScene = "BD_HomeBase";
    open("");
    list("WalkPopupList").select(2);
    room->confirmSettings();
    EXPECT_EQ(player->getCharacterSettings(), "0,0,0,2,");
    EXPECT_EQ(player->walkAnim->name, "WalkSneak");
    ASSERT_TRUE(eng.runUntil([&] { return travelledTo.has_value(); }, 5.0));
    EXPECT_EQ(*travelledTo, "BD_HomeBase");
}

} // namespace

namespace {

// The makeover a new player is sent on leads to the avatar room.
TEST_F(CharacterRoomTest, ThePlayersMakeoverLeadsToTheRoom) {
    game::Quest* makeover = player->makeover.get();
    ASSERT_NE(makeover, nullptr);
    EXPECT_EQ(makeover->levelToGoTo, "CharacterRoom");
    EXPECT_TRUE(makeover->autoJumpToLocation);
}

} // namespace

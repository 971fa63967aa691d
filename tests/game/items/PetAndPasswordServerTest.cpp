// On loopback with the stand-in server: a pet's training request answered by the training grant the
// queued messages bring, and the settings' password form (trimmed, refused characters and blanks, a
// server refusal, success) leaving no trace of the password.

#include "testsupport/PlayerOnLoopback.h"

#include "actors/PetAttackComponent.h"
#include "core/ZELUtil.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Store.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "items/Pets.h"
#include "player/PlayerAttackComponent.h"
#include "ui/AbstractUI.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "ui/MessageUI.h"
#include "ui/MySettings.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/Controls.h"
#include "ui/Toolkit.h"
#include "ui/EventSystem.h"
#include "ui/Screen.h"
#include "ui/UiDump.h"

namespace {

using game::NetworkCore;
using game::PlayerAttackComponent;

class PetAndPasswordServerTest : public testsupport::PlayerOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        openWorld();
        engine.resources().registerTemplate(
            "misc/Puppy", {{"name", "Puppy"}, {"components", {{{"type", "PetItem"}}}}});
        logInHub(serverConfig(), [](servers::game::GameServer& s) {
            servers::game::records::giveItem(s.store(), "paul", "paul,9,Puppy", "Puppy", 1);
            servers::game::records::giveItem(s.store(), "paul", "", "Training Kit", 1);  // what the training uses up
        });
        // The player saves the applied messages, and so ends the upgrade, only while logged in.
        NetworkCore::isLoggedIn = true;
        NetworkCore::isConnecting = false;
        addPlayer()->nickName = "paul";
        game::ZELUtil::inputable = true;
    }

    // The text of the message box that opens within half a second, or "".
    std::string shownMessage() {
        for (int i = 0; i < 25; ++i) {
            engine.step(0.02);
            for (game::MessageUI* b : engine.findObjectsOfType<game::MessageUI>())
                if (b->messageLabel && !b->messageLabel->text().empty()) return b->messageLabel->text();
        }
        return {};
    }
    // Acknowledges the open boxes the way a player does, back to the screen under them.
    void closeBoxes() {
        engine.runFor(1.1, 0.05);  // OK is ignored for the first second
        for (game::MessageUI* b : engine.findObjectsOfType<game::MessageUI>()) b->clickedOK();
        for (int i = 0; i < 5; ++i) engine.step(0.02);
    }

    engine::LogCapture log;
};

TEST_F(PetAndPasswordServerTest, ATrainingRequestBringsTheGrantThatTrainsThePetAndReleasesTheScreen) {
    game::AbstractUI* screen = openTestScreen();
    ASSERT_NE(screen, nullptr);
    auto* puppy = dynamic_cast<game::PetItem*>(game::instantiateItem("Puppy"));
    ASSERT_NE(puppy, nullptr);
    puppy->sn = "paul,9,Puppy";
    game::VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(puppy->pickUp(*player));
    game::VorlikItem::ignoreCapacity = false;

    EXPECT_TRUE(puppy->upgrade());
    EXPECT_FALSE(screen->isInputable());
    // The server's notice fetches the queued grant; its pick-up trains the pet and goes.
    ASSERT_TRUE(pumpUntil([&] { return puppy->getTraining() > 0; }));
    EXPECT_FLOAT_EQ(puppy->getTraining(), 0.02f);
    EXPECT_EQ(*received(NetworkCore::ACTION_UP_PET_TRAINING)[0].getText("sn"), "paul,9,Puppy");
    engine.step(0.02);
    EXPECT_EQ(player->getItemOfType<game::UpPetTraining>(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
    EXPECT_EQ(servers::game::records::itemCount(server->store(), "paul", "?Training Kit"), 0);

    // The only kit is gone: the server trains no further.
    EXPECT_TRUE(puppy->upgrade());
    EXPECT_FALSE(screen->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
    EXPECT_FLOAT_EQ(puppy->getTraining(), 0.02f);

    // A pet the player does not own is refused: the screen is released at once, nothing trained.
    puppy->sn = "rita,1,Puppy";
    EXPECT_TRUE(puppy->upgrade());
    EXPECT_FALSE(screen->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
    EXPECT_FLOAT_EQ(puppy->getTraining(), 0.02f);
}

TEST_F(PetAndPasswordServerTest, ThePasswordFormSendsTheTrimmedAllowedPasswordOnlyAndLeavesNoTraceOfIt) {
    auto& settings = engine.createObject("Settings").addComponent<game::MySettings>();
    settings.changePassword();
    engine.step(0.02);
    engine.step(0.02);
    auto forms = engine.findObjectsOfType<game::GenericListUI>();
    ASSERT_EQ(forms.size(), 1u);
    engine::Ref<game::GenericListUI> form(forms[0]);
    ASSERT_EQ(form->rows().size(), 2u);
    auto* input = dynamic_cast<game::InputAndPreviewListItem*>(form->rows()[1]);
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->masked);
    EXPECT_EQ(input->input->characterLimit, 35);
    EXPECT_EQ(form->rows()[0]->gameObject().name(), "0");

    struct Case {
        const char* typed;
        const char* message;  // the box shown; "" for none
        const char* sent;     // what the server got; "" for nothing
    };
    const Case cases[] = {
        {"   ", "alphaNumOnly", ""},
        {"sécret99", "alphaNumOnly", ""},
        {" abc ", "choosePassword", "abc"},           // the server wants four characters at least
        {"  Hunter42x  ", "", "Hunter42x"},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(form.alive());
        input->input->setText(c.typed);
        engine.step(0.02);
        form->onActionClicked();
        EXPECT_TRUE(input->getInputText().empty());  // taken and cleared
        if (*c.sent) {
            ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_CHANGE_PASSWORD).size() == sent + 1; }));
            EXPECT_EQ(*received(NetworkCore::ACTION_CHANGE_PASSWORD)[sent].getText("password"), c.sent);
            ++sent;
            ASSERT_TRUE(pumpUntil([&] { return hub->pendingRequestCount() == 0; }));
        }
        if (*c.message) {
            EXPECT_EQ(shownMessage(), c.message);
            closeBoxes();
            EXPECT_TRUE(form.alive());
        }
        EXPECT_EQ(received(NetworkCore::ACTION_CHANGE_PASSWORD).size(), sent);
    }
    ASSERT_TRUE(pumpUntil([&] { return !form.alive(); }));  // accepted: the form closed
    for (const char* secret : {"Hunter42x", "abc ", "sécret99"}) {
        EXPECT_FALSE(log.contains(secret)) << secret;
        EXPECT_EQ(ui::dumpUi(engine).find(secret), std::string::npos) << secret;
    }
}

TEST_F(PetAndPasswordServerTest, APetsDeathIsAnnouncedUnderItsNetworkName) {
    auto& rex = engine.createObject("Rex").addComponent<game::PetAttackComponent>();
    EXPECT_EQ(rex.networkCore.get(), hub);
    rex.setTraining(0.25f);
    rex.dieDetachItems();
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_PLAYER_DIED).empty(); }));
    const gs::Object died = received(NetworkCore::ACTION_PLAYER_DIED)[0];
    EXPECT_EQ(*died.getText("playerName"), "pet|paul|Rex|0.25");
    EXPECT_FALSE(died.contains("by"));  // a pet's death names no killer
}

TEST_F(PetAndPasswordServerTest, TheLeaderRemovesAMemberFromThePartyListAndAMemberLeavesByItsOwnName) {
    auto& settings = engine.createObject("Settings").addComponent<game::MySettings>();
    player->partLeader = "paul";
    player->partyMembers = std::vector<std::string>{"bob"};
    settings.manageParty();
    for (int i = 0; i < 3; ++i) engine.step(0.02);
    game::GenericListUI* party = settings.settingsListUI.get();
    ASSERT_NE(party, nullptr);
    ASSERT_EQ(party->rows().size(), 1u);
    dynamic_cast<game::ButtonListItem*>(party->rows()[0])->onClick();
    engine.step(0.02);
    auto questions = engine.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(questions.size(), 1u);
    engine.runFor(1.1, 0.05);
    questions[0]->clickedOK();
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_REMOVE_PARTY_MEMBER).empty(); }));
    EXPECT_EQ(*received(NetworkCore::ACTION_REMOVE_PARTY_MEMBER)[0].getText("toRemove"), "bob");

    player->partLeader = "rita";
    settings.leaveParty();
    engine.step(0.02);
    questions = engine.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(questions.size(), 1u);
    engine.runFor(1.1, 0.05);
    questions[0]->clickedOK();
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_REMOVE_PARTY_MEMBER).size() == 2; }));
    EXPECT_EQ(*received(NetworkCore::ACTION_REMOVE_PARTY_MEMBER)[1].getText("toRemove"), "paul");
}

} // namespace

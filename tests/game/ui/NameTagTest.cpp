// The name tag over another player's character: its text rules, the staff mark, the highlight and its
// return, and the taps on it, with the engine's own clock.

#include "ScreenFixture.h"

#include "actors/NetworkAttackComponent.h"
#include "player/PlayerAttackComponent.h"
#include "social/PlayerInfoUI.h"
#include "ui/PlayerNameLabel.h"

#include <engine/GameObject.h>

namespace {

using game::PlayerNameLabel;

// Each test starts from a fresh tag over Rook, a level 12 player, built by hand as objects with
// the part names the label works with. The tests then set fields on `player` and `rook` directly
// and read the result from the tag's widgets.
class NameTag : public uitest::ScreenTest {
protected:
    void SetUp() override {
        uitest::ScreenTest::SetUp();
        auto& me = eng.createObject("Player");
        me.setTag("Player");
        player = &me.addComponent<game::PlayerAttackComponent>();
        // This reference is static and outlives the test, which is why TearDown empties it: left
        // in place, it would carry this test's player over into the next one.
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(player);
        eng.resources().registerTemplate("ui/PlayerInfoUI", screenTree("PlayerInfoUI", "PlayerInfoUI"));

        auto& avatar = eng.createObject("Rook");
        auto& tagObject = eng.createObject("NameTag", &avatar.transform());
        tag = &tagObject.addComponent<PlayerNameLabel>();
        auto part = [&](const char* name, engine::Transform& parent) -> engine::GameObject& {
            return eng.createObject(name, &parent);
        };
        part("PlayerNameLabel", tagObject.transform()).addComponent<ui::UILabel>();
        engine::GameObject& button = part("InfoButton", tagObject.transform());
        part("Icon", button.transform()).addComponent<ui::UISprite>();
        part("Label", button.transform()).addComponent<ui::UILabel>();
        part("Background", button.transform()).addComponent<ui::UISprite>();
        part("Background2", button.transform()).addComponent<ui::UISprite>();
        rook = &avatar.addComponent<game::NetworkAttackComponent>();
        rook->setLevel(12);
        // The frames let the new components start before a test touches them. The tag comes out of
        // this highlighted, which the highlight test relies on as its starting point.
        frames();
    }
    void TearDown() override {
        game::ZELUtil::cachedPlayer = {};
        uitest::ScreenTest::TearDown();
    }
    float alpha() const { return tag->nameLabel->alpha(); }

    game::PlayerAttackComponent* player = nullptr;
    game::NetworkAttackComponent* rook = nullptr;
    PlayerNameLabel* tag = nullptr;
};

TEST_F(NameTag, TextShowsLevelPrizeSideNameAndClanAndTheStaffMark) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string text;
    };
    // The cases build on each other: an arrange step changes only what it names, and the rest
    // stays as the case before left it. "neither", for example, relies on the friends list emptied
    // one case earlier, so a case cannot be moved or removed alone. The first case shows that
    // friend green wins over enemy red and that tier 1 turns [12] into [12+]. The last one clears
    // the prize flag of `player` but not of `rook`, and the prize line goes, so it takes both.
    const std::vector<Case> cases = {
        {"a friend, enemy too, tier 1, in a clan",
         [&] { player->friendsList = {"Rook"}, rook->isEnemyWithPlayer = true, rook->setTier(1), rook->clan = "Owls"; },
         "[08A0FF][12+][-][75EB00]Rook[-] [[FF3366]Owls[-]]"},
        {"an enemy, tier 0, no clan", [&] { player->friendsList.clear(), rook->setTier(0), rook->clan.clear(); },
         "[08A0FF][12][-][FF0000]Rook[-]"},
        {"neither", [&] { rook->isEnemyWithPlayer = false; }, "[08A0FF][12][-][FFFFFF]Rook[-]"},
        {"a clan war hides the friend", [&] { player->friendsList = {"Rook"}, player->isInClanWar = true; },
         "[08A0FF][12][-][FFFFFF]Rook[-]"},
        {"both prize fighters", [&] { player->isInClanWar = false, player->isPrizeFighter = rook->isPrizeFighter = true; },
         "[08A0FF][12][-][[FF6633]Prize: 10 Name Tags[-]]\n[75EB00]Rook[-]"},
        {"both in a prize fight", [&] { player->isInPrizeFightMode = rook->isInPrizeFightMode = true; },
         "[[FF6633]ATTACK!!![-]]\n"},
        {"a clan written as markup shows literally",
         [&] { player->isInPrizeFightMode = rook->isInPrizeFightMode = false, player->isPrizeFighter = false,
               rook->clan = "[FF0000]Red"; },
         "[08A0FF][12][-][75EB00]Rook[-] [[FF3366]" + game::ZELUtil::neutralizeMarkup("[FF0000]Red") + "[-]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        tag->refreshLabel();
        EXPECT_EQ(tag->text, c.text);
        // The stored text and the widget are compared separately, so a refresh that updated only
        // one of them would fail here.
        EXPECT_EQ(tag->nameLabel->text(), c.text);
    }
    // Level -5 switches on the icon and the second background in place of the first. Running -1
    // afterwards on the same tag shows that a refresh also swaps them back.
    for (int level : {-5, -1}) {
        rook->adminLevel = level;
        tag->refreshLabel();
        EXPECT_EQ(tag->icon->gameObject().activeSelf(), level == -5);
        EXPECT_EQ(tag->background2->gameObject().activeSelf(), level == -5);
        EXPECT_EQ(tag->background->gameObject().activeSelf(), level != -5);
    }
}

TEST_F(NameTag, AHighlightFadesThreeSecondsAfterItAndAnEarlierReturnIsNotCancelled) {
    EXPECT_TRUE(tag->highlighted);
    EXPECT_FLOAT_EQ(alpha(), 0.85f);
    eng.runFor(2.0, 0.05);
    // Counted from here, a return would come at about 5 s. The checks below run at about 3.1 s
    // (2.0 + 1.1) and already find the tag faint, so the return started by the first highlight
    // still took effect.
    tag->setHighlighted(true);
    eng.runFor(1.1, 0.05);  // the first highlight's return, 3 s after it
    EXPECT_FALSE(tag->highlighted);
    EXPECT_FLOAT_EQ(alpha(), 0.11f);
    // The button's label keeps more of its strength than the name and the background: 0.41 against
    // 0.11.
    EXPECT_FLOAT_EQ(tag->buttonLabel->alpha(), 0.41f);
    EXPECT_FLOAT_EQ(tag->background->alpha(), 0.11f);

    // Both in a prize fight: the tag cannot turn faint.
    player->isInPrizeFightMode = rook->isInPrizeFightMode = true;
    tag->setHighlighted(false);
    EXPECT_TRUE(tag->highlighted);
    EXPECT_FLOAT_EQ(alpha(), 0.85f);
}

TEST_F(NameTag, AFaintTagsFirstTapHighlightsAndTheSecondOpensThePlayersInformation) {
    tag->setHighlighted(false);
    tag->onInfoClicked();
    EXPECT_TRUE(tag->highlighted);
    // No screen may exist yet: the first tap on a faint tag is used up by the highlight.
    EXPECT_EQ(eng.find("PlayerInfoUI"), nullptr);
    // The ping is set only now, between the taps, and the opened screen must still show it, so a
    // value taken when the tag was built would not do.
    rook->ping = 0.25f;
    tag->onInfoClicked();
    frames();
    engine::GameObject* info = eng.find("PlayerInfoUI");
    ASSERT_NE(info, nullptr);
    auto* screen = info->getComponent<game::PlayerInfoUI>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->playerName, "Rook");
    EXPECT_FLOAT_EQ(screen->ping, 0.25f);
}

} // namespace

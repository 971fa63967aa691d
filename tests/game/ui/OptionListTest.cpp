// The option menu over another screen: the screen below stays visible without input, options run their
// actions, and the close event follows every close, a refused one included.

#include "ScreenFixture.h"

#include "ui/GenericOptionListUI.h"

#include <engine/GameObject.h>

using game::GenericOptionListButton;
using game::GenericOptionListUI;

namespace {

class OptionList : public uitest::ScreenTest {
protected:
    // The inventory's way: over `below`, which stays visible with its previews.
    GenericOptionListUI& openMenu(std::vector<std::string> options) {
        auto* menu = game::ZELUtil::instantiate<GenericOptionListUI>();
        EXPECT_NE(menu, nullptr);
        menu->setTitle("greet");
        menu->hidePreviousUI = false;
        menu->isDisablePrevious3DObjects = false;
        menu->onCloseClickedEvent = [this] { ++closeEvents; };
        menu->getItems = [this, options](engine::Transform& body) {
            for (std::size_t i = 0; i < options.size(); ++i) {
                auto* b = game::ZELUtil::instantiate<GenericOptionListButton>(GenericOptionListButton::TEMPLATE);
                b->attachTo(body);
                b->setLabel(options[i], [this, i] { chosen.push_back(int(i)); });
            }
        };
        frames(2);
        return *menu;
    }
    int closeEvents = 0;
    std::vector<int> chosen;
};

TEST_F(OptionList, MenuOverAScreenThatStaysVisibleRunsOptionsAndClosesBack) {
    game::AbstractUI* below = openScreen("Inventory");
    frames(2);
    GenericOptionListUI& menu = openMenu({"keyA", "keyB", "bye"});
    EXPECT_EQ(menu.headerText->getText(), "Hello");
    engine::Transform& body = menu.buttonBody->transform();
    ASSERT_EQ(body.childCount(), 3);
    EXPECT_EQ(body.child(1)->gameObject().getComponentInChildren<game::ZELText>()->getText(), "Text B");
    EXPECT_EQ(body.child(1)->localScale(), glm::vec3(1));

    EXPECT_TRUE(below->gameObject().activeSelf());
    EXPECT_FALSE(below->isInputable());
    EXPECT_EQ(current(), &menu);
    EXPECT_TRUE(input.click(body.child(2)->gameObject()));
    EXPECT_EQ(chosen, std::vector<int>{2});

    EXPECT_TRUE(input.click(menu.closeButton->gameObject()));
    frames(2);
    EXPECT_EQ(closeEvents, 1);
    EXPECT_EQ(current(), below);
    EXPECT_TRUE(below->isInputable());
}

TEST_F(OptionList, RefusedCloseStillRunsTheEventAndTheOverrideReplacesBoth) {
    game::NetworkCore::isNetworkMode = true;   // connected, so a screen without input refuses to close
    GenericOptionListUI& menu = openMenu({"keyA"});
    menu.setInputable(false);
    menu.onCloseClicked();
    frames();
    EXPECT_FALSE(menu.closed);
    EXPECT_EQ(closeEvents, 1);

    int overrides = 0;
    menu.onOverrideCloseClickedEvent = [&] { ++overrides; };
    menu.setInputable(true);
    menu.onCloseClicked();
    EXPECT_EQ(overrides, 1);
    EXPECT_EQ(closeEvents, 1);
    EXPECT_FALSE(menu.closed);

    // Closed from elsewhere (as the way back to the interaction menu does), the event runs too.
    engine::Ref<GenericOptionListUI> ref(&menu);
    menu.closeAndReOpenPreviousUI();
    frames();
    EXPECT_EQ(closeEvents, 2);
    EXPECT_FALSE(ref);
}

TEST_F(OptionList, DisabledCloseButtonIsHidden) {
    auto* menu = game::ZELUtil::instantiate<GenericOptionListUI>();
    menu->disableCloseButton = true;
    int asked = 0;
    menu->getItems = [&](engine::Transform&) { ++asked; };
    frames();
    EXPECT_FALSE(menu->closeButton->gameObject().activeSelf());
    EXPECT_EQ(asked, 1);
}

} // namespace

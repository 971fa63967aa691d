#pragma once
// Two players on the stand-in server with items to exchange: cakes and apples, the screens' popups found and
// answered the way a player would.

#include "TwoPlayersFixture.h"

#include "items/VorlikItem.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"

#include "gameserver_server/GameServer.h"

#include <engine/Engine.h>
#include <ui/Controls.h>

#include <string>
#include <vector>

namespace exchangetest {

class Exchange : public socialtest::TwoPlayers {
protected:
    void SetUp() override {
        TwoPlayers::SetUp();
        // Cakes weigh nothing, so that stacks of them fit any bag; an apple weighs the default 1.
        addTemplate("misc/Cake", "GroupedItem", 0.0f);
        addTemplate("misc/Apple", "GroupedItem");
        addTemplate("weapons/OldBat", "Weapon");
        player->isInPeaceArea = true;
        player->nickName = "alice";
    }
    void addTemplate(const std::string& path, const std::string& type, float weight = 1.0f) {
        engine.resources().registerTemplate(
            path, {{"name", path.substr(path.find('/') + 1)},
                   {"components", {{{"type", type}, {"fields", {{"manualSize", {1, 1, 1}}, {"carryingWeight", weight}}}},
                                   {{"type", "MeshRenderer"}}}}});
    }
    // An item alice's client holds, as the server's records have it.
    game::VorlikItem& carry(const std::string& name, const std::string& sn, int count = 1) {
        servers::game::records::giveItem(server->store(), "alice", sn, name, count);
        engine::GameObject* object = game::ZELUtil::instantiate(name);
        game::VorlikItem* made = object ? object->getComponent<game::VorlikItem>() : nullptr;
        EXPECT_NE(made, nullptr);
        made->sn = sn;
        if (auto* stack = dynamic_cast<game::GroupedItem*>(made)) stack->setCount(count);
        made->owner = engine::Ref<game::AttackComponent>(player);
        player->itemList.emplace_back(made);
        return *made;
    }
    // A raw request from bob's hub; nothing waits for its answer.
    void bobSends(gs::Object o) {
        ASSERT_TRUE(bob->send(o));
        flushToServer(*bob);
    }
    static gs::Object req(std::int16_t code) { return gs::Object().putShort("a", code); }

    template <class T>
    T* live() {
        for (T* s : engine.findObjectsOfType<T>())
            if (!s->gameObject().isDestroying() && !s->destroyed) return s;
        return nullptr;
    }
    // The texts of the open message box, empty when none.
    std::vector<std::string> shown() {
        game::MessageUI* box = live<game::MessageUI>();
        return box && !box->closed ? box->messages : std::vector<std::string>{};
    }
    void answerYes() {
        game::ConfirmationUI* q = live<game::ConfirmationUI>();
        ASSERT_NE(q, nullptr);
        pumpFor(std::chrono::milliseconds(1100));  // the yes button waits its first second
        q->clickedOK();
        pumpFor(std::chrono::milliseconds(100));
    }
    // The OK of a message box, whose closing runs what waits on it.
    void pressOk() {
        game::MessageUI* box = live<game::MessageUI>();
        ASSERT_NE(box, nullptr);
        pumpFor(std::chrono::milliseconds(1100));
        box->clickedOK();
        pumpFor(std::chrono::milliseconds(100));
    }
    void dismiss() {
        if (game::MessageUI* box = live<game::MessageUI>()) box->close();
        pumpFor(std::chrono::milliseconds(100));
    }
    static std::vector<std::string> labels(game::GenericListUI& list) {
        std::vector<std::string> out;
        for (game::GenericListItem* row : list.rows())
            if (auto* b = dynamic_cast<game::ButtonListItem*>(row); b && b->mainLabel) out.push_back(b->mainLabel->getText());
        return out;
    }
    static void setInput(game::AbstractUI& screen, const std::string& text) {
        for (ui::InputField* f : screen.gameObject().getComponentsInChildren<ui::InputField>(true)) f->setText(text);
    }
};

} // namespace exchangetest

// The prize wheel against the stand-in server: the server draws the prize (87), the wheel spins and is
// nudged until a slot carrying that prize rests at the pointer, then the prize is claimed (88). The test
// drives the wheel's body and the pointer's touches.

#include "FeatureFixture.h"

#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"
#include "ui/ZELText.h"
#include "world/interaction/FunWheelInteraction.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"

#include <engine/world/Physics.h>
#include <l10n/Localization.h>

#include <algorithm>

namespace features_test {
namespace {

using game::FunWheelInteraction;
using game::FunWheelSlot;

// The names the stand-in server draws.
const std::vector<std::string>& SERVER_PRIZES = servers::game::records::wheelPrizes();

class FunWheelTest : public FeatureFixture {
protected:
    void SetUp() override {
        FeatureFixture::SetUp();
        freshUtilityService();
        game::registerInteractionTypes();
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        engine.step(0.02);
        auto& texts = l10n::Localization::shared();
        saved = {};
        for (const char* key : {"youWonWheel", "youWonWheelNothing", "cannotPlayWheel"})
            if (auto t = texts.lookup(key)) saved[key] = *t;
        texts.addEntries(texts.language(), {{"youWonWheel", "won <__9888272__>"},
                                            {"youWonWheelNothing", "won nothing"},
                                            {"cannotPlayWheel", "still turning"}});
        // Away from the slots: only the test's touches count.
        engine::GameObject& p = engine.createObject("Pointer");
        p.transform().setPosition({100, 0, 0});
        pointer = &p.addComponent<engine::BoxCollider>();
    }
    void TearDown() override {
        l10n::Localization::shared().addEntries(l10n::Localization::shared().language(), saved);
        FeatureFixture::TearDown();
        game::ZELUtil::resetRun();
    }

    // The local player on the hub's object, carrying `vips` tokens (none: no token stack), as many as the
    // server's wallet holds: a spin takes its tokens there.
    game::PlayerAttackComponent& bindPlayer(NetworkCore& h, std::optional<int> vips) {
        auto& p = h.gameObject().addComponent<game::PlayerAttackComponent>();
        p.nickName = h.playerName;
        h.player = engine::Ref<game::PlayerAttackComponent>(&p);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&p);
        if (vips) {
            auto& token = makeItem<game::VipToken>("VIP Token");
            token.setCount(*vips);
            p.itemList.emplace_back(&token);
            servers::game::records::setMoney(server->store(), h.playerName, "VIPs", *vips);
        }
        return p;
    }

    // A wheel with one slot per (prize name, label).
    FunWheelInteraction& wheel(const std::vector<std::pair<std::string, std::string>>& slots) {
        engine::GameObject& base = engine.createObject("FunWheel_1");
        auto& object = base.addComponent<game::InteractiveObject>();
        object.menuOptions = {"Spin"};
        object.menuOptionsInteractions = {"FunWheelInteraction"};
        auto& w = base.addComponent<FunWheelInteraction>();
        engine::GameObject& turning = engine.createObject("wheel", &base.transform());
        turning.addComponent<engine::Rigidbody>().setUseGravity(false);
        int n = 0;
        for (const auto& [prize, label] : slots) {
            engine::GameObject& slot = engine.createObject("Slot" + std::to_string(++n), &turning.transform());
            slot.addComponent<engine::BoxCollider>().isTrigger = true;
            slot.addComponent<FunWheelSlot>().prizeName = prize;
            engine.createObject("Label", &slot.transform()).addComponent<game::ZELText>().setText(label);
        }
        engine.step(0.02);
        return w;
    }
    static std::vector<FunWheelSlot*> slotsOf(FunWheelInteraction& w) {
        return w.transform().find("wheel")->gameObject().getComponentsInChildren<FunWheelSlot>(true);
    }
    static FunWheelSlot* slotWith(FunWheelInteraction& w, std::string_view prize, bool carrying) {
        for (FunWheelSlot* s : slotsOf(w))
            if ((s->prizeName == prize) == carrying) return s;
        return nullptr;
    }
    // The wheel rests with `slot` at the pointer (none: nothing touched) until the watch has looked once
    // more (it nudged or claimed; at most a little over its period).
    void restAt(FunWheelInteraction& w, FunWheelSlot* slot) {
        if (slot) slot->onTriggerEnter(*pointer);
        const int nudges = w.nudgeCount();
        for (double t = 0; t < 1.5 && w.isSpinning && w.nudgeCount() == nudges; t += 0.05) {
            w.wheelBody()->setAngularVelocity(glm::vec3(0.0f));
            engine.step(0.05);
        }
    }
    // Asks for a spin and waits for the server's answer to start it.
    void spin(FunWheelInteraction& w) {
        const std::size_t before = received(NetworkCore::ACTION_START_FUN_WHEEL).size();
        w.askToSpin();
        waitReceived(NetworkCore::ACTION_START_FUN_WHEEL, before + 1);
        ASSERT_TRUE(pumpUntil([&] { return w.isSpinning; }));
    }
    int messages(std::string_view text) const {
        int n = 0;
        if (game::ZELUtil* util = game::ZELUtil::instance.get())
            for (const std::string& line : util->hudTextHistory) n += line.find(text) != std::string::npos;
        return n;
    }
    std::size_t claims() {
        flush();
        return received(NetworkCore::ACTION_CLAIM_FUN_WHEEL).size();
    }

    engine::BoxCollider* pointer = nullptr;
    l10n::Localization::Table saved;
};

std::vector<std::pair<std::string, std::string>> fullWheel() {
    std::vector<std::pair<std::string, std::string>> slots;
    for (const std::string& p : SERVER_PRIZES) slots.emplace_back(p, "label of " + p);
    slots.emplace_back("NONE", "Nothing");
    return slots;
}

TEST_F(FunWheelTest, SettlesOnTheServersPrizeAfterNudgesThenClaimsOnce) {
    NetworkCore& h = connect();
    bindPlayer(h, 20);  // two spins
    FunWheelInteraction& w = wheel(fullWheel());
    spin(w);
    ASSERT_NE(std::find(SERVER_PRIZES.begin(), SERVER_PRIZES.end(), w.prize), SERVER_PRIZES.end());
    // The spin turned the wheel forwards about its x axis.
    engine.step(0.05);
    EXPECT_GT(w.wheelBody()->angularVelocity().x, 0.0f);
    FunWheelSlot* wrong = slotWith(w, w.prize, false);
    FunWheelSlot* right = slotWith(w, w.prize, true);

    // Still fast: no decision yet.
    wrong->onTriggerEnter(*pointer);
    w.wheelBody()->setAngularVelocity({50, 0, 0});
    advance(1.0, 0.05);
    EXPECT_EQ(w.nudgeCount(), 0);
    // Resting on a wrong slot twice: two nudges, no claim.
    restAt(w, wrong);
    restAt(w, wrong);
    EXPECT_EQ(w.nudgeCount(), 2);
    EXPECT_TRUE(w.isSpinning);
    EXPECT_EQ(claims(), 0u);

    // A second offer while it turns only says so.
    w.beInteractedBy("Spin", h.gameObject().addComponent<game::PlayerInteractor>());
    EXPECT_EQ(messages("still turning"), 1);
    engine.step(0.02);
    EXPECT_EQ(engine.find("ConfirmationUI"), nullptr);

    restAt(w, right);
    EXPECT_FALSE(w.isSpinning);
    EXPECT_EQ(w.wheelBody()->angularVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(messages("won <label of " + w.prize + ">"), 1);
    EXPECT_EQ(claims(), 1u);
    // Claimed, the server draws again for the next spin.
    spin(w);
}

TEST_F(FunWheelTest, PrizeIsClaimedWhenTheWheelCannotSettleOnIt) {
    struct Case {
        std::string name;
        bool prizeOnWheel;
        int wrongRests;      // rests on a non-matching slot before the last look
        bool touched;        // a slot reached the pointer at all
        std::string shown;   // "label" or "prize": what the message names
    };
    const std::vector<Case> cases = {
        {"no slot carries the prize", false, 0, true, "prize"},
        {"no slot ever reached the pointer", true, 0, false, "label"},
        {"the nudges ran out", true, FunWheelInteraction::MAX_NUDGES, true, "label"},
    };
    NetworkCore& h = connect();
    bindPlayer(h, 50);
    std::size_t claimed = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> slots = c.prizeOnWheel
            ? fullWheel()
            : std::vector<std::pair<std::string, std::string>>{{"NONE", "Nothing"}, {"Car", "a car"}};
        FunWheelInteraction& w = wheel(slots);
        w.gameObject().setName("FunWheel_" + std::to_string(++n));
        spin(w);
        FunWheelSlot* wrong = slotWith(w, w.prize, false);
        for (int i = 0; i < c.wrongRests; ++i) restAt(w, wrong);
        EXPECT_TRUE(w.isSpinning);
        const std::string shown = c.shown == "label" ? "label of " + w.prize : w.prize;
        const int shownBefore = messages("won <" + shown + ">");
        restAt(w, c.touched ? wrong : nullptr);
        EXPECT_FALSE(w.isSpinning);
        EXPECT_EQ(claims(), ++claimed);
        EXPECT_EQ(messages("won <" + shown + ">"), shownBefore + 1);
        engine.destroyImmediate(&w.gameObject());
    }
}

TEST_F(FunWheelTest, NothingSlotSaysNothingWasWon) {
    NetworkCore& h = connect();
    bindPlayer(h, 10);
    FunWheelInteraction& w = wheel(fullWheel());
    gs::Object answer;
    answer.putText("prize", "NONE");
    w.onSpinAnswer(false, &answer);
    ASSERT_TRUE(w.isSpinning);
    restAt(w, slotWith(w, "NONE", true));
    EXPECT_FALSE(w.isSpinning);
    EXPECT_EQ(messages("won nothing"), 1);
    EXPECT_EQ(messages("won <"), 0);
}

TEST_F(FunWheelTest, LeavingMidSpinClaimsThePrize) {
    NetworkCore& h = connect();
    bindPlayer(h, 10);
    FunWheelInteraction& w = wheel(fullWheel());
    spin(w);
    engine.destroyImmediate(&w.gameObject());
    EXPECT_EQ(claims(), 1u);
}

TEST_F(FunWheelTest, TenVipTokensAreNeededToAsk) {
    struct Case {
        std::optional<int> vips;
        bool asks;
    };
    NetworkCore& h = connect();
    game::PlayerAttackComponent& p = bindPlayer(h, std::nullopt);
    FunWheelInteraction& w = wheel(fullWheel());
    std::size_t asked = 0;
    for (const Case& c : std::vector<Case>{{std::nullopt, false}, {9, false}, {10, true}}) {
        SCOPED_TRACE(c.vips.value_or(-1));
        p.itemList.clear();
        if (c.vips) {
            auto& token = makeItem<game::VipToken>("VIP Token");
            token.setCount(*c.vips);
            p.itemList.emplace_back(&token);
        }
        w.askToSpin();
        engine.step(0.02);
        flush();
        asked += c.asks;
        EXPECT_EQ(received(NetworkCore::ACTION_START_FUN_WHEEL).size(), asked);
        // The shop offer comes up instead.
        engine::GameObject* offer = engine.find("ConfirmationUI");
        EXPECT_EQ(offer != nullptr && !offer->isDestroying(), !c.asks);
        if (offer) engine.destroyImmediate(offer);
        engine.step(0.02);
    }
}

TEST_F(FunWheelTest, AnswerWithoutPrizeLeavesTheWheelPlayable) {
    NetworkCore& h = connect();
    bindPlayer(h, 10);
    // A prize the server still holds unclaimed: it answers the next spin without one.
    std::optional<std::string> drawn;
    h.startFunWheel([&](bool, const gs::Object* a) {
        if (const std::string* p = a ? a->getText("prize") : nullptr) drawn = *p;
    });
    ASSERT_TRUE(pumpUntil([&] { return drawn.has_value(); }));
    FunWheelInteraction& w = wheel(fullWheel());
    w.askToSpin();
    waitReceived(NetworkCore::ACTION_START_FUN_WHEEL, 2);
    pumpFor(50ms);
    advance(0.5, 0.05);
    EXPECT_FALSE(w.isSpinning);
    EXPECT_TRUE(w.prize.empty());
    EXPECT_EQ(w.wheelBody()->angularVelocity(), glm::vec3(0.0f));
    // Still playable: the offer opens the rules confirmation.
    w.beInteractedBy("Spin", h.gameObject().addComponent<game::PlayerInteractor>());
    engine.step(0.02);
    EXPECT_NE(engine.find("ConfirmationUI"), nullptr);
}

TEST_F(FunWheelTest, RulesConfirmationAsksOnlyWithInputAndNotWhileConnecting) {
    struct Case {
        std::string name;
        bool inputable, connecting, asks;
    };
    NetworkCore& h = connect();
    bindPlayer(h, 10);
    auto& me = h.gameObject().addComponent<game::PlayerInteractor>();
    FunWheelInteraction& w = wheel(fullWheel());
    std::size_t asked = 0;
    for (const Case& c : std::vector<Case>{{"input off", false, false, false},
                                           {"connecting", true, true, false},
                                           {"ready", true, false, true}}) {
        SCOPED_TRACE(c.name);
        game::ZELUtil::inputable = true;
        w.beInteractedBy("Spin", me);
        engine.runFor(1.2, 0.05);
        engine::GameObject* box = engine.find("ConfirmationUI");
        ASSERT_NE(box, nullptr);
        auto* confirmation = box->getComponent<game::ConfirmationUI>();
        EXPECT_EQ(confirmation->messages, std::vector<std::string>{"funWheelRule"});
        const engine::Ref<engine::GameObject> shownBox(box);  // the box closes itself once it is answered
        box->sendMessage("clickedOK");
        // The yes runs on the next frame.
        game::ZELUtil::inputable = c.inputable;
        NetworkCore::isConnecting = c.connecting;
        engine.step(0.02);
        engine.step(0.02);
        game::ZELUtil::inputable = true;
        NetworkCore::isConnecting = false;
        flush();
        asked += c.asks;
        EXPECT_EQ(received(NetworkCore::ACTION_START_FUN_WHEEL).size(), asked);
        if (engine::GameObject* left = shownBox.get(); left && !left->isDestroying()) engine.destroyImmediate(left);
        engine.step(0.02);
    }
}

} // namespace
} // namespace features_test

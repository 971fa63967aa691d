/*
 * Gives each item test a running engine with one scene, a reset utility service and a small set of
 * item templates. The ItemTest constructor registers the types and then the templates; after that
 * make() turns a template name into a live, typed item, and fighter() or player() builds someone
 * to carry or wear it. What the player was told is read back through shownMessage() and
 * gameLines(). Shared settings that outlive a test, such as the capacity switch and the
 * localization table, are put back by the destructor.
 */
#pragma once
// An engine with a scene, the utility service fresh and a few item templates; fighters with a body part.

#include "combat/AttackComponent.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Physics.h"
#include "l10n/Localization.h"
#include "ui/EventSystem.h"
#include "ui/Screen.h"
#include "ui/Toolkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace itemtest {

using game::VorlikItem;

// A head piece: hangs on "Bone_003".
class TestHat : public game::Armor {
public:
    MARROWBY_ITEM_KIND(TestHat)
    bool full = false;
    // Counts the calls to doUpgrade() whose argument really is an ItemUpgrader; for another kind
    // of item the cast gives null and adds 0.
    int upgrades = 0;
    // Must match one of the bones that fighter() creates, or the piece has nothing to hang on.
    std::string getBoneName() const override { return "Bone_003"; }
    bool isFullyUpgraded() const override { return full; }
    void doUpgrade(VorlikItem& upgrader) override { upgrades += dynamic_cast<game::ItemUpgrader*>(&upgrader) ? 1 : 0; }
    static void describe(engine::Schema<TestHat>& s) { s.inherit<game::Armor>(); }
};

// A piece that cannot be repaired, or one that never breaks.
class TestGlove : public game::Armor {
public:
    MARROWBY_ITEM_KIND(TestGlove)
    bool fixable = false;
    bool unbreakable = false;
    std::string getBoneName() const override { return "Bone_L_002"; }
    bool isFixable() const override { return fixable; }
    // Can switch repair off but not on: with fixable false, setFixable(true) leaves it false. A
    // test that wants a repairable glove sets the field itself or gives it in the template.
    void setFixable(bool on) override { fixable = fixable && on; }
    bool isUnbreakable() const override { return unbreakable; }
    static void describe(engine::Schema<TestGlove>& s) {
        // Naming the two fields here lets a template set them; the hat's own fields are not
        // listed, so they have to be set on the object.
        s.inherit<game::Armor>().field("fixable", &TestGlove::fixable).field("unbreakable", &TestGlove::unbreakable);
    }
};

class ItemTest : public ::testing::Test {
protected:
    ItemTest() {
        // Clears what an earlier test left in the service before types, scene and templates are
        // set up again.
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::registerItemTypes();
        game::registerItemType<TestHat>("TestHat");
        game::registerItemType<TestGlove>("TestGlove");
        game::NetworkCore::isNetworkMode = false;
        game::RemoteContent::config = nlohmann::json::object();
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        // With no entries loaded, messages show their keys, which is why tests can look for texts
        // such as "needBackPack".
        l10n::Localization::shared().clear();
        eng.scenes().registerScene("World", [](engine::Scene&) {});
        eng.scenes().loadScene("World");
        game::ZELUtil::inputable = true;
        util = game::ZELUtil::getInstance();
        // Weight is per piece, so this stack of 3 weighs 3 * 0.5 = 1.5.
        item("misc/Arrow", "GroupedItem", {{"price", 2}, {"carryingWeight", 0.5}, {"count", 3}});
        item("misc/Brick", "UnGroupedItem", {{"carryingWeight", 1}});
        item("misc/Feather", "UnGroupedItem", {{"carryingWeight", 0}});
        item("misc/Repair Kit", "ItemFixer", {{"fixValue", 30}, {"carryingWeight", 0}});
        item("misc/Upgrade Kit", "ItemUpgrader", {{"_upgradeValue", "2"}, {"carryingWeight", 0}});
        item("armor/Hat", "TestHat", {{"price", 2500}, {"maxLife", 100}});
        item("armor/Glove", "TestGlove", {{"price", 400}, {"maxLife", 50}});
        item("armor/Pack", "BackPack", {{"capacity", 3}});
        item("weapons/Bat", "Weapon", {{"damage", 10}, {"maxDamage", 10}, {"clash", 2}, {"maxClash", 2}, {"life", 100}});
    }
    ~ItemTest() override {
        // These two are static and would carry over into the next test, for instance after one
        // that ends with the capacity switched off.
        VorlikItem::ignoreCapacity = false;
        VorlikItem::suppressPickupSoundUntil = -1.0f;
        l10n::Localization::shared().clear();
        game::RemoteContent::config.reset();
        game::ZELUtil::resetRun();
    }

    void item(const std::string& path, const std::string& type, nlohmann::json fields) {
        // Keeps what follows the first slash: "misc/Repair Kit" becomes "Repair Kit". Without a
        // slash, npos + 1 wraps to 0 and the whole path is the name.
        const std::string name = path.substr(path.find('/') + 1);
        // Items get a body and a collider along with their own component, because bagging and
        // dropping switch both. There is no mesh; a test that needs one adds it.
        eng.resources().registerTemplate(path, {{"name", name},
                                               {"components", {{{"type", type}, {"fields", fields}},
                                                               {{"type", "Rigidbody"}},
                                                               {{"type", "SphereCollider"}}}}});
    }

    template <class T = VorlikItem>
    T& make(const std::string& name) {
        // Looks the item up by its name, without the folder part of the template path.
        VorlikItem* made = game::instantiateItem(name);
        EXPECT_NE(made, nullptr) << name;
        T* typed = dynamic_cast<T*>(made);
        EXPECT_NE(typed, nullptr) << name;
        return *typed;
    }

    // A fighter with the body parts the test pieces hang on.
    template <class F = game::AttackComponent>
    F& fighter(const std::string& name, const std::string& tag = "Untagged", const std::string& limbTag = "playerLimb") {
        engine::GameObject& o = eng.createObject(name);
        o.setTag(tag);
        F& f = o.addComponent<F>();
        // The fighter and its parts get the same limb tag, so that the parts are recognised as
        // belonging to it.
        f.myLimbTag = limbTag;
        engine::GameObject& model = eng.createObject("model", &o.transform());
        for (const char* bone : {"Bone_003", "Bone_L_002"}) {
            // The bones sit two levels below the fighter, under "model", so finding one takes a
            // search deeper than the direct children.
            engine::GameObject& part = eng.createObject(bone, &model.transform());
            part.setTag(limbTag);
            part.transform().setLocalPosition({0, 1.5f, 0});
        }
        return f;
    }

    game::PlayerAttackComponent& player() {
        eng.createObject("CharacterRoot");
        return fighter<game::PlayerAttackComponent>("Player", "Player");
    }

    // The text of the message box (or confirmation) now open, or "" when none is.
    std::string shownMessage(const char* box = "MessageUI") {
        // Gives a box that was just requested one step to appear, so each call also moves the
        // clock on by 1/60 s.
        eng.step(1.0 / 60);
        engine::GameObject* o = eng.find(box);
        auto* b = o ? o->getComponent<game::MessageUI>() : nullptr;
        return b && b->messageLabel ? b->messageLabel->text() : std::string();
    }
    void closeBoxes() {
        for (const char* box : {"MessageUI", "ConfirmationUI"})
            if (engine::GameObject* o = eng.find(box)) eng.destroyImmediate(o);
        // The boxes are destroyed directly and not closed by a click, so the active UI is cleared
        // by hand.
        util->setCurrentActiveUI(nullptr);
    }

    std::vector<std::string> gameLines() const {
        std::vector<std::string> out;
        // The history holds other lines too; only those marked as game messages are returned,
        // oldest first if the history is in that order.
        for (const std::string& l : util->hudTextHistory)
            if (l.find("[GAME]") != std::string::npos) out.push_back(l);
        return out;
    }
    bool gameLineHas(const std::string& text) const {
        for (const std::string& l : gameLines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    // Declared first and therefore destroyed last, after the log capture. The destructor body runs
    // earlier still, with the engine intact.
    engine::Engine eng;
    engine::LogCapture log;
    game::ZELUtil* util = nullptr;
};

} // namespace itemtest

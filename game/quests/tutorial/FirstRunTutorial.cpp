// The first-run tutorial's runs: the bag and the HUD buttons, the bars and the bag's items, and the map.

#include "quests/ZELTutorialManager.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "quests/tutorial/TutorialSteps.h"
#include "services/PlatformServices.h"
#include "ui/AbstractUI.h"
#include "ui/Map.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

#include <set>
#include <utility>

namespace game {

namespace tutorial_steps {

// For the two bars the result is the image inside "Fill Area", so a step points at the filled part
// and not at the whole bar. Null means that some part of the path is not there yet, and callers
// use that to retry, skip or end.
ui::RectTransform* findWidget(std::string_view name) {
    engine::Engine* eng = engine::Engine::currentOrNull();
    engine::GameObject* o = eng ? eng->find(name) : nullptr;
    if (!o) return nullptr;
    if (name == "HealthBar" || name == "EnergyBar") {
        engine::Transform* fill = o->transform().find("Fill Area");
        ui::Image* image = fill ? fill->gameObject().getComponentInChildren<ui::Image>() : nullptr;
        return image ? image->getComponent<ui::RectTransform>() : nullptr;
    }
    return o->getComponent<ui::RectTransform>();
}

namespace {

// Matches by the start of the object's name, so "NOOB Sword" also finds an object named "NOOB
// Sword (2)". Slots without a cell or without item data are passed over, and the first match is
// taken.
InventoryItemSlot* slotOf(std::string_view itemName) {
    engine::Engine* eng = engine::Engine::currentOrNull();
    if (!eng) return nullptr;
    for (InventoryItemSlot* slot : eng->findObjectsOfType<InventoryItemSlot>()) {
        InventoryItem* cell = slot->attachedInventoryItem.get();
        if (!cell || !cell->itemData) continue;
        VorlikItem* item = cell->itemData->item.get();
        if (item && item->gameObject().name().starts_with(itemName)) return slot;
    }
    return nullptr;
}

} // namespace

ui::RectTransform* getInventoryItem(std::string_view itemName) {
    InventoryItemSlot* slot = slotOf(itemName);
    return slot ? slot->getComponent<ui::RectTransform>() : nullptr;
}

// Returns false, with nothing shown, when the widget is missing; the caller decides what that
// means for its run. With ownButton the step is tied to the widget's own Button, otherwise the
// button setting is left at its default.
bool showWidget(std::string_view widget, std::string key, TutorialAnchor anchor, bool tapAnywhere,
                std::function<void()> onClick, bool ownButton, int fontSize) {
    ui::RectTransform* rect = findWidget(widget);
    if (!rect) {
        engine::Log::warningf("tutorial: no {} to point at", widget);
        return false;
    }
    TutorialSettings s;
    s.message = std::move(key);
    s.requiredItem = rect;
    s.anchor = anchor;
    s.onClick = std::move(onClick);
    if (ownButton) s.button = rect->getComponent<ui::Button>();
    s.tapAnywhere = tapAnywhere;
    s.fontSize = fontSize;
    Tutorial::ShowTutorial(std::move(s));
    return true;
}

bool showSlot(std::string_view itemName, std::string key, TutorialAnchor anchor, bool tapAnywhere,
              std::function<void()> onClick, int fontSize) {
    InventoryItemSlot* slot = slotOf(itemName);
    if (!slot) {
        engine::Log::warningf("tutorial: no slot holds {}", itemName);
        return false;
    }
    TutorialSettings s;
    s.message = std::move(key);
    s.requiredItem = slot->getComponent<ui::RectTransform>();
    s.anchor = anchor;
    s.onClick = std::move(onClick);
    // The button belongs to the item cell, not to the slot around it. slotOf() returns a slot only
    // if its cell is set, so the cell needs no second test.
    s.button = slot->attachedInventoryItem->getComponent<ui::Button>();
    s.tapAnywhere = tapAnywhere;
    s.fontSize = fontSize;
    Tutorial::ShowTutorial(std::move(s));
    return true;
}

// Without a ZELUtil fn is dropped, not called directly, so a chain of steps goes no further.
void later(float seconds, std::function<void()> fn) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(fn), seconds);
}

} // namespace tutorial_steps

using namespace tutorial_steps;
using A = TutorialAnchor;
using M = ZELTutorialManager;

namespace {

// Both lists hold name beginnings for getItemList(). They decide when a run can start and what the
// bag lists during it.
const std::vector<std::string> FIRST_RUN_ITEMS{"NOOB Helmet", "NOOB Sword", "My File", "My Settings"};
const std::vector<std::string> SECOND_RUN_ITEMS{"Chocolate Bar", "Energy Drink", "NOOB Sword", "Repair Kit",
                                                "Name Tag",      "Upgrade Kit",  "Strength Upgrade", "My File"};
// Keeps the one-second retries from logging the same missing-items event again and again;
// resetRun() clears it for the next run.
bool missingLoggedThisRun = false;

int size() { return M::messageSize; }

// A step that cannot be shown ends the run (the story stays where it is).
void orEnd(bool shown) {
    if (!shown) M::endRun();
}
void widget(std::string_view name, const char* key, A anchor, bool tap, std::function<void()> then, bool own = false) {
    orEnd(showWidget(name, key, anchor, tap, std::move(then), own, size()));
}
// The widget is looked up 0.1 s later (the screen the last tap opened exists by then).
void widgetLater(std::string name, const char* key, A anchor, bool tap, std::function<void()> then) {
    later(0.1f, [name, key, anchor, tap, then] { widget(name, key, anchor, tap, then); });
}
// Hands the result back instead of ending the run, since some steps skip ahead when their item is
// gone and others go through orEnd().
bool slot(std::string_view item, const char* key, A anchor, bool tap, std::function<void()> then) {
    return showSlot(item, key, anchor, tap, std::move(then), size());
}
void message(const char* key, std::function<void()> closed) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, std::move(closed), true, false);
}
void closeCurrentScreen() {
    if (ZELUtil* util = ZELUtil::getInstance())
        if (AbstractUI* screen = util->getCurrentActiveUI()) screen->closeAndReOpenPreviousUI();
}
// Stores a function, not a finished list, so each call reads the player's items afresh and one
// used up during the run drops out. It stays in force until endRun() clears it.
void listOnly(const std::vector<std::string>& names) {
    InventoryUI_New* inv = InventoryUI_New::instance.get();
    if (!inv) inv = ZELUtil::findOrCreate<InventoryUI_New>();
    if (inv) inv->overrideInventoryList = [names] { return M::getItemList(names); };
}
PlayerAttackComponent* player() { return ZELUtil::getPlayer(); }

// ---- the first run: the bag, the helmet and sword, the HUD buttons
void buttonDTut() {
    ZELUtil::inputable = true;
    ZELUtil::setPlayerWalkControlEnabled(true);
    widget("DButton", "uitut_009", A::TopLeft, false, [] {
        later(1, [] {
            M::endRun();
            M::fromStory.moveOn();
        });
    }, true);
}
// From here back to buttonATut() each tap turns input off and the next step turns it on again, so
// stray presses between two steps are not taken.
void buttonCTut() {
    ZELUtil::inputable = true;
    widget("CButton", "uitut_008", A::TopLeft, false, [] {
        if (PlayerAttackComponent* p = player()) p->onCPressed();
        ZELUtil::inputable = false;
        later(1, buttonDTut);
    }, true);
}
void buttonB2Tut() {
    ZELUtil::inputable = true;
    widget("BButton", "uitut_007", A::TopLeft, false, [] {
        ZELUtil::inputable = false;
        later(1, buttonCTut);
    }, true);
}
void buttonBTut() {
    ZELUtil::inputable = true;
    widget("BButton", "uitut_006", A::TopLeft, false, [] {
        ZELUtil::inputable = false;
        later(1, buttonB2Tut);
    }, true);
}
// Leaves input on for half a second after the tap before closing it. With a tap at 0 s, input goes
// off at 0.5 s and the next step, at 1 s, turns it on again.
void gateAndThen(std::function<void()> next) {
    later(0.5f, [] { ZELUtil::inputable = false; });
    later(1, std::move(next));
}
void buttonATut3() {
    ZELUtil::inputable = true;
    widget("AButton", "uitut_005", A::TopLeft, false, [] { gateAndThen(buttonBTut); }, true);
}
void buttonATut2() {
    ZELUtil::inputable = true;
    widget("AButton", "uitut_004", A::TopLeft, false, [] { gateAndThen(buttonATut3); }, true);
}
void buttonATut() {
    ZELUtil::setPlayerWalkControlEnabled(false);
    widget("AButton", "uitut_003", A::TopLeft, false, [] {
        ZELUtil::inputable = false;
        later(1, buttonATut2);
    }, true);
}
// The bag is closed in one callback and the A button is pointed at in a later one, so that step
// starts after the close call has returned.
void weaponTut() {
    orEnd(slot("NOOB Sword", "uitut_002", A::BottomRight, true, [] {
        later(0, [] {
            closeCurrentScreen();
            later(0, buttonATut);
        });
    }));
}
void helmetTut() {
    orEnd(slot("NOOB Helmet", "uitut_001", A::BottomRight, true, [] { later(0, weaponTut); }));
}

// Starts the first run, or tries again a second later. While the player has none of the listed
// items it retries without limit; one of them is enough to go on. A missing bag button is counted
// instead: the failure that brings the count to MAX_START_TRIES gives up, so a limit of 3 means
// three attempts and two waits.
void firstRunAttempt() {
    AbstractUI::backToInteractionUI();
    later(0, [] {
        if (M::getItemList(FIRST_RUN_ITEMS).empty()) {
            later(1, [] {
                if (!missingLoggedThisRun) PlatformServices::logEvent("missing_tut_items1");
                missingLoggedThisRun = true;
                firstRunAttempt();
            });
            return;
        }
        PlatformServices::logEvent("got_tut_items1");
        const bool shown = showWidget("InventoryButton", "openTheBag", A::MiddleRight, false, [] {
            listOnly(FIRST_RUN_ITEMS);
            later(0.03f, helmetTut);
        }, true, size());
        if (shown) return;
        if (++M::StartInventoryButtonTutorial_Tries >= M::MAX_START_TRIES) {
            // Giving up still moves the story on, so a bag button that does not appear can't hold
            // it back.
            PlatformServices::logEvent("missing_tut_items1c");
            M::endRun();
            M::fromStory.moveOn();
            return;
        }
        later(1, [] {
            PlatformServices::logEvent("missing_tut_items1b");
            firstRunAttempt();
        });
    });
}

// ---- the second run: the bars, the bag's items, the repair
void doneTutorials() {
    AbstractUI::backToInteractionUI();
    M::endRun();
    M::fromStory.moveOn();
}
void showEndMessage1() {
    message("uitut_036", [] { message("uitut_037", doneTutorials); });
}
void repair_show_fixed_sword() { orEnd(slot("NOOB Sword", "uitut_035", A::BottomRight, true, showEndMessage1)); }
void repair_sword_fix_button() {
    // The fix step shows the key of the use step before it.
    widgetLater("InventoryUIFixButton", "uitut_028", A::BottomCenter, false, [] {
        // The description panel is put away first, as the next step points at the sword's slot in
        // the bag.
        if (InventoryUI_New* inv = InventoryUI_New::instance.get()) inv->HideDescriptionPanel();
        later(0, repair_show_fixed_sword);
    });
}
// From this step to the repaired sword a missing slot ends the run through orEnd() without moving
// the story on. The two steps before it, showDamagedItem and showRepairKit, skip to the closing
// messages instead, and those do move it on.
void repair_clickSword2() { orEnd(slot("NOOB Sword", "uitut_034", A::BottomRight, false, repair_sword_fix_button)); }
void repair_clickSword() { orEnd(slot("NOOB Sword", "uitut_033", A::BottomRight, true, repair_clickSword2)); }
void showRepairKit() {
    if (!slot("Repair Kit", "uitut_031", A::BottomRight, true, repair_clickSword)) showEndMessage1();
}
void repair_showDamagedItem() {
    if (!slot("NOOB Sword", "uitut_030", A::BottomRight, true, showRepairKit)) showEndMessage1();
}
void checkUpgradedStr_Detail_Tut() {
    widgetLater("StrengthData", "uitut_029", A::BottomCenter, true, [] {
        closeCurrentScreen();
        later(0, repair_showDamagedItem);
    });
}
void checkUpgradedStr_Use_Tut() {
    widgetLater("InventoryUIUseButton", "uitut_028", A::BottomCenter, false, checkUpgradedStr_Detail_Tut);
}
// Looks for the file's slot every 0.1 s. After MAX_STEP_RETRIES failed looks it gives up on the
// strength check and goes to the repair part, so the run can't hang here. The count covers the
// whole run and is cleared by resetRun().
void checkUpgradedStr_MyFile_Tut() {
    if (M::checkUpgradedStr_MyFile_Tut_retries >= M::MAX_STEP_RETRIES) {
        repair_showDamagedItem();
        return;
    }
    if (slot("My File", "uitut_027", A::BottomRight, false, checkUpgradedStr_Use_Tut)) return;
    ++M::checkUpgradedStr_MyFile_Tut_retries;
    later(0.1f, checkUpgradedStr_MyFile_Tut);
}
void strengthUpgradeUseTut() {
    widgetLater("InventoryUIUseButton", "uitut_026", A::BottomCenter, false, checkUpgradedStr_MyFile_Tut);
}
void strengthUpgradeTut() {
    PlayerAttackComponent* p = player();
    // A player who doesn't own the upgrade skips at once; retries are kept for an item that is
    // owned but not yet found in a slot.
    if (M::strengthUpgradeTut_retry >= M::MAX_STEP_RETRIES || !p || !p->getItemByName("Strength Upgrade")) {
        checkUpgradedStr_MyFile_Tut();
        return;
    }
    if (slot("Strength Upgrade", "uitut_025", A::BottomRight, false, strengthUpgradeUseTut)) return;
    ++M::strengthUpgradeTut_retry;
    later(0.1f, strengthUpgradeTut);
}
void nameTagTutUse() {
    widgetLater("InventoryUIUseButton", "uitut_024", A::BottomCenter, false, strengthUpgradeTut);
}
// The name tag is pointed at twice: the first step takes a tap anywhere, this one does not. If the
// tag is gone at either step, the run continues with the strength upgrade.
void nameTagTut2() {
    if (!slot("Name Tag", "uitut_023", A::BottomRight, false, [] { later(0, nameTagTutUse); })) strengthUpgradeTut();
}
void nameTagTut() {
    if (!slot("Name Tag", "uitut_022", A::BottomRight, true, [] { later(0, nameTagTut2); })) strengthUpgradeTut();
}
void myFileTutDetail2() {
    widgetLater("PlayerInfoData", "uitut_021", A::BottomCenter, true, [] {
        closeCurrentScreen();
        later(0, [] {
            PlayerAttackComponent* p = player();
            // Level 5 and up skips the name tag: level 4 goes to nameTagTut(), level 5 straight to
            // strengthUpgradeTut().
            if (p && p->getLevel() > 4) strengthUpgradeTut();
            else nameTagTut();
        });
    });
}
void myFileTutDetail() { widgetLater("LevelData", "uitut_020", A::BottomCenter, true, myFileTutDetail2); }
void myFileTutUse() { widgetLater("InventoryUIUseButton", "uitut_019", A::BottomCenter, false, myFileTutDetail); }
// Without the file there is no details screen to explain, so the run goes directly to the name tag
// and the level is not looked at.
void myFileTut() {
    if (!slot("My File", "uitut_018", A::BottomRight, false, [] { later(0, myFileTutUse); })) nameTagTut();
}
void drinkTut2() {
    widgetLater("InventoryUIUseButton", "uitut_016", A::BottomCenter, false, [] { message("uitut_017", myFileTut); });
}
void drinkTut() {
    if (!slot("Energy Drink", "uitut_015", A::BottomRight, false, [] { later(0, drinkTut2); })) myFileTut();
}
void eatTut() {
    widgetLater("InventoryUIUseButton", "uitut_013", A::BottomCenter, false, [] { message("uitut_014", drinkTut); });
}
// First item of the second run's chain: food, drink, file, name tag, strength upgrade, repair.
// Each part up to the strength upgrade hands over to the next when its item is missing, so a
// partly filled bag still gets through.
void foodTut() {
    if (!slot("Chocolate Bar", "uitut_012", A::BottomRight, false, eatTut)) drinkTut();
}
// Waits without limit, one second at a time, until the player has at least one of the listed
// items. Unlike the first run it does not retry a missing bag button: widget() then ends the run.
void openBag() {
    AbstractUI::backToInteractionUI();
    if (M::getItemList(SECOND_RUN_ITEMS).empty()) {
        later(1, [] {
            if (!missingLoggedThisRun) PlatformServices::logEvent("missing_tut_items2");
            missingLoggedThisRun = true;
            openBag();
        });
        return;
    }
    PlatformServices::logEvent("got_tut_items2");
    if (PlayerAttackComponent* p = player()) {
        // Life and energy are set low just before the bag opens, ahead of the steps that use the
        // chocolate bar and the energy drink.
        p->setLife(10);
        p->setEnergy(1);
    }
    widget("InventoryButton", "openTheBag", A::MiddleRight, false, [] {
        listOnly(SECOND_RUN_ITEMS);
        later(0.03f, foodTut);
    }, true);
}
void energyBarTut() {
    if (PlayerAttackComponent* p = player()) p->setEnergy(1);
    widget("EnergyBar", "uitut_011", A::BottomRight, true, openBag);
}
// Each call waits a second, passes that share of maximum life to updateLife() and books the next.
// From 0.9 with a maximum of 100 the values are 90, 70, 50 and 30, at 1, 2, 3 and 4 s. The limit
// is 0.31 and not 0.3 because repeated float subtraction may end slightly above 0.3, which would
// add a fifth drop to 10.
void lifeDrop(float fraction) {
    later(1, [fraction] {
        if (PlayerAttackComponent* p = player()) p->updateLife(p->getMaxLife() * fraction);
        if (fraction > 0.31f) lifeDrop(fraction - 0.2f);
    });
}
// Opens the second run. Swords are set 50 below their maximum, so 100 becomes 50, and the repair
// steps at the end have a damaged one to show. The life drops run on timers beside the step and
// don't wait for its tap.
void healthBarTut() {
    if (PlayerAttackComponent* p = player()) {
        for (Weapon* w : p->getItemsOfType<Weapon>())
            if (w->gameObject().name().starts_with("NOOB Sword")) w->setLife(w->getMaxLife() - 50);
    }
    lifeDrop(0.9f);
    widget("HealthBar", "uitut_010", A::BottomRight, true, energyBarTut);
}

// ---- the map run
void waitForMapClose() {
    QuestInitializer* setup = QuestInitializer::instance.get();
    Map* map = setup ? setup->map.get() : nullptr;
    if (map && map->gameObject().activeInHierarchy()) {
        later(0.1f, waitForMapClose);
        return;
    }
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("uitut_039", nullptr, true, true);
}
// findWidget() is asked first because showWidget() logs a warning for a missing widget, and this
// check repeats every 0.1 s until the button exists.
void waitForAnyMessageUiToClose() {
    // The map button's own button answers it; the HUD may not be there yet.
    if (!findWidget("MapButton") ||
        !showWidget("MapButton", "uitut_038", A::Auto, false, [] { later(1, waitForMapClose); }, false, size()))
        later(0.1f, waitForAnyMessageUiToClose);
}

} // namespace

// Keeps the player's items whose name starts with one of the filter entries, in the order of
// itemList and not of the filter. Without a player the result is empty, which the runs treat like
// missing items.
std::vector<engine::Ref<VorlikItem>> ZELTutorialManager::getItemList(const std::vector<std::string>& filter) {
    std::vector<engine::Ref<VorlikItem>> out;
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (!p) return out;
    std::set<std::string> seen;
    for (const auto& ref : p->itemList) {
        VorlikItem* item = ref.get();
        if (!item) continue;
        const std::string& name = item->gameObject().name();
        bool wanted = false;
        for (const auto& f : filter) wanted = wanted || name.starts_with(f);
        // Repeats are dropped by full name, not by filter entry: two items named "Repair Kit" give
        // one entry, while "Repair Kit" and "Repair Kit 2" give two.
        if (wanted && seen.insert(name).second) out.push_back(ref);
    }
    return out;
}

// Undoes what the steps may have changed: walking, input and the bag's list. It sets fixed values,
// so a second call changes nothing more. The story is left alone; callers that want it to continue
// call fromStory.moveOn() themselves.
void ZELTutorialManager::endRun() {
    ZELUtil::setPlayerWalkControlEnabled(true);
    ZELUtil::inputable = true;
    if (InventoryUI_New* inv = InventoryUI_New::instance.get()) inv->overrideInventoryList = nullptr;
}

// The counters are static and outlive a run. Without this a second run would begin with tries
// already spent and could skip steps or give up early.
void ZELTutorialManager::resetRun() {
    StartInventoryButtonTutorial_Tries = 0;
    strengthUpgradeTut_retry = 0;
    checkUpgradedStr_MyFile_Tut_retries = 0;
    missingLoggedThisRun = false;
}

// The story is stored before the first attempt, since the steps call fromStory.moveOn() much later
// from their callbacks.
void ZELTutorialManager::StartInventoryButtonTutorial(QuestDialog& story) {
    fromStory.set(story);
    resetRun();
    firstRunAttempt();
}

void ZELTutorialManager::StartInventoryButtonTutorial2(QuestDialog& story) {
    fromStory.set(story);
    resetRun();
    healthBarTut();
}

void ZELTutorialManager::startMapsTut(QuestDialog& story) {
    fromStory.set(story);
    // The story moves on before the map step is shown, so it does not wait for the player to open
    // or close the map. This run uses none of the retry counters and needs no resetRun().
    fromStory.moveOn();
    waitForAnyMessageUiToClose();
}

} // namespace game

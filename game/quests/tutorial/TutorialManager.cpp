/*
 * Runs short chains of tutorial steps, each pointing at a widget or item slot that is looked up in
 * the live scene when its turn comes. A step's click handler schedules the next one through
 * later(), so a chain goes on only while the player answers it. No state is kept between steps
 * beyond what the handlers capture. A target that cannot be found ends its chain there.
 */
#include "quests/tutorial/TutorialManager.h"

#include "combat/RageMove.h"
#include "inventory/InventoryUI_New.h"
#include "quests/tutorial/TutorialSteps.h"
#include "ui/GenericOptionListUI.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>

namespace game {

using namespace tutorial_steps;
using A = TutorialAnchor;

namespace {

// False means there was no rectangle to point at. True means only that the request was handed on,
// since ShowTutorial itself returns early without the utility object or the engine.
bool showOn(ui::RectTransform* rect, const char* key, A anchor, bool tapAnywhere, std::function<void()> then,
            ui::Button* button = nullptr) {
    if (!rect) return false;
    TutorialSettings s;
    s.message = key;
    s.requiredItem = rect;
    s.anchor = anchor;
    s.onClick = std::move(then);
    // This may still be null; the overlay then adds a button to the element for as long as the
    // step lasts.
    s.button = button ? button : rect->getComponent<ui::Button>();
    s.tapAnywhere = tapAnywhere;
    s.fontSize = TutorialManager::FONT_SIZE;
    Tutorial::ShowTutorial(std::move(s));
    return true;
}

// Takes the first match in the engine's order. The slot, its cell, the item data or the item may
// each be empty, so every link is tested before the next is followed.
InventoryItemSlot* rageMoveSlot() {
    engine::Engine* eng = engine::Engine::currentOrNull();
    if (!eng) return nullptr;
    for (InventoryItemSlot* slot : eng->findObjectsOfType<InventoryItemSlot>()) {
        InventoryItem* cell = slot->attachedInventoryItem.get();
        VorlikItem* item = cell && cell->itemData ? cell->itemData->item.get() : nullptr;
        if (item && item->getComponent<RageMove>()) return slot;
    }
    return nullptr;
}

ui::Button* cellButton(InventoryItemSlot& slot) {
    InventoryItem* cell = slot.attachedInventoryItem.get();
    return cell ? cell->getComponent<ui::Button>() : nullptr;
}

} // namespace

void TutorialManager::StartInventoryButtontutorial() {
    // The follow-up runs before the overlay's own finish() in the same click, so the short delay
    // lets the old step put the screen back before the next one is set up.
    showWidget("InventoryButton", "openTheBag", A::MiddleRight, false, [] { later(0.03f, StartInventoryHeaderTutorial); },
               true, FONT_SIZE);
}

void TutorialManager::StartInventoryHeaderTutorial() {
    InventoryUI_New* inv = InventoryUI_New::instance.get();
    engine::Transform* t = inv ? &inv->transform() : nullptr;
    // Goes down three levels of first children, then on by name. A missing level leaves t null,
    // which skips the remaining lookups and ends in the warning.
    for (int i = 0; i < 3 && t; ++i) t = t->childCount() > 0 ? t->child(0) : nullptr;
    if (t) t = t->find("RightSideContainer");
    if (t) t = t->find("OptionBTN");
    if (!t || !showOn(t->gameObject().getComponent<ui::RectTransform>(), "tutorial_Txt_1", A::BottomCenter, false,
                      [] { later(0.03f, showManageItemsStep); }))
        engine::Log::warning("tutorial: the inventory has no options button to point at");
}

void TutorialManager::showManageItemsStep() {
    engine::Engine* eng = engine::Engine::currentOrNull();
    if (!eng) return;
    for (GenericOptionListButton* row : eng->findObjectsOfType<GenericOptionListButton>()) {
        ui::Button* b = row->button.get();
        ZELText* label = b ? b->gameObject().getComponentInChildren<ZELText>(true) : nullptr;
        // The row is recognised by the text it shows, so a changed or translated label finds no
        // row and only logs the warning.
        if (label && label->text() == "Select items to manage") {
            showOn(b->getComponent<ui::RectTransform>(), "tutorial_Txt_1", A::BottomCenter, false, nullptr, b);
            return;
        }
    }
    engine::Log::warning("tutorial: no option to manage items");
}

void TutorialManager::StartSlotUpgradeTutorial() {
    InventoryItemSlot* slot = rageMoveSlot();
    if (!slot) {
        // Nothing to point at: the chain does not start.
        engine::Log::warning("tutorial: no slot holds a rage move");
        return;
    }
    engine::Log::info("slot upgrade item found..");
    // The slot may be gone by the third step, two clicks later. The Ref then gives null and the
    // chain ends quietly.
    engine::Ref<InventoryItemSlot> ref(slot);
    showOn(slot->getComponent<ui::RectTransform>(), "tutorialTxt_1", A::BottomCenter, false, [ref] {
        later(0.02f, [ref] {
            showOn(findWidget("InventoryUIUseButton"), "tutorialTxt_2", A::BottomCenter, false, [ref] {
                later(0.02f, [ref] {
                    if (InventoryItemSlot* s = ref.get())
                        showOn(s->getComponent<ui::RectTransform>(), "tutorialTxt_3", A::BottomCenter, false, nullptr,
                               cellButton(*s));
                });
            });
        });
    }, cellButton(*slot));
}

void TutorialManager::StartMapsTutorial() {
    showOn(findWidget("MapButton"), "tutorial_txt_1", A::BottomCenter, true, [] { engine::Log::info("Clicked on maps"); });
}

void TutorialManager::StartNonGraphicTutorial() {
    showOn(findWidget("IMG_55"), "tutorial_Txt_1", A::BottomCenter, true,
           [] { engine::Log::info("Click on the rect only tutorial.."); });
}

} // namespace game

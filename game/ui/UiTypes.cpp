/*
 * Holds the two process-wide steps of the game's interface: registering its component types and
 * clearing its static state for a new run. Registration pairs each class listed here with a string
 * equal to its class name and takes effect once per process. The reset may be repeated and leaves
 * the registrations alone, so a new run needs no second registration. A new component class
 * belongs in the first function, and a new static that must not outlast a run belongs in the
 * second.
 */
#include "ui/PlayerNameLabel.h"
#include "social/PlayerInfoUI.h"
#include "quests/Tutorial.h"
#include "quests/ZELTutorialManager.h"
#include "social/Inbox.h"
#include "social/MessageLogUI.h"
#include "social/SocialTypes.h"
#include "ui/AbstractUI.h"
#include "ui/ConfirmationUI.h"
#include "economy/AuctionBuyUI.h"
#include "economy/AuctionSellUI.h"
#include "economy/ComputerUI.h"
#include "economy/CraftingUI.h"
#include "social/ForumComposerUI.h"
#include "social/ForumItem.h"
#include "economy/StorePlaceholder.h"
#include "economy/StoreUI.h"
#include "economy/StoreLoader.h"
#include "economy/StoreUIItemSet.h"
#include "inventory/InventoryUI_New.h"
#include "ui/GenericListUI.h"
#include "ui/GenericOptionListUI.h"
#include "ui/LabelListItem.h"
#include "economy/TradeUI.h"
#include "ui/HudFloatingText.h"
#include "inventory/InventoryUI.h"
#include "inventory/InventoryCellDrag.h"
#include "ui/MessageUI.h"
#include "ui/Outline_ZEL.h"
#include "ui/SmallComponents.h"
#include "ui/ZELText.h"
#include "world/interaction/InteractionUI.h"

#include "core/ZELUtil.h"

#include <engine/Schema.h>
#include <ui/Register.h>

namespace game {

void registerUiTypes() {
    // The initialiser of a local static runs on the first call only, even when several threads
    // arrive together, so callers may call this freely without adding a type twice. Were it to
    // throw, the next call would start again from the top.
    static const bool once = [] {
        // The toolkit's own registration runs before the game classes that derive from toolkit
        // classes, such as ZEL_Button from ui::Button.
        ui::registerComponentTypes();
        engine::ComponentTypes::add<AbstractUI>("AbstractUI");
        engine::ComponentTypes::add<PlayerNameLabel>("PlayerNameLabel");
        engine::ComponentTypes::add<MessageUI>("MessageUI");
        engine::ComponentTypes::add<MessageUI_New>("MessageUI_New");
        engine::ComponentTypes::add<ConfirmationUI>("ConfirmationUI");
        engine::ComponentTypes::add<InteractionUI>("InteractionUI");
        engine::ComponentTypes::add<MessageLogUI>("MessageLogUI");
        engine::ComponentTypes::add<Inbox>("Inbox");
        engine::ComponentTypes::add<PlayerInfoUI>("PlayerInfoUI");
        // This call brings in further types from the social code, while the inbox rows that follow
        // are added one by one here.
        registerSocialTypes();
        engine::ComponentTypes::add<InboxRow>("InboxRow");
        engine::ComponentTypes::add<InboxFriendRow>("InboxFriendRow");
        engine::ComponentTypes::add<InboxMoreRow>("InboxMoreRow");
        engine::ComponentTypes::add<InboxLessRow>("InboxLessRow");
        engine::ComponentTypes::add<ZELText>("ZELText");
        // buildStrikes looks for this component on an instance of the striker template and throws
        // the instance away when it finds none.
        engine::ComponentTypes::add<TextStriker>("TextStriker");
        engine::ComponentTypes::add<HudFloatingText>("HudFloatingText");
        engine::ComponentTypes::add<MenuCanvasScript>("MenuCanvasScript");
        engine::ComponentTypes::add<UITranslate>("UITranslate");
        engine::ComponentTypes::add<ZEL_Button>("ZEL_Button");
        engine::ComponentTypes::add<ZEL_DropDown>("ZEL_DropDown");
        engine::ComponentTypes::add<LeftHolder>("LeftHolder");
        engine::ComponentTypes::add<HideTargetWhenNotVisible>("HideTargetWhenNotVisible");
        // The class has no behaviour of its own; it is listed so that objects can carry it as a
        // mark.
        engine::ComponentTypes::add<IgnoreResize>("IgnoreResize");
        engine::ComponentTypes::add<MiscUI>("MiscUI");
        engine::ComponentTypes::add<Outline_ZEL>("Outline_ZEL");
        engine::ComponentTypes::add<Tutorial>("Tutorial");
        engine::ComponentTypes::add<GenericListUI>("GenericListUI");
        // TradeUI describes the same fields as GenericListUI, since its describe only forwards to
        // that of its base; the partner name is set from code.
        engine::ComponentTypes::add<TradeUI>("TradeUI");
        engine::ComponentTypes::add<GenericListItem>("GenericListItem");
        engine::ComponentTypes::add<ButtonListItem>("ButtonListItem");
        engine::ComponentTypes::add<LabelListItem>("LabelListItem");
        engine::ComponentTypes::add<InputAndPreviewListItem>("InputAndPreviewListItem");
        engine::ComponentTypes::add<StorePlaceholder>("StorePlaceholder");
        engine::ComponentTypes::add<StoreUIItemSet>("StoreUIItemSet");
        engine::ComponentTypes::add<StoreUI>("StoreUI");
        engine::ComponentTypes::add<SpecialStoreUI>("SpecialStoreUI");
        engine::ComponentTypes::add<StoreLoader>("StoreLoader");
        engine::ComponentTypes::add<StoreInteraction>("StoreInteraction");
        engine::ComponentTypes::add<InventoryUI_New>("InventoryUI_New");
        engine::ComponentTypes::add<InventoryUI>("InventoryUI");
        engine::ComponentTypes::add<InventoryItem>("InventoryItem");
        engine::ComponentTypes::add<InventoryItemSlot>("InventoryItemSlot");
        engine::ComponentTypes::add<InventoryCellDrag>("InventoryCellDrag");
        engine::ComponentTypes::add<ComputerUI>("ComputerUI");
        engine::ComponentTypes::add<AuctionBuyUI>("AuctionBuyUI");
        engine::ComponentTypes::add<AuctionSellUI>("AuctionSellUI");
        engine::ComponentTypes::add<CraftingUI>("CraftingUI");
        engine::ComponentTypes::add<ForumItem>("ForumItem");
        engine::ComponentTypes::add<ForumComposerUI>("ForumComposerUI");
        engine::ComponentTypes::add<GenericOptionListUI>("GenericOptionListUI");
        engine::ComponentTypes::add<GenericOptionListButton>("GenericOptionListButton");
        return true;
    }();
    (void)once;
}

void resetUiRun() {
    // A callback still pending from the previous run would otherwise be carried into the next one,
    // together with whatever it captured. The two message classes keep separate callbacks, so both
    // are cleared.
    MessageUI::pendingOkCallback = nullptr;
    MessageUI_New::pendingOkCallback = nullptr;
    // MenuCanvasScript::awake claims the instance only while this reference is empty, so clearing
    // it lets the first holder of the next run become the instance.
    MenuCanvasScript::instance.reset();
    Tutorial::current.reset();
    // Assigning an empty value puts the static back to its default state; resetRun then clears
    // what the manager handles itself.
    ZELTutorialManager::fromStory = {};
    ZELTutorialManager::resetRun();
    InventoryUI_New::instance.reset();
    // The active folder is a static of its own beside the instance, so clearing the instance alone
    // would leave it set.
    InventoryUI_New::activeFolder.reset();
    ForumComposerUI::resetRun();
}

} // namespace game

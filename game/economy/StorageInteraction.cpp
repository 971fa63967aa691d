// The storage locker: its menu, the stored-items list and the put and take screens.

#include "economy/StorageInteraction.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "economy/ComputerUIPages.h"
#include "economy/NamedWidgets.h"
#include "economy/PickedItemCopy.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "core/QuestInitializer.h"
#include "services/PlatformServices.h"
#include "ui/LabelListItem.h"
#include "world/housing/OwnedHomeQuestInitializer.h"

#include <engine/Schema.h>
#include <engine/Log.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace game {

namespace {

NetworkCore* hub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

// Gives null when the row cannot be created, and the caller then leaves that row out of the menu.
ButtonListItem* menuRow(const char* label, GenericListUI* list, std::function<void()> action) {
    auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
    if (!row) return nullptr;
    row->setOwnerUI(list);
    row->setLabel(label, std::move(action));
    return row;
}

} // namespace

void StorageInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)action;
    (void)interactor;
    // The owner check is the local player's: only the own home's room lets the locker open.
    auto* home = ZELUtil::findOrCreate<OwnedHomeQuestInitializer>(QuestInitializer::OBJECT_NAME);
    // Anywhere but in a home the player may change, using the locker does nothing and shows no
    // message.
    if (!home || !home->canChangeHome()) return;
    auto* list = ZELUtil::findOrCreate<GenericListUI>();
    if (!list) return;
    // The menu is a fixed pair of rows and its callback ignores the page number, so a further page
    // would repeat the same rows.
    list->disablePaging = true;
    // The list calls this when it wants its rows, which can be after the locker is gone. Both row
    // actions therefore reach the locker through a handle.
    list->getItems = [self = engine::Ref<StorageInteraction>(this)](GenericListUI::ItemsCallback callback, int,
                                                                   GenericListUI* listUI) {
        std::vector<GenericListItem*> rows;
        if (auto* row = menuRow("Take Items", listUI, [self] {
                if (StorageInteraction* s = self.get()) s->onTakeClicked();
            }))
            rows.push_back(row);
        if (auto* row = menuRow("Store Items", listUI, [self] {
                if (StorageInteraction* s = self.get()) s->onPutClicked();
            }))
            rows.push_back(row);
        if (listUI) listUI->setTitle("Your Storage");
        if (callback) callback(rows);
    };
}

void StorageInteraction::onTakeClicked() {
    if (ComputerUI::isEconomyOff()) return;
    // Each opening starts with the newest items, whatever order was chosen last time.
    listSortMode = SORT_NEWEST;
    // A separate list is made for the stored items; the menu that leads here is a GenericListUI as
    // well.
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    list->getItems = [self = engine::Ref<StorageInteraction>(this)](GenericListUI::ItemsCallback callback, int page,
                                                                   GenericListUI* listUI) {
        if (StorageInteraction* s = self.get()) s->getStorageList(std::move(callback), page, listUI);
    };
    initSortButton(*list);
}

// The button names the order a click switches to, not the current one: while the newest items come
// first it reads "Sort Name".
void StorageInteraction::initSortButton(GenericListUI& list) {
    const engine::Ref<StorageInteraction> self(this);
    const engine::Ref<GenericListUI> listRef(&list);
    list.setActionButton(listSortMode == SORT_NEWEST ? "Sort Name" : "Newest", [self, listRef] {
        StorageInteraction* s = self.get();
        GenericListUI* l = listRef.get();
        // Clicks are ignored while a page is loading. Otherwise the order and the label would
        // change although getStorageList() turns the reload away on a locked list.
        if (!s || !l || !l->isInputable()) return;
        s->listSortMode = s->listSortMode == SORT_NEWEST ? SORT_INDEX : SORT_NEWEST;
        // Installs the button again so that its label follows the new order, then loads from the
        // first page, since page positions differ between the two orders.
        s->initSortButton(*l);
        l->loadFirstPage();
    });
}

// Fetches one page and turns the answer into rows. The lock on the list keeps it to one request at
// a time, and a call that is turned away returns without running the callback.
void StorageInteraction::getStorageList(GenericListUI::ItemsCallback callback, int page, GenericListUI* list) {
    if (!list || !list->isInputable() || ComputerUI::isEconomyOff()) return;
    NetworkCore* net = hub();
    if (!net) return;
    list->setTitle("Loading...");
    list->setInputable(false);
    net->getAuctionItems(
        "storage", listSortMode, page, true, false, std::nullopt,
        [self = engine::Ref<StorageInteraction>(this), listRef = engine::Ref<GenericListUI>(list), page,
         callback](bool timedOut, const gs::Object* answer) {
            GenericListUI* l = listRef.get();
            if (!l) return;
            // Comes before the other exits, so a timeout or a vanished locker does not leave the
            // list locked.
            l->setInputable(true);
            StorageInteraction* s = self.get();
            if (timedOut || !answer || !s) return;
            std::vector<GenericListItem*> rows;
            const std::vector<std::string>* types = answer->getTextArray("types");
            // The answer holds parallel arrays joined by index. "types" sets how many entries are
            // read, and an entry without a name or data is skipped, so one incomplete entry does
            // not cost the rest of the page. Without "types" there are no rows.
            for (std::size_t i = 0; types && i < types->size(); ++i) {
                const std::string* name = textEntry(*answer, "names", i);
                const std::string* data = textEntry(*answer, "datas", i);
                if (!name || !data) continue;
                // Filled in by savedItemRow() through its last parameter; the code below relies on
                // it being set whenever a row comes back.
                VorlikItem* copy = nullptr;
                ButtonListItem* row = savedItemRow(ROW_TEMPLATE, *name, *data, *l, copy);
                if (!row) continue;
                const auto [prefix, count] = stackTexts(*copy);
                row->setLabel("[BDD2FC]" + prefix + copy->getDisplayName() + "[-]",
                              [item = engine::Ref<VorlikItem>(copy), listRef] {
                                  // The copy may be gone by the time the row is clicked, in which
                                  // case the click does nothing.
                                  VorlikItem* shown = item.get();
                                  if (!shown) return;
                                  if (auto* take = ZELUtil::findOrCreate<StorageGetUI>()) {
                                      // Both fields are needed later: start() reads the item to
                                      // fill the screen, and the list is reloaded after a
                                      // successful take.
                                      take->item = shown;
                                      take->storageList = listRef;
                                  }
                              });
                row->setCount(count);
                rows.push_back(row);
            }
            // The notice belongs to the first page, where no rows means nothing to show. A later
            // page without rows just marks the end of the list.
            if (rows.empty() && page == 0) {
                if (auto* empty = ZELUtil::instantiate<LabelListItem>(LabelListItem::TEMPLATE)) {
                    empty->setOwnerUI(l);
                    empty->setText("You have nothing in here");
                    rows.push_back(empty);
                }
            }
            // The order cannot have been switched through the button since the request, as the
            // button ignores clicks on a locked list, so this title matches the rows.
            l->setTitle(s->listSortMode == SORT_NEWEST ? "Recently Stored" : "Storage Index");
            if (callback) callback(rows);
        });
}

void StorageInteraction::onPutClicked() {
    if (ComputerUI::isEconomyOff()) return;
    pickInventoryItem(
        [](const VorlikItem& item) -> const char* {
            // Looser than the quick sale's test: the auction flag is not looked at, so an item
            // barred from auction can still be stored. Equipment that cannot be repaired and items
            // that cannot be sold are refused.
            const auto* equipment = dynamic_cast<const EquipmentItem*>(&item);
            return (equipment && !equipment->isFixable()) || !item.canBeSold ? "cannotStoreItem" : nullptr;
        },
        [](VorlikItem& item) {
            if (auto* screen = ZELUtil::findOrCreate<StoragePutUI>()) screen->setItem(item);
        },
        "storagePutTut");
}

// ---- putting in

void StoragePutUI::setItem(VorlikItem& picked) {
    // The player's own item and the display copy are both kept, because the move request takes the
    // two of them. This must run before start(), which shows the copy.
    sourceItem = &picked;
    item = copyPickedItem(*this, picked);
}

void StoragePutUI::start() {
    bindPickedItemScreen(*this, itemLabel, countInput, statsLabel, item.get(), "storage put screen without an item");
}

void StoragePutUI::onSellClicked() {
    // The locker passes its own limit, MAX_COUNT, and its own messages to the shared count check.
    // No result means the input was refused and the screen stays open.
    const std::optional<int> count = countToPut(*this, sourceItem.get(), item.get(), countInput.get(),
                                                CountRules{"pleaseEnterCountStorage", MAX_COUNT, "maxItemsPerStorage"});
    if (!count) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // The count is captured when the dialog opens, so the amount sent is the one that was checked,
    // even if the field changes before the player confirms.
    util->showConfirmation(std::string("confirmPutStorage"),
                           [self = engine::Ref<StoragePutUI>(this), c = *count] {
                               StoragePutUI* screen = self.get();
                               NetworkCore* net = hub();
                               // The screen or the connection may have gone while the dialog was
                               // open, so both are looked up at the moment of confirming.
                               if (!screen || !net) return;
                               // Locked until the answer arrives. The callback unlocks the screen
                               // before it looks at the result, so a timeout leaves it usable for
                               // another try.
                               screen->setInputable(false);
                               net->moveToStorage(screen->sourceItem.get(), screen->item.get(), c,
                                                  [self](bool timedOut, const gs::Object* answer) {
                                                      StoragePutUI* s = self.get();
                                                      if (!s) return;
                                                      s->setInputable(true);
                                                      if (timedOut || !answer) return;
                                                      // A refusal keeps the screen, so the player can change it.
                                                      if (!answer->getBool("status").value_or(false)) {
                                                          // A missing "status" counts as a refusal too.
                                                          tellBlocking("somethingWrong");
                                                          return;
                                                      }
                                                      s->closeAndReOpenPreviousUI();
                                                      tellBlocking("itemStored");
                                                  });
                           },
                           nullptr)
        .setBlocking(true);
}

bool StoragePutUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSellClicked") onSellClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

// ---- taking out

void StorageGetUI::start() {
    // Looks up the labels by name and fills them from the item. The opener must have set `item`
    // before this runs; otherwise a warning is logged and the labels keep their text.
    engine::GameObject& root = gameObject();
    itemLabel = findNamedUnder<ui::Text>(root, "ItemValue");
    statsLabel = findNamedUnder<ui::Text>(root, "StatsValue");
    VorlikItem* shown = item.get();
    if (!shown) return engine::Log::warning("storage take screen without an item");
    if (ui::Text* label = itemLabel.get()) label->setText(shown->getDisplayName());
    if (ui::Text* label = statsLabel.get()) label->setText(shown->getInfoText());
    showItemPreviews(*this, *shown);
}

// Taking an item goes through the buying checks: whether the player can carry it, then whether the
// item itself allows it. Nothing is sent until the player confirms.
void StorageGetUI::onBuyClicked() {
    if (!isInputable()) return;
    VorlikItem* shown = item.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    ZELUtil* util = ZELUtil::getInstance();
    if (!shown || !player || !util) return;
    if (!shown->canBeCarriedBy(*player)) {
        // The item's name goes along with the message key.
        util->showMessage(std::vector<std::string>{"needBackPack"}, nullptr, true, true, shown->gameObject().name());
        return;
    }
    // The check uses a count of 1 because this screen has no count field; the request below
    // likewise carries just the serial.
    if (std::optional<std::string> why = shown->checkCanBuy(*player, 1)) return tellBlocking(*why);
    util->showConfirmation(std::string("confirmTakeStorageItem"),
                           [self = engine::Ref<StorageGetUI>(this)] {
                               StorageGetUI* screen = self.get();
                               NetworkCore* net = hub();
                               // Screen, connection and item are fetched again, as any of them may
                               // have gone while the dialog was open.
                               VorlikItem* it = screen ? screen->item.get() : nullptr;
                               if (!screen || !net || !it) return;
                               screen->setInputable(false);
                               net->getItemFromStorage(it->sn.value_or(""), [self](bool timedOut, const gs::Object* answer) {
                                   StorageGetUI* s = self.get();
                                   if (!s) return;
                                   s->setInputable(true);
                                   // On a timeout or a refusal the screen stays open and unlocked,
                                   // so the player can try again or close it.
                                   if (timedOut || !answer || !answer->getBool("status").value_or(false)) return;
                                   PlatformServices::logEvent("getItemFromStorage");
                                   // Copied out before closing, because the screen that owns the
                                   // handle may not survive the close.
                                   const engine::Ref<GenericListUI> list = s->storageList;
                                   s->closeAndReOpenPreviousUI();
                                   // A frame later, once the list below is the current screen again.
                                   if (ZELUtil* u = ZELUtil::getInstance())
                                       u->invokeLater([list] {
                                           // Reloading fetches the stored items afresh, so the
                                           // list no longer relies on rows built before the take.
                                           // A list closed in the meantime is skipped through the
                                           // handle.
                                           if (GenericListUI* l = list.get()) l->loadFirstPage();
                                       });
                               });
                           },
                           nullptr)
        .setBlocking(true)
        .setTitle(std::string("Take this?"));
}

bool StorageGetUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onBuyClicked") onBuyClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game

namespace game {

void registerStorageTypes() {
    // The static's initialiser runs once per program run, so repeated calls add no type a second
    // time.
    static const bool once = [] {
        engine::ComponentTypes::add<StorageInteraction>("StorageInteraction");
        engine::ComponentTypes::add<StoragePutUI>("StoragePutUI");
        engine::ComponentTypes::add<StorageGetUI>("StorageGetUI");
        return true;
    }();
    (void)once;
}

} // namespace game

// Present boxes, wrapped presents and the wrap screen; the server keeps what a present holds.

#include "economy/PresentItems.h"

#include "core/TextHash.h"
#include "core/ZELUtil.h"
#include "economy/ComputerUIPages.h"
#include "economy/NamedWidgets.h"
#include "economy/PickedItemCopy.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Schema.h>
#include <engine/Log.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace game {

namespace {

// Gives null while there is no local player or no connection, so callers must test the result
// before sending anything.
NetworkCore* hub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

// Whether a present box of that name may wrap the item: tokens and tags, or a sellable, whole item that is
// not such a box itself.
bool wrappableIn(const VorlikItem& item, const std::string& boxName) {
    const std::string& name = item.gameObject().name();
    if (name == "VIP Token" || name == "Name Tag") return true;
    const auto* equipment = dynamic_cast<const EquipmentItem*>(&item);
    return item.isAuctionable && item.canBeSold && (!equipment || equipment->isFixable()) && name != boxName;
}

// An item the server handed out without a serial (a grant) gets one now, as the locker gives one: the server
// binds it to the serial-less kind it holds.
void giveSerial(VorlikItem& item, const NetworkCore& net) {
    // A serial made up of blanks counts as missing and is replaced, while one with any other
    // character is kept along with its hash.
    if (item.sn && item.sn->find_first_not_of(" \t\r\n") != std::string::npos) return;
    item.sn = NetworkFeatures::makeSerial(net.playerName, NetworkFeatures::itemNameOf(item));
    // The hash is derived from the serial, so the two have to change together.
    item.serialHash = std::to_string(stringHash32(*item.sn));
}

// The filter answers null to accept an item and a message key to turn it away. Serial, hash and
// box name are captured by value, so the pick works without the box object that started it.
void startPick(const std::string& serial, const std::string& hash, const std::string& boxName) {
    pickInventoryItem([boxName](const VorlikItem& item) { return wrappableIn(item, boxName) ? nullptr : "cannotChooseItem"; },
                      [serial, hash](VorlikItem& item) {
                          if (auto* screen = ZELUtil::findOrCreate<PresentUI>()) screen->setItem(serial, hash, item);
                      });
}

} // namespace

bool PresentBox::canWrap(const VorlikItem& item) const { return wrappableIn(item, gameObject().name()); }

// Using a box sends its serial and hash, and the answer decides what follows: an empty box leads
// through a message to the pick, a filled one just returns to the interaction screen.
bool PresentBox::onInventoryUse(AttackComponent& user) {
    (void)user;
    NetworkCore* net = hub();
    if (!net) return true;
    // Must come before the lines below, which read both the serial and the hash for the request.
    giveSerial(*this, *net);
    const std::string serial = sn.value_or("");
    net->usePresent(serial, serialHash,
                    [serial, hash = serialHash, boxName = gameObject().name()](bool timedOut, const gs::Object* answer) {
                        // Without an answer the current screen is left as it is.
                        if (timedOut || !answer) return;
                        AbstractUI::backToInteractionUI();
                        // A missing "isEmpty" reads as false, so the pick starts just when the
                        // server states that the box is empty.
                        if (!answer->getBool("isEmpty").value_or(false)) return;
                        ZELUtil* util = ZELUtil::getInstance();
                        if (!util) return;
                        util->showMessage(std::string("choosePresent"),
                                          [serial, hash, boxName] { startPick(serial, hash, boxName); }, true, false);
                    });
    return true;
}

bool PresentGift::onInventoryUse(AttackComponent& user) {
    (void)user;
    if (NetworkCore* net = hub()) net->openPresent(sn.value_or(""));
    AbstractUI::backToInteractionUI();
    return true;
}

// Keeps both the player's own item and a display copy. This has to run before start(), which fills
// the widgets from the copy.
void PresentUI::setItem(const std::string& serial, const std::string& hash, VorlikItem& picked) {
    presentSerial = serial;
    presentHash = hash;
    sourceItem = &picked;
    item = copyPickedItem(*this, picked);
}

void PresentUI::start() {
    bindPickedItemScreen(*this, itemLabel, countInput, statsLabel, item.get(), "wrap screen without an item");
}

void PresentUI::onSellClicked() {
    VorlikItem* shown = item.get();
    // No count means the input did not pass, and the screen stays open for another try.
    const std::optional<int> count = countToPut(*this, sourceItem.get(), shown, countInput.get(), CountRules{});
    if (!count) return;
    if (NetworkCore* net = hub()) {
        if (VorlikItem* source = sourceItem.get()) {
            // Done after the count is accepted, so a rejected count leaves the item unmarked. The
            // copy then takes over the serial, because the request below reads it from the copy.
            giveSerial(*source, *net);
            shown->sn = source->sn;
        }
        net->wrapPresent(presentSerial, presentHash, shown->sn.value_or(""), *count);
    }
    closeAndReOpenPreviousUI();
}

// Names not handled here go on to the base screen, whose result is returned.
bool PresentUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSellClicked") onSellClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

void registerPresentTypes() {
    // A local static is initialised on the first call alone, so calling this again registers
    // nothing twice.
    static const bool once = [] {
        registerItemType<PresentBox>("PresentBox");
        registerItemType<PresentGift>("PresentGift");
        engine::ComponentTypes::add<PresentUI>("PresentUI");
        return true;
    }();
    (void)once;
}

} // namespace game

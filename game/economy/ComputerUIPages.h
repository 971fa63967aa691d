#pragma once
// What the computer's server list pages share: the connection, the start of a page's request, its answer
// and the computer's lifetime beside a list it opened.

#include "net/NetworkCore.h"
#include "ui/GenericListUI.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

class ComputerUI;
class InventoryUI_New;
class VorlikItem;

// The local player's connection; none without a player.
NetworkCore* computerHub();
// The start of a page: none while the list takes no input; otherwise input off until the answer. None
// without a connection (input given back, `what` logged).
NetworkCore* beginListPage(GenericListUI* listUI, const char* what);
// The answer of a page's request: the list takes input again and `fill` builds the page from an answer
// that came in time. Nothing once the list is gone.
ResponseCallback pageAnswer(GenericListUI& list, std::function<void(GenericListUI&, const gs::Object&)> fill);
// A computer that is never shown lives as long as the list it opened.
void keepComputerWith(ComputerUI& computer, GenericListUI& list);
// The list's pages come from `page` of the computer while the computer lives.
void servePages(ComputerUI& computer, GenericListUI& list,
                void (ComputerUI::*page)(GenericListUI::ItemsCallback, int, GenericListUI*));
// Entry i of a text array of the answer, "" when missing.
std::string textEntryOr(const gs::Object& answer, std::string_view key, std::size_t i);

// Arms the inventory to choose one item, then shows `tutorial` (none: nothing): an item `refusal` names a
// message for is turned away with it and the choice stays armed; a chosen item closes the inventory and goes
// to `chosen`. The armed inventory; none when it could not be opened.
InventoryUI_New* pickInventoryItem(std::function<const char*(const VorlikItem&)> refusal,
                                   std::function<void(VorlikItem&)> chosen, const char* tutorial = nullptr);

} // namespace game

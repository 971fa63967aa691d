#pragma once
// The dynamic store list: the offers of a store that the game server pages, one row each, on the generic
// list screen; a row opens the offer on the listing screen as a store offer.

#include "ui/GenericListUI.h"

#include <gswire/Value.h>

namespace game {

class DynamicStoreList {
public:
    static constexpr const char* LIST_TEMPLATE = "GenericListUI";
    static constexpr const char* ROW_TEMPLATE = "ButtonListItem4";
    static constexpr const char* LOADING_TITLE = "Loading...";
    static constexpr const char* TITLE = "For Sale";

    // A page's answer (none when it timed out or never came): the list takes input again and shows the
    // offers up to the first missing entry.
    static void showPage(GenericListUI& list, const GenericListUI::ItemsCallback& callback, bool timedOut,
                         const gs::Object* answer);
    // The row of entry i; none when the entry is incomplete or names no item template.
    static ButtonListItem* offerRow(GenericListUI& list, const gs::Object& answer, int i);
};

} // namespace game

#pragma once

#include "ui/GenericListUI.h"

#include <string>
#include <string_view>

namespace game {

// The trade list screen opened on an accepted trade (template "TradeUI").
class TradeUI : public GenericListUI {
public:
    std::string partner;
    void setPartner(std::string_view name) { partner = std::string(name); }

    static void describe(engine::Schema<TradeUI>& s) {
        describeScreen(s);
        s.field("disablePaging", &GenericListUI::disablePaging)
            .field("disableCloseButton", &GenericListUI::disableCloseButton)
            .field("titleLabel", &GenericListUI::titleLabel)
            .field("closeButton", &GenericListUI::closeButton)
            .field("pagingButtons", &GenericListUI::pagingButtons)
            .field("table", &GenericListUI::table);
    }
};

} // namespace game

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

    static void describe(engine::Schema<TradeUI>& s) { GenericListUI::describe(s); }
};

} // namespace game

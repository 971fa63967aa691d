#pragma once

#include "ui/AbstractUI.h"

#include <string>

namespace game {

// The clan screen; it shows the clan named in `clan`.
class ClanMasterUI : public AbstractUI {
public:
    std::string clan;
    void setClan(const std::string& name) { clan = name; }
    static void describe(engine::Schema<ClanMasterUI>& s) { describeScreen(s); }
};

} // namespace game

#pragma once

#include "social/ClanMasterUI.h"

namespace game {

// The read-only view of a clan (object and template "ClanBadgeUI").
class ClanBadgeUI : public ClanMasterUI {
public:
    static void describe(engine::Schema<ClanBadgeUI>& s) { s.inherit<ClanMasterUI>(); }
};

} // namespace game

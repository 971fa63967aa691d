#pragma once

#include "social/ClanMasterUI.h"

namespace game {

// The read-only view of a clan (object and template "ClanBadgeUI"): members may leave the clan and write
// to it, and everyone may open the leader's profile.
class ClanBadgeUI : public ClanMasterUI {
public:
    void refreshButtons() override;
    void start() override;
    void onQuitClanClicked();
    void onClanLeadInfoClicked();

    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ClanBadgeUI>& s) { s.inherit<ClanMasterUI>(); }
};

} // namespace game

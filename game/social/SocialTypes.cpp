#include "social/SocialTypes.h"

#include "social/ClanBadgeUI.h"
#include "social/ClanMemberItem.h"
#include "social/Composer.h"
#include "social/PlayerStatsUI.h"

#include <engine/Schema.h>

namespace game {

void registerSocialTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<Composer>("Composer");
        engine::ComponentTypes::add<InfoInputBox>("InfoInputBox");
        engine::ComponentTypes::add<PlayerStatsUI>("PlayerStatsUI");
        engine::ComponentTypes::add<ClanBadgeUI>("ClanBadgeUI");
        engine::ComponentTypes::add<ClanMemberItem>("ClanMemberItem");
        return true;
    }();
    (void)once;
}

} // namespace game

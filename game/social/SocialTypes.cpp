/*
 * Registers the component types of the social screens and their rows with the engine, each under
 * its own class name.
 */
#include "social/SocialTypes.h"

#include "social/BountyPutUI.h"
#include "social/ClanBadgeUI.h"
#include "social/ClanMemberItem.h"
#include "social/Composer.h"
#include "social/DuelInfoUI.h"
#include "social/PlayerStatsUI.h"
#include "social/TournamentUI.h"

#include <engine/Schema.h>

namespace game {

void registerSocialTypes() {
    // The initializer of a function-local static runs only once, even when several threads arrive
    // together, so a repeated call of this function does not add the types a second time.
    static const bool once = [] {
        engine::ComponentTypes::add<Composer>("Composer");
        engine::ComponentTypes::add<InfoInputBox>("InfoInputBox");
        engine::ComponentTypes::add<PlayerStatsUI>("PlayerStatsUI");
        engine::ComponentTypes::add<ClanBadgeUI>("ClanBadgeUI");
        engine::ComponentTypes::add<ClanMemberItem>("ClanMemberItem");
        engine::ComponentTypes::add<DuelInfoUI>("DuelInfoUI");
        engine::ComponentTypes::add<TournamentUI>("TournamentUI");
        engine::ComponentTypes::add<TournamentInfoUI>("TournamentInfoUI");
        engine::ComponentTypes::add<BountyPutUI>("BountyPutUI");
        engine::ComponentTypes::add<BountyGetUI>("BountyGetUI");
        return true;
    }();
    (void)once;
}

} // namespace game

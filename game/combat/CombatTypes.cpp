/*
 * Enters the combat and character types in the engine's registries, pairing each C++ class with
 * the string name it is registered under. Plain components go straight to the engine's component
 * table, items go through the item registration helper, and the bomb types are added by a function
 * of their own. The whole list sits behind a single guard, so repeated calls cost nothing and
 * register nothing twice.
 */
#include "combat/CombatTypes.h"

#include "combat/Bombs.h"
#include "combat/BreakableProp.h"
#include "player/CharacterSettingsModel.h"
#include "player/ChainedListUI.h"
#include "combat/CageFighter.h"
#include "combat/ChainedWeapon.h"
#include "combat/CounterAttackAOE.h"
#include "combat/FightCage.h"
#include "combat/HatHairMap.h"
#include "combat/MobileBloom.h"
#include "engine/world/Media.h"
#include "combat/RageMove.h"
#include "player/CharacterRoom.h"

namespace game {

void registerCombatTypes() {
    // A function-local static is initialised on the first call only, and C++ makes concurrent
    // callers wait for it. A new type belongs inside this lambda; placed outside, it would be
    // registered again on every call.
    static const bool once = [] {
        engine::ComponentTypes::add<CounterAttackAOE>("CounterAttackAOE");
        engine::ComponentTypes::add<BreakableProp>("BreakableProp");
        engine::ComponentTypes::add<MobileBloom>("MobileBloom");
        // The game ships the bloom's shader; without it the camera's material would have none to draw with.
        engine::Shader::add("MobileBloom");
        engine::ComponentTypes::add<HatHairMap>("HatHairMap");
        engine::ComponentTypes::add<CharacterRoom>("CharacterRoom");
        engine::ComponentTypes::add<MeshMatrix>("MeshMatrix");
        engine::ComponentTypes::add<CharacterSettingsModel>("CharacterSettingsModel");
        engine::ComponentTypes::add<ChainedList>("ChainedList");
        engine::ComponentTypes::add<ChainedListUI>("ChainedListUI");
        registerItemType<ChainedWeapon>("ChainedWeapon");
        registerItemType<CenterThrowingWeapon>("CenterThrowingWeapon");
        registerBombTypes();
        registerItemType<CageFighter>("CageFighter");
        registerItemType<RageMove>("RageMove");
        engine::ComponentTypes::add<FightCage>("FightCage");
        return true;
    }();
    (void)once;
}

} // namespace game

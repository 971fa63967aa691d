#include "player/CharacterRoot.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

void CharacterRoot::awake() {
    engine().dontDestroyOnLoad(gameObject());
    // The HUD (bars, target panel, move stick) travels with the player; the player finds its parts by name.
    if (!transform().find("HUD"))
        if (engine::GameObject* hud = ZELUtil::instantiate("HUD")) hud->transform().setParent(&transform(), false);
    engine::Log::info("character root fully initialized");
}

void CharacterRoot::onDestroy() { ZELUtil::clearPlayerCache(); }

} // namespace game

#include "player/CharacterRoot.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

void CharacterRoot::awake() {
    engine().dontDestroyOnLoad(gameObject());
    engine::Log::info("character root fully initialized");
}

void CharacterRoot::onDestroy() { ZELUtil::clearPlayerCache(); }

} // namespace game

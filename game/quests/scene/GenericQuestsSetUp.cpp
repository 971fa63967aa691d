// The scene set-up's side of the generic quests: its manager, the request after login and the givers.

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GenericQuestsManager.h"
#include "quests/scene/QuestGiver.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Transform.h>

#include <algorithm>

namespace game {

namespace {
// Givers made from one template would stand in one spot.
constexpr float GIVER_SPACING = 2.0f;
} // namespace

// Reuses the scene's manager or makes one from the template, then places givers once quests have
// arrived. An empty template name means no generic quests are wanted, and without a player nothing
// is asked for.
void QuestInitializer::startGenericQuests() {
    if (genericQuestsManager.empty()) return;
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    GenericQuestsManager* manager = genericQuestsManagerInstance.get();
    if (!manager) {
        manager = ZELUtil::instantiate<GenericQuestsManager>(genericQuestsManager);
        if (!manager) {
            engine::Log::warning("no quest manager template " + genericQuestsManager);
            return;
        }
        genericQuestsManagerInstance = manager;
    }
    const int count = std::max(minGenericQuestGivers, maxGenericQuestGivers);
    // The callback may run several requests later, so it holds a Ref and checks that the manager
    // still exists.
    engine::Ref<GenericQuestsManager> ref(manager);
    // Level 1 is the lowest asked for, even if the player's level is below it.
    manager->getQuestsFromServer(std::max(1, p->getLevel()), [ref, count](bool, const gs::Object*) {
        GenericQuestsManager* m = ref.get();
        if (!m) return;
        const std::vector<QuestGiver*> givers = m->getQuestGivers(count);
        for (std::size_t i = 0; i < givers.size(); ++i) {
            // Shifts each giver along x from its template position: the first stays, the second
            // moves by 2, the third by 4.
            engine::Transform& t = givers[i]->transform();
            t.setPosition(t.position() + glm::vec3(GIVER_SPACING * static_cast<float>(i), 0.0f, 0.0f));
        }
    });
}

} // namespace game

#include "quests/NewQuest.h"

#include "engine/Engine.h"

namespace game {

NewQuest* NewQuest::findActiveQuest() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return nullptr;
    for (NewQuest* quest : e->findObjectsOfType<NewQuest>()) {
        if (quest->state != State::OFFERED) return quest;
    }
    return nullptr;
}

bool NewQuest::isInQuestLocation() const {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene && scene->name() == location;
}

void NewQuest::onQuestSceneLoaded() {
    if (!isInQuestLocation()) return;
    state = State::DURING;
    storyIndex = 0;
}

} // namespace game

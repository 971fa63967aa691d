#include "quests/NewQuest.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

NewQuest* NewQuest::findActiveQuest() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return nullptr;
    for (NewQuest* quest : e->findObjectsOfType<NewQuest>()) {
        if (quest->state != State::OFFERED) return quest;
    }
    return nullptr;
}

void NewQuest::onNpcKilled(std::string_view npcName) {
    auto it = std::find(remainingNpcTargets.begin(), remainingNpcTargets.end(), npcName);
    if (it != remainingNpcTargets.end()) remainingNpcTargets.erase(it);
}

bool NewQuest::isInQuestLocation() const {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene && scene->name() == location;
}

NewQuest* NewQuest::findQuestInStory() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return nullptr;
    for (NewQuest* quest : e->findObjectsOfType<NewQuest>()) {
        if (quest->storyIndex > 0) return quest;
    }
    return nullptr;
}

engine::GameObject* NewQuest::showGiver(bool show) {
    engine::GameObject* giver = giverObject.get();
    if (giver) giver->setActive(show);
    return giver;
}

void NewQuest::showNextStory() {
    static const std::vector<QuestDialog> none;
    const std::vector<QuestDialog>& story = state == State::OFFERED  ? startStories
                                            : state == State::DURING ? duringStories
                                            : state == State::DONE   ? endStories
                                                                     : none;
    if (storyIndex >= 0 && storyIndex < static_cast<int>(story.size())) {
        engine::Log::info("quest story: " + story[storyIndex++].storyName);
        return;
    }
    if (engine::GameObject* window = engine().find("QuestWindow")) engine().destroy(window);
    storyIndex = 0;
    if (state == State::OFFERED) state = State::ACCEPTED;
}

void NewQuest::onQuestSceneLoaded() {
    if (!isInQuestLocation()) return;
    state = State::DURING;
    storyIndex = 0;
}

} // namespace game

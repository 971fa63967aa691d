/*
 * Keeps other players' characters in two stores, a map by name for lookups and a list for distance
 * ordering. addPlayer and removePlayer keep both in step, and the readers leave out characters
 * already being destroyed. The detail pass rebuilds the list nearest first and grants full detail
 * up to the budget.
 */
#include "actors/NACManager.h"

#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "player/PlayerAttackComponent.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

NACManager* NACManager::get() {
    engine::Engine& e = engine::Engine::current();
    // The remembered registry counts only while it belongs to the current engine and is not being
    // destroyed; otherwise the scene is searched before a new one is made.
    if (NACManager* known = instance.get(); known && !known->isDestroying() && &known->engine() == &e) return known;
    if (NACManager* found = e.findObjectOfType<NACManager>()) return found;
    return &e.createObject(OBJECT_NAME).addComponent<NACManager>();
}

void NACManager::awake() {
    ZELObject::awake();
    instance = engine::Ref<NACManager>(this);
}

void NACManager::onDestroy() {
    // Another registry may have taken the static reference in its awake; it must then stay.
    if (instance.get() == this) instance.reset();
    ZELObject::onDestroy();
}

NetworkAttackComponent* NACManager::findPlayer(std::string_view name) const {
    auto it = playersByName.find(name);
    if (it == playersByName.end()) return nullptr;
    NetworkAttackComponent* c = it->second.get();
    return c && !c->isDestroying() && !c->gameObject().isDestroying() ? c : nullptr;
}

void NACManager::addPlayer(NetworkAttackComponent& character) {
    playersByName[character.nickName] = engine::Ref<NetworkAttackComponent>(&character);
    // Adding a character again moves it to the end of the list instead of listing it twice.
    std::erase_if(players, [&](const auto& r) { return !r.alive() || r == &character; });
    players.emplace_back(&character);
}

void NACManager::removePlayer(const NetworkAttackComponent& character) {
    auto it = playersByName.find(character.gameObject().name());
    // The entry goes only if it points to this character or a dead one, so another character
    // registered under the same name stays findable.
    if (it != playersByName.end() && (it->second == &character || !it->second.alive())) playersByName.erase(it);
    if (auto byNick = playersByName.find(character.nickName); byNick != playersByName.end() && byNick->second == &character)
        playersByName.erase(byNick);
    std::erase_if(players, [&](const auto& r) { return !r.alive() || r == &character; });
}

std::vector<NetworkAttackComponent*> NACManager::getPlayers() const {
    std::vector<NetworkAttackComponent*> out;
    out.reserve(players.size());
    for (const auto& r : players) {
        if (NetworkAttackComponent* c = r.get(); c && !c->gameObject().isDestroying()) out.push_back(c);
    }
    return out;
}

int NACManager::getMaxNormalNACs() {
    if (normalBudget > 0) return normalBudget;
    int budget = maxNumberOfNormalNACs;
    // The integer division comes first: a setting of 10 gives 3, times 1.5 is 4.5, cut to 4; at
    // quality 0 it gives 3.
    if (ZELUtil::gfxQuality == 1) budget = int(float(budget / 3) * 1.5f);
    else if (ZELUtil::gfxQuality == 0) budget = budget / 3;
    normalBudget = budget;
    return budget;
}

void NACManager::manageNacLOD(const PlayerAttackComponent& player) {
    const glm::vec3 at = player.getMyTransformForMoving().position();
    // Distances once per pass; a destroyed entry sorts last and is skipped.
    std::vector<std::pair<float, NetworkAttackComponent*>> byDistance;
    byDistance.reserve(players.size());
    for (const auto& r : players) {
        NetworkAttackComponent* c = r.get();
        const bool live = c && !c->isDestroying() && !c->gameObject().isDestroying();
        byDistance.emplace_back(live ? glm::distance(c->getMyTransformForMoving().position(), at) : 3.4e38f, live ? c : nullptr);
    }
    std::stable_sort(byDistance.begin(), byDistance.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int budget = getMaxNormalNACs();
    int placed = 0;
    players.clear();
    for (auto& [distance, c] : byDistance) {
        if (!c) continue;
        players.emplace_back(c);
        // With a budget of 4, the characters placed 0 to 3 get full detail and the fifth onward
        // low.
        c->setLowDetail(placed >= budget);
        ++placed;
    }
}

} // namespace game

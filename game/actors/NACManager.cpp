#include "actors/NACManager.h"

#include "actors/NetworkAttackComponent.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "player/PlayerAttackComponent.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

NACManager* NACManager::get() {
    engine::Engine& e = engine::Engine::current();
    if (NACManager* found = e.findObjectOfType<NACManager>()) return found;
    return &e.createObject(OBJECT_NAME).addComponent<NACManager>();
}

NetworkAttackComponent* NACManager::findPlayer(std::string_view name) const {
    auto it = players.find(name);
    if (it == players.end()) return nullptr;
    NetworkAttackComponent* c = it->second.get();
    return c && !c->isDestroying() && !c->gameObject().isDestroying() ? c : nullptr;
}

void NACManager::addPlayer(NetworkAttackComponent& character) {
    players[character.nickName] = engine::Ref<NetworkAttackComponent>(&character);
    std::erase_if(order, [](const auto& r) { return !r.alive(); });
    order.emplace_back(&character);
}

std::vector<NetworkAttackComponent*> NACManager::getPlayers() const {
    std::vector<NetworkAttackComponent*> out;
    for (const auto& r : order) {
        if (NetworkAttackComponent* c = r.get(); c && !c->gameObject().isDestroying()) out.push_back(c);
    }
    return out;
}

void NACManager::manageNacLOD(const PlayerAttackComponent& player) {
    const glm::vec3 at = player.movingTransform().position();
    std::vector<std::pair<float, NetworkAttackComponent*>> byDistance;
    for (NetworkAttackComponent* c : getPlayers()) byDistance.emplace_back(glm::distance(c->transform().position(), at), c);
    std::stable_sort(byDistance.begin(), byDistance.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < byDistance.size(); ++i)
        byDistance[i].second->forceLOD = int(i) >= maxNumberOfNormalNACs;
}

void NACManager::forget(const NetworkAttackComponent& character) {
    auto it = players.find(character.nickName);
    if (it != players.end() && (it->second == &character || !it->second.alive())) players.erase(it);
    std::erase_if(order, [&](const auto& r) { return !r.alive() || r == &character; });
}

} // namespace game

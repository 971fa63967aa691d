#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class NetworkAttackComponent;
class PlayerAttackComponent;

// The registry of other players' characters in the scene, by player name, and which of them are drawn in
// full detail: the nearest few, as many as the budget allows. A destroyed character leaves it.
class NACManager : public ZELObject {
public:
    static constexpr const char* OBJECT_NAME = "NACManager";
    // The full-detail budget before the graphics-quality adjustment; the server settings replace it.
    static inline int maxNumberOfNormalNACs = 5;
    // The registry made last.
    static inline engine::Ref<NACManager> instance;

    // The scene's registry, made on first use.
    static NACManager* get();

    NetworkAttackComponent* findPlayer(std::string_view name) const;
    void addPlayer(NetworkAttackComponent& character);
    void removePlayer(const NetworkAttackComponent& character);
    // Live characters, in registration order until the first detail pass sorts them.
    std::vector<NetworkAttackComponent*> getPlayers() const;
    // The budget at the graphics quality of the first call; fixed for this registry from then on.
    int getMaxNormalNACs();
    // Nearest first; the first getMaxNormalNACs live characters at full detail, the others low.
    void manageNacLOD(const PlayerAttackComponent& player);
    // The same as removePlayer (the name the character's own destruction used).
    void forget(const NetworkAttackComponent& character) { removePlayer(character); }

    void awake() override;
    void onDestroy() override;

private:
    std::map<std::string, engine::Ref<NetworkAttackComponent>, std::less<>> playersByName;
    std::vector<engine::Ref<NetworkAttackComponent>> players;
    int normalBudget = 0;
};

} // namespace game

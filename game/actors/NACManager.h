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

// The registry of other players' characters in the scene, by player name. A destroyed character leaves it.
class NACManager : public ZELObject {
public:
    static constexpr const char* OBJECT_NAME = "NACManager";
    static inline int maxNumberOfNormalNACs = 10;

    // The scene's registry, made on first use.
    static NACManager* get();

    NetworkAttackComponent* findPlayer(std::string_view name) const;
    void addPlayer(NetworkAttackComponent& character);
    // Live characters in registration order.
    std::vector<NetworkAttackComponent*> getPlayers() const;
    // The nearest maxNumberOfNormalNACs characters to the player in full detail, the others in low detail.
    void manageNacLOD(const PlayerAttackComponent& player);
    // The character's object goes away.
    void forget(const NetworkAttackComponent& character);

private:
    std::map<std::string, engine::Ref<NetworkAttackComponent>, std::less<>> players;
    std::vector<engine::Ref<NetworkAttackComponent>> order;
};

} // namespace game

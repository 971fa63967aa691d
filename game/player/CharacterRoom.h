#pragma once
// The avatar room's option tables, through which a character settings text is applied to any fighter.

#include "core/AssetJson.h"
#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
struct Mesh;
class Material;
struct AnimationClip;
} // namespace engine

namespace game {

class AttackComponent;

// One body's variations: the mesh to show for what the worn outfits leave bare.
class MeshMatrix : public ZELObject {
public:
    static constexpr int FULL = 0, NoPants = 1, NoShirt = 2, NoShirtPants = 3, NoShirtPantsSleeves = 4,
                         NoShirtSleeves = 5, JustFace = 6, JustSkin = 7;
    std::vector<std::shared_ptr<engine::Mesh>> variations;
    // None for a combination no variation stands for (or a variation the table lacks).
    std::shared_ptr<engine::Mesh> selectVariation(bool hideFace, bool hidePants, bool hideShirt, bool hideSkin,
                                                  bool hideSleeves) const;
    static void describe(engine::Schema<MeshMatrix>& s) { s.field("variations", &MeshMatrix::variations); }
};

class CharacterRoom : public ZELObject {
public:
    // Indexed by the fields of a settings text: 0 bodies, 1 hairs, 2 fabrics, 3 walks.
    std::vector<engine::Ref<MeshMatrix>> bodies;
    std::vector<std::shared_ptr<engine::Mesh>> hairs;
    std::vector<std::shared_ptr<engine::Material>> fabrics;
    std::vector<std::shared_ptr<const engine::AnimationClip>> walks;

    // The bodies are the room's child objects' variation tables, in child order, unless set already.
    void awake() override;
    // Applies "body,hair,colour,walk," to the fighter. The text often comes from another player: a field
    // that is not a whole number within its table is skipped (with a warning) and that part keeps its look.
    void applyCharacterSettings(AttackComponent& fighter, std::string_view settings);
    // The four indexes; none for a field this room cannot apply. Fields after the fourth are ignored.
    std::array<std::optional<int>, 4> parseSettings(std::string_view settings) const;

    static void describe(engine::Schema<CharacterRoom>& s) {
        s.field("hairs", &CharacterRoom::hairs).field("fabrics", &CharacterRoom::fabrics).field("walks", &CharacterRoom::walks);
    }
};

} // namespace game

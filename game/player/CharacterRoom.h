#pragma once
// The avatar room's option tables, through which a character settings text is applied to any fighter.

#include "core/AssetJson.h"
#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct Mesh;
class Material;
struct AnimationClip;
} // namespace engine

namespace game {

class AttackComponent;
class ChainedListUI;

struct AvatarConstants {
    // The preview idles in the animator states "Idle3", "Idle5" and "Idle53".
    static constexpr std::array<int, 3> IDLE_ANIMATION_IDS{3, 5, 53};
};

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

// Outside the room scene: the option tables through which a settings text is applied to any fighter.
// In the room scene also the room itself: paged panels of option lists, a preview character and the
// confirmation that gives the look to the player (CharacterRoomPages.cpp).
class CharacterRoom : public ZELObject {
public:
    // The objects holding the lists of the settings text's four fields, in field order.
    static constexpr std::array<const char*, 4> SETTINGS_LISTS{"BodyPopupList", "HairPopupList", "HairColorPopupList",
                                                               "WalkPopupList"};
    static constexpr const char* PAGE_TAG = "multiPurpose";
    static constexpr const char* CONFIRM_TEXT = "characterConfigConfirm";

    // Indexed by the fields of a settings text: 0 bodies, 1 hairs, 2 fabrics, 3 walks.
    std::vector<engine::Ref<MeshMatrix>> bodies;
    std::vector<std::shared_ptr<engine::Mesh>> hairs;
    std::vector<std::shared_ptr<engine::Material>> fabrics;  // hair colours and glasses colours
    std::vector<std::shared_ptr<const engine::AnimationClip>> walks;
    std::vector<std::shared_ptr<engine::Mesh>> glasses;

    engine::Ref<AttackComponent> theModel;  // the preview character
    std::vector<engine::Ref<engine::GameObject>> pages;
    int pageIndex = 0;
    bool applyingSettings = false;  // the stored settings are being put into the lists
    std::vector<int> idleAnimationIds{AvatarConstants::IDLE_ANIMATION_IDS.begin(), AvatarConstants::IDLE_ANIMATION_IDS.end()};
    bool confirmed = false;
    bool asking = false;  // the confirmation is open

    // The bodies are the room's child objects' variation tables, in child order, unless set already.
    void awake() override;
    // Gathers the pages; without any this is only the holder of the tables.
    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    void next();
    void previous();
    // Asks once to confirm the look.
    void done();
    void selectFromSettings(std::string_view settings);
    void showPage();
    std::string getSettingsString() const;
    void playPreviewAnim(const std::string& state);
    // Gives the look to the player and travels back to where the player came from.
    void confirmSettings();
    // The list on the scene object of that name; none when there is none.
    ChainedListUI* listOn(std::string_view objectName) const;
    void onListSelection(std::string_view message, int index);
    // Applies "body,hair,colour,walk," to the fighter. The text often comes from another player: a field
    // that is not a whole number within its table is skipped (with a warning) and that part keeps its look.
    void applyCharacterSettings(AttackComponent& fighter, std::string_view settings);
    // The four indexes; none for a field this room cannot apply. Fields after the fourth are ignored.
    std::array<std::optional<int>, 4> parseSettings(std::string_view settings) const;

    static void describe(engine::Schema<CharacterRoom>& s) {
        s.field("hairs", &CharacterRoom::hairs)
            .field("fabrics", &CharacterRoom::fabrics)
            .field("walks", &CharacterRoom::walks)
            .field("glasses", &CharacterRoom::glasses)
            .field("theModel", &CharacterRoom::theModel);
    }
};

} // namespace game

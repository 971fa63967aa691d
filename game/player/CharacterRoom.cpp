/*
 * Turns a comma-separated settings text into table indexes and puts the chosen parts on a fighter.
 * parseSettings checks each field against the size of its own table, and applyCharacterSettings
 * then indexes those same tables directly, leaving alone the parts whose field came back empty.
 */
#include "player/CharacterRoom.h"

#include "combat/AttackComponent.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"

#include <charconv>
#include <string>

namespace game {

// A true flag means that part is hidden. Only eight exact combinations have a mesh: hiding pants
// and sleeves alone, for instance, matches none and gives null.
std::shared_ptr<engine::Mesh> MeshMatrix::selectVariation(bool face, bool pants, bool shirt, bool skin, bool sleeves) const {
    int v = -1;
    if (!face && !pants && !shirt && !skin && !sleeves) v = FULL;
    else if (!face && pants && !shirt && !skin && !sleeves) v = NoPants;
    else if (!face && !pants && shirt && !skin && !sleeves) v = NoShirt;
    else if (!face && pants && shirt && !skin && !sleeves) v = NoShirtPants;
    else if (!face && pants && shirt && !skin && sleeves) v = NoShirtPantsSleeves;
    else if (!face && !pants && shirt && !skin && sleeves) v = NoShirtSleeves;
    else if (!face && pants && shirt && skin && sleeves) v = JustFace;
    else if (face && pants && shirt && !skin && sleeves) v = JustSkin;
    if (v < 0 || std::size_t(v) >= variations.size()) return nullptr;
    return variations[std::size_t(v)];
}

void CharacterRoom::awake() {
    if (!bodies.empty()) return;
    // Children without a MeshMatrix take up no index, so a body's number counts only the children
    // that have one.
    for (engine::Transform* child : transform().children())
        if (auto* body = child->gameObject().getComponent<MeshMatrix>()) bodies.emplace_back(body);
}

std::array<std::optional<int>, 4> CharacterRoom::parseSettings(std::string_view s) const {
    std::array<std::optional<int>, 4> fields{};
    const std::array<std::size_t, 4> sizes{bodies.size(), hairs.size(), fabrics.size(), walks.size()};
    static constexpr const char* names[4] = {"body", "hair", "hair colour", "walk"};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 4 && at <= s.size(); ++i) {
        const std::size_t comma = s.find(',', at);
        const std::string_view field = s.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        // Moving past the end stops the loop, so "1,2" leaves the last two fields unset without a
        // warning, while the empty field in "1,,3,0" is warned about and 3 still goes to the
        // fabrics.
        at = comma == std::string_view::npos ? s.size() + 1 : comma + 1;
        int value = -1;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The number must fill the field: "3x", " 3" and a value too large for int are all
        // refused.
        const bool whole = error == std::errc() && end == field.data() + field.size() && !field.empty();
        const bool usable = whole && value >= 0 && std::size_t(value) < sizes[i] && (i != 0 || bodies[std::size_t(value)]);
        if (usable) fields[i] = value;
        else engine::Log::warning("bad character settings (" + std::string(names[i]) + " skipped): " + std::string(s));
    }
    return fields;
}

void CharacterRoom::applyCharacterSettings(AttackComponent& fighter, std::string_view settings) {
    if (settings.empty()) return;
    const std::array<std::optional<int>, 4> f = parseSettings(settings);
    if (f[1]) fighter.setHairMesh(hairs[std::size_t(*f[1])]);
    if (f[2]) fighter.setHairMaterial(fabrics[std::size_t(*f[2])]);
    if (f[3]) fighter.setWalkAnim(walks[std::size_t(*f[3])]);
    if (f[0]) fighter.setBody(*f[0], this);
}

} // namespace game

// The engine's layer table against the masks the game casts its rays with.

#include "combat/AiWeapon.h"

#include <engine/Engine.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace playertest {
namespace {

TEST(Layers, TheGamesMasksHitWhatTheyAreMeantFor) {
    engine::Engine eng;
    const engine::Layers& layers = eng.layers();
    // Turns a layer name into its mask bit, for example layer 25 into 0x02000000. A name the table
    // does not know is reported by EXPECT_GE.
    auto bit = [&](const char* name) {
        const int n = layers.nameToLayer(name);
        EXPECT_GE(n, 0) << name;
        return std::uint32_t(1) << n;
    };
    const std::uint32_t fallRay = (1u << 0) | (1u << 25);
    const std::uint32_t npcShot = std::uint32_t(game::AiWeapon::SHOT_MASK);
    // This mask works by exclusion: bits 2, 8 to 11, 16, 19, 23 and 26 are clear and all others
    // set. A layer moved to another number can therefore start to block the camera without any
    // change here.
    const std::uint32_t cameraZoom = 0xFB76F0FBu;
    struct Case { const char* layer; bool fall, shot, zoom; };
    const Case cases[] = {
        {"Default", true, true, true},       {"terrain", true, true, true},
        {"playerLimb", false, true, false},  {"enemyLimb", false, true, false},
        {"CharControl", false, false, false}, {"Ignore Raycast", false, false, false},
        {"hidden", false, false, false},     {"ui", false, false, false},
        {"uiItem", false, false, false},     {"projectile", false, false, false},
        {"armor", false, false, false},
    };
    // The names are resolved through the table, so renumbering a layer without adjusting the masks
    // fails here.
    for (const Case& c : cases) {
        const std::uint32_t b = bit(c.layer);
        EXPECT_EQ((fallRay & b) != 0, c.fall) << c.layer;
        EXPECT_EQ((npcShot & b) != 0, c.shot) << c.layer;
        EXPECT_EQ((cameraZoom & b) != 0, c.zoom) << c.layer;
    }
}

} // namespace
} // namespace playertest

#pragma once
// Entering the game after sign-in: the pieces of the start screen's last step that other code and the
// tests read (the scene to resume, the intro key), and the few class-wide values it fills.

#include "core/InfirmaryInitializer.h"
#include "items/ItemSerializer.h"
#include "world/housing/RealEstateItem.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Prefs;
}

namespace game {

// Protected-store slot of the device identifier sent with the state download.
inline constexpr std::string_view DEVICE_ID_SLOT = "gfxBitMap";


// Where the player was when the state was saved; none for blank values.
struct SavedLocation {
    std::string scene;
    std::optional<std::string> buildingId, suiteId, blockScene, buildingScene;
};

namespace enter {

// "showIntroz" followed by the signed 32-bit hash of the name's UTF-16 characters. Keys already stored on
// phones depend on this exact value.
std::string introKey(std::string_view userName);
std::int32_t userNameHash(std::string_view userName);

SavedLocation readLocation(const ItemSerializer& state);

// The scene to resume in: the saved one only when it is a home scene with its id, else the home base; the
// intro cut-scene on the first entry of a name on this phone (and the key is stored) unless registration
// is skipped.
std::string chooseScene(const SavedLocation& saved, std::string_view userName, bool skipRegistration,
                        engine::Prefs& prefs);

inline constexpr const char* INTRO_SCENE = "CutScene001";
inline constexpr const char* START_SCENE = "MainMenu";

} // namespace enter
} // namespace game

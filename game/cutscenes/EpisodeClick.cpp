/*
 * Turns a menu control's message into a scene load. The message text is looked up in a table of
 * member functions, the matching operation passes its fixed scene name to the one loader, and a
 * load that fails ends in a log warning. The class adds no data of its own, so the operations
 * depend on no earlier call and may come in any order.
 */
#include "cutscenes/EpisodeClick.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <string>
#include <utility>

namespace game {

// The caller learns nothing of a failed load, as the result goes to the log alone. The name is
// appended to a string there, so it must not be null.
void EpisodeClick::open(const char* scene) {
    if (!engine().scenes().loadScene(scene, engine::LoadSceneMode::Single))
        engine::Log::warning(std::string("no episode scene ") + scene);
}

void EpisodeClick::openEpisode1() { open("Episode1_1"); }
void EpisodeClick::openEpisode2() { open("Episode2_1"); }
void EpisodeClick::openEpisode3() { open("Episode3_1"); }
void EpisodeClick::openEpisode4() { open("Episode4_1"); }
void EpisodeClick::openEpisode5() { open("Episode5_1"); }
void EpisodeClick::openEpisode6() { open("Episode6_1"); }
void EpisodeClick::openEpisode7() { open("Episode7_1"); }
void EpisodeClick::openEpisode8() { open("Episode8_1"); }
void EpisodeClick::openEpisode9() { open("Episode9_1"); }
void EpisodeClick::openEpisode10() { open("Episode10_1"); }
void EpisodeClick::openEpisode11() { open("Episode11_1"); }
void EpisodeClick::openQYV1() { open("QYV1_1"); }
void EpisodeClick::openQYV2() { open("QYV2_1"); }
void EpisodeClick::openQYV3() { open("QYV3_1"); }
void EpisodeClick::openQYV4() { open("QYV4_1"); }
void EpisodeClick::openQYV5() { open("QYV5_1"); }
void EpisodeClick::openQYV6() { open("QYV6_1"); }
void EpisodeClick::openQYV7() { open("QYV7_1"); }
void EpisodeClick::openQYV8() { open("QYV8_1"); }
void EpisodeClick::openQYV9() { open("QYV9_1"); }
void EpisodeClick::openQYV10() { open("QYV10_1"); }
void EpisodeClick::openQYV11() { open("QYV11_1"); }

// The result says whether the name was recognised, not whether a scene opened: "openQYV3" asks for
// "QYV3_1" and returns true even if that load fails.
bool EpisodeClick::onMessage(std::string_view message, const engine::MessageArg&) {
    using Op = void (EpisodeClick::*)();
    // Names are compared whole and case-sensitively. An operation added to the class can't be
    // reached by message until it has a row here.
    static const std::pair<std::string_view, Op> table[] = {
        {"openEpisode1", &EpisodeClick::openEpisode1},   {"openEpisode2", &EpisodeClick::openEpisode2},
        {"openEpisode3", &EpisodeClick::openEpisode3},   {"openEpisode4", &EpisodeClick::openEpisode4},
        {"openEpisode5", &EpisodeClick::openEpisode5},   {"openEpisode6", &EpisodeClick::openEpisode6},
        {"openEpisode7", &EpisodeClick::openEpisode7},   {"openEpisode8", &EpisodeClick::openEpisode8},
        {"openEpisode9", &EpisodeClick::openEpisode9},   {"openEpisode10", &EpisodeClick::openEpisode10},
        {"openEpisode11", &EpisodeClick::openEpisode11}, {"openQYV1", &EpisodeClick::openQYV1},
        {"openQYV2", &EpisodeClick::openQYV2},           {"openQYV3", &EpisodeClick::openQYV3},
        {"openQYV4", &EpisodeClick::openQYV4},           {"openQYV5", &EpisodeClick::openQYV5},
        {"openQYV6", &EpisodeClick::openQYV6},           {"openQYV7", &EpisodeClick::openQYV7},
        {"openQYV8", &EpisodeClick::openQYV8},           {"openQYV9", &EpisodeClick::openQYV9},
        {"openQYV10", &EpisodeClick::openQYV10},         {"openQYV11", &EpisodeClick::openQYV11},
    };
    for (const auto& [name, op] : table) {
        if (name == message) {
            (this->*op)();
            return true;
        }
    }
    // Unknown messages are not passed on to the base class.
    return false;
}

} // namespace game

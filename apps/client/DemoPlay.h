#pragma once
// What the client program adds for scripted runs (the demo, the end-to-end test): the conditions an input
// script can wait for, and the closing picture of what the player sees.

#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {
class Engine;
}
namespace game {
class PlayerAttackComponent;
class VorlikItem;
}

namespace client {

// What an input script's "expect <name>[:<argument>]" waits for, and what its "do <name> [argument]" runs.
using Conditions = std::map<std::string, std::function<bool(const std::string&)>, std::less<>>;
using Actions = std::map<std::string, std::function<bool(const std::string&)>, std::less<>>;

// Before the first scene loads: forgets the arrival point of an earlier run.
void installDemoPlay(engine::Engine& engine);

// "online": the world hub is logged in and in the room of the scene it went online in.
// "walked": the local player has moved at least a metre since "online" first held in this world scene.
Conditions demoConditions(engine::Engine& engine);

// "configured": the local player carries a character settings text (a look from the avatar room).
// "saved": the game server accepted a save of the player's state in this run ("saved>=N": N saves).
// "saveSettled": a save was accepted and none is waiting for its delay or uploading.
// "resumed": the player's saved state was applied at the start of the world scene.
// Actions "do" runs: "travel <scene>" sends the local player to the scene online, as a scene exit would.
Actions demoActions(engine::Engine& engine);

// "<name><op><number>" of a condition's argument ("Apple>=2", "<50"): op is one of < <= == = != >= >.
struct Comparison {
    std::string name, op;
    double value = 0;
    bool holds(double actual) const;
};
// The parts, none when the text is not such a comparison.
std::optional<Comparison> comparison(const std::string& text);

// A condition "<op><number>" on a figure of the local player, false without one.
std::function<bool(const std::string&)> playerFigure(double (*read)(const game::PlayerAttackComponent&));

// A text as the player reads it: colour tags ("[RRGGBB]", "[-]") and "<...>" markup left out.
std::string plainText(const std::string& line);

// Every area of play adds the conditions and actions its journeys check, each in a file of its own
// (Checks<Area>.cpp); this adds them all.
void addAreaChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addFightChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addPumpChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addItemChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addArsenalChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addPlaceChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addQuestChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addEconomyChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addStartupChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);
void addJourneyChecks(engine::Engine& engine, Conditions& conditions, Actions& actions);

// An item lies loose in the world: not worn or held (no parent), not in a bag (bagged items have no parent
// either; they sit on the hidden layer), in play and not on its way out.
bool liesLoose(const game::VorlikItem& item);

// Where the nearest NPC of that name in play stands, alive or beaten (by ground distance from `from`); without
// one, the nearest AI enemy standing, item of that name lying loose in the world, place of that name, or
// another player of that user name.
std::optional<glm::vec3> nearestNamedSpot(engine::Engine& engine, const std::string& name, const glm::vec3& from);

// The end of a scripted run: the screen as the player sees it and the message log.
void printWhatThePlayerSees(engine::Engine& engine);

} // namespace client

#pragma once
// What the client program adds for scripted runs (the demo, the end-to-end test): the conditions an input
// script can wait for, and the closing picture of what the player sees.

#include <functional>
#include <map>
#include <string>

namespace engine {
class Engine;
}

namespace client {

// Before the first scene loads: forgets the arrival point of an earlier run.
void installDemoPlay(engine::Engine& engine);

// "online": the world hub is logged in and in the room of the scene it went online in.
// "walked": the local player has moved at least a metre since "online" first held in this world scene.
std::map<std::string, std::function<bool()>, std::less<>> demoConditions(engine::Engine& engine);

// "configured": the local player carries a character settings text (a look from the avatar room).
// "saved": the game server accepted a save of the player's state in this run.
// "resumed": the player's saved state was applied at the start of the world scene.
// Actions "do" runs: "travel <scene>" sends the local player to the scene online, as a scene exit would.
std::map<std::string, std::function<bool(const std::string&)>, std::less<>> demoActions(engine::Engine& engine);

// The end of a scripted run: the screen as the player sees it and the message log.
void printWhatThePlayerSees(engine::Engine& engine);

} // namespace client

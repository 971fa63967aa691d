#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace client {

struct StartupOptions {
    // The content server's port file (JSON: "primary", "secondary", "fallback" base addresses and, for
    // HTTPS, "ca": the trust anchor to use). Empty: the hosts the build is made with.
    std::string contentPortsFile;
    std::string caFile;          // a trust anchor for HTTPS besides the port file's
    std::string firstScene;      // empty: the build's first scene
    int gamePort = 0;            // the game server's port; 0: the build's
};

// What the start-up keeps alive for the run; dropped before the engine.
class Session {
public:
    virtual ~Session() = default;
    // The scene the client opens first.
    virtual const std::string& firstScene() const = 0;
    // Under a fixed clock frames do not wait for the network: this lets sockets with requests in flight
    // answer for up to `ms` milliseconds between frames.
    virtual void waitForNetwork(int ms) = 0;
};

// Everything between making the engine and loading the first scene: the game's types, localisation,
// the display, web services and content hosts. Null (with the reason logged) when it cannot start.
std::unique_ptr<Session> startup(engine::Engine& engine, const StartupOptions& options);

} // namespace client

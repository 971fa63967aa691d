/*
 * Prepares the client to load its first scene and returns the session that keeps the web services
 * alive. The screen size and the content hosts are settled first, because the port file may
 * replace the certificate file that the web services are built with. One data folder holds both
 * the bundle cache and the device id. In a game build the type registrations, port, device id,
 * texts and content addresses follow. The result is null when a port file was named but cannot be
 * used.
 */
#include "Startup.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/web/WebServices.h"
#include "engine/world/Quality.h"

#ifdef MARROWBY_WITH_GAME
#include "core/NewsFeed.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "l10n/Localization.h"
#include "net/NetworkCore.h"
#include "net/StartScreenButtons.h"
#include "services/PlatformServices.h"
#include "ui/Screen.h"
#endif

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace client {

namespace {

constexpr const char* FIRST_SCENE = "Boot";

class ClientSession : public Session {
public:
    std::string first;
    std::unique_ptr<engine::WebServices> web;
    const std::string& firstScene() const override { return first; }
    // Returns at once when no request is active, so the caller spends the wait only while a
    // transfer is under way.
    void waitForNetwork(int ms) override {
        if (web && web->web().activeCount() > 0) web->web().waitAndPoll(ms);
    }
};

struct ContentHosts {
    std::string primary, secondary, fallback, ca;
};

std::optional<ContentHosts> readPortFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::errorf("cannot read the content port file {}", path);
        return std::nullopt;
    }
    // With exceptions turned off, malformed JSON yields a discarded value that is not an object,
    // so it takes the same error path as a missing primary host.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("primary") || !doc["primary"].is_string()) {
        engine::Log::errorf("the content port file {} names no primary host", path);
        return std::nullopt;
    }
    // A key that is absent or holds something other than a string reads as empty, which lets the
    // secondary host fall back to the primary.
    auto text = [&](const char* key) {
        return doc.contains(key) && doc[key].is_string() ? doc[key].get<std::string>() : std::string();
    };
    ContentHosts hosts{text("primary"), text("secondary"), text("fallback"), text("ca")};
    if (hosts.secondary.empty()) hosts.secondary = hosts.primary;
    return hosts;
}

// The phone's own identifier: made on the first launch and kept in its data folder, so that two phones (two
// data folders) are two devices to the servers and a later launch on the same phone is the same one.
std::string deviceIdOf(const std::filesystem::path& data) {
    const std::filesystem::path file = data / "device-id";
    std::string id;
    // An id is kept only if its first line has 8 to 64 characters; an empty or damaged file gets a
    // new id written over it.
    if (std::ifstream in(file); in && std::getline(in, id) && id.size() >= 8 && id.size() <= 64) return id;
    std::random_device random;
    // Two 32-bit numbers at eight hex digits each make 16 characters, plus the terminator. With
    // the nine-character prefix the id is 25 long, so the length check accepts it at the next
    // launch.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%08x%08x", random(), random());
    id = std::string("headless-") + hex;
    // The error code keeps a failed folder creation from throwing. The id still serves this run,
    // but unless it reaches the disk the next launch makes another.
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    std::ofstream(file) << id << "\n";
    return id;
}

} // namespace

std::unique_ptr<Session> startup(engine::Engine& engine, const StartupOptions& options) {
    auto session = std::make_unique<ClientSession>();
    session->first = options.firstScene.empty() ? FIRST_SCENE : options.firstScene;

    // The headless display is the device's screen.
    const engine::Device& device = engine.device();
    engine::Screen::setResolution(device.resolutionWidth, device.resolutionHeight, device.fullScreen);

    engine::WebServicesOptions web;
    web.web.caFile = options.caFile;
    std::optional<ContentHosts> hosts;
    if (!options.contentPortsFile.empty()) {
        hosts = readPortFile(options.contentPortsFile);
        if (!hosts) return nullptr;
        if (!hosts->ca.empty()) web.web.caFile = hosts->ca;
    }
    const std::filesystem::path data = device.dataPath.empty()
                                           ? std::filesystem::temp_directory_path() / "marrowby-client"
                                           : std::filesystem::path(device.dataPath);
    web.cacheFolder = data / "bundles";
    session->web = std::make_unique<engine::WebServices>(engine, web);

#ifdef MARROWBY_WITH_GAME
    game::ZELUtil::registerTypes();
    game::registerRemoteContentTypes();
    game::registerStartScreenTypes();
    // Zero or a negative port leaves the built-in default in place.
    if (options.gamePort > 0) game::NetworkCore::defaultTcpPort = options.gamePort;
    game::PlatformServices::deviceId = deviceIdOf(data);
    ui::setScreenSize({static_cast<float>(device.resolutionWidth), static_cast<float>(device.resolutionHeight)});
    for (const std::string& problem : l10n::Localization::shared().loadFolder("content/l10n"))
        engine::Log::warning(problem);
    // A run without a content server stays on loopback rather than asking the network for the built names.
    if (!hosts) hosts = ContentHosts{"https://127.0.0.1:18080", "https://127.0.0.1:18081", "", ""};
    {
        // The hosts are set by now on either path. Paths are appended to the primary as it stands,
        // so it needs its scheme and no trailing slash.
        auto& h = game::RemoteContent::hosts();
        h.configAddress = hosts->primary + "/config.json";
        h.testConfigAddress = hosts->primary + "/testconfig.json";
        h.primaryContentHost = hosts->primary;
        h.secondaryContentHost = hosts->secondary;
        engine::Log::infof("content hosts: {} and {}", h.primaryContentHost, h.secondaryContentHost);
    }
#endif
    return session;
}

} // namespace client

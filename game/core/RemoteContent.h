#pragma once

#include "core/ContentBundles.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AssetBundle;
class Routine;
} // namespace engine

namespace game {

class AssetLoaderUI;

// The remote configuration document, the text downloads (configuration, news) and the content bundles.
// Class-wide only; its downloads run as routines on the utility service's object, which outlives scenes.
class RemoteContent {
public:
    RemoteContent() = delete;

    using Action = std::function<void()>;
    using TextCallback = std::function<void(const std::string& text)>;
    // Runs once when a bundle load ends: true when the requested bundle (and what it depends on) is
    // there or not needed, false when it could not be loaded.
    using BundleAction = std::function<void(bool loaded)>;

    // Addresses the build is made with: the configuration document's (production and test service), and the
    // two content hosts (scheme and host, no trailing "/"). All HTTPS. The app or a test may put others in
    // place before the first download.
    struct Hosts {
        std::string configAddress = "https://content.marrowby.example/config/config.json";
        std::string testConfigAddress = "https://content-test.marrowby.example/config/config.json";
        std::string primaryContentHost = "https://content.marrowby.example";
        std::string secondaryContentHost = "https://content2.marrowby.example";
    };
    static Hosts& hosts();

    static constexpr int TEXT_MAX_RETRIES = 14;     // 15 attempts in all
    static constexpr int BUNDLE_MAX_RETRIES = 10;   // 11 attempts in all
    static constexpr double RETRY_DELAY_SECONDS = 2;
    static constexpr const char* LOADING_TITLE = "Loading...";
    static constexpr const char* BUNDLE_CACHE_PREF = "bndleCache";

    // Sets the panel from a download's progress: past 1% its title turns to "Loading...".
    static void updateLoaderPanel(AssetLoaderUI& panel, float progress);

    // ---- configuration document
    static void ensureConfig(Action action, bool reload);
    static void doGetConfigJson(Action action);
    // False (the document left as it was, a blocking message shown) when the text is not a JSON object.
    static bool parseConfig(std::string_view text);
    static std::string getConfigAddress();
    static const nlohmann::json* getConfig();
    static const nlohmann::json* getPlatformConfig();
    static int getConfigInt(std::string_view key);
    static float getConfigFloat(std::string_view key);
    static bool getConfigBool(std::string_view key);
    static std::optional<std::string> getConfigString(std::string_view key);
    static const nlohmann::json* getConfigTable(std::string_view key);
    static std::optional<std::string> getConfigUrlValue();
    static std::string getNewsUrl();
    static std::optional<std::string> getFallbackBundleDomain();
    static std::string getMainBundleDomain();

    static std::optional<nlohmann::json> config;
    static std::string platformKey;
    static bool isTrackingOn;

    // ---- text downloads
    static void downloadText(std::string address, TextCallback callback);
    static engine::Routine doGetText(std::string address, TextCallback callback);
    // The address with everything before the first "/" from its ninth character on replaced by host.
    static std::string replaceHost(std::string_view address, std::string_view host);

    // ---- bundles
    static void loadBundle(std::string key, BundleAction action, bool reloadConfig = false);
    static void reloadBundle(std::string key);
    static void unloadBundle(std::string key);
    static bool hasBundle(std::string key);
    static std::string getBundleUrl(std::string key);
    static std::string getBundlePath(std::string key);
    static std::uint32_t getBundleVersion(std::string key);
    static std::uint32_t getBundleCrc(std::string key);
    static std::optional<std::vector<std::string>> getBundleDependencies(std::string key);
    static bool isBundleCompressed(std::string key);
    static void clearBundleCache(std::string key);
    static void clearAllCache();
    static bool isMainBundleLoaded();
    static AssetLoaderUI* showLoaderUI();
    // The address a bundle path stands for; none when the path is of no usable form.
    static std::optional<std::string> bundleAddress(std::string_view path);

    static std::map<std::string, std::shared_ptr<engine::AssetBundle>, std::less<>> bundleMap;
    static bool isBundleFailed;

    // The blocking message of a final failure: its OK quits the application. `reuse` takes an open message
    // box instead of making a new one.
    static void showQuitMessage(const std::string& text, bool reuse);
    // Tests may take the message instead of a message box.
    static std::function<void(const std::string& text, bool reuse)> quitMessageHook;

    // Forgets everything held for the run (tests).
    static void resetRun();

private:
    static engine::Routine loadBundleList(std::vector<std::string> keys, BundleAction action);
    static void storeBundle(const std::string& key, std::shared_ptr<engine::AssetBundle> bundle,
                            std::uint32_t version);
    static const nlohmann::json* bundleEntry(std::string_view key);
};

} // namespace game

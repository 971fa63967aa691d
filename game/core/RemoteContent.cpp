/*
 * Reads a JSON configuration, from the web or a test asset, and uses it to find, check and load
 * asset bundles. Calls pass through ensureConfig first, since addresses, versions and checksums
 * come out of the document held in the static config. loadBundle then hands a bundle and its
 * dependencies to the routine loadBundleList, which reads each from a local file or downloads it
 * with retries and files it through storeBundle. State is static and shared by the whole run until
 * resetRun clears it. Failures that stop the game end in showQuitMessage.
 */
#include "core/RemoteContent.h"

#include "core/AssetLoaderUI.h"
#include "core/NewsFeed.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/web/BundleArchive.h"
#include "engine/web/WebServices.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "ui/MessageUI.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game {

// Pointers handed out by getConfig, getPlatformConfig, getConfigTable and bundleEntry point into
// this document. They dangle once ensureConfig reloads it, parseConfig replaces it or resetRun
// clears it, so do not keep them across a wait.
std::optional<nlohmann::json> RemoteContent::config;
std::string RemoteContent::platformKey = "editor";
bool RemoteContent::isTrackingOn = false;   // off until the configuration has been read
// The transparent comparator lets the map be searched with a string_view without building a string
// first.
std::map<std::string, std::shared_ptr<engine::AssetBundle>, std::less<>> RemoteContent::bundleMap;
// Set when a web bundle has used up its retries. From then on loadBundleList gives up on bundles
// that need loading instead of trying again, until resetRun clears it.
bool RemoteContent::isBundleFailed = false;
std::function<void(const std::string&, bool)> RemoteContent::quitMessageHook;

namespace {

// The character goes through unsigned char because std::tolower is undefined for negative values,
// which a plain char can hold for non-ASCII bytes.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && lower(std::string(s.substr(0, prefix.size()))) == lower(std::string(prefix));
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The text a value reads as: strings as they are, numbers as decimals (a whole double without its
// fraction), booleans as "True"/"False". Tables, lists and null have no text form here.
std::optional<std::string> textForm(const nlohmann::json& v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_unsigned())
        return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer())
        return std::to_string(v.get<std::int64_t>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Whole doubles lose their fraction so that the integer readers accept them: 3.0 becomes
        // "3" and reads as 3, while 2.5 stays "2.5" and getConfigInt returns 0 for it. The bound
        // of 1e15 keeps the cast well inside the range of long long.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e15)
            return fmt::format("{}", static_cast<long long>(d));
        return fmt::format("{}", d);
    }
    if (v.is_boolean())
        return v.get<bool>() ? "True" : "False";
    return std::nullopt;
}

// Accepts a text only when all of it is one number, apart from outer spaces and a leading plus,
// which from_chars itself would refuse. " +12 " gives 12; "12a", an empty text and a value too
// large for T give nullopt, and so does "-1" for an unsigned T.
template <class T>
std::optional<T> parseNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

// A null table is allowed and gives null, so lookups can be chained without a test at each step:
// with no configuration, getPlatformConfig, bundleEntry and the getters built on them all come out
// empty.
const nlohmann::json* member(const nlohmann::json* table, std::string_view key) {
    if (!table || !table->is_object())
        return nullptr;
    const auto it = table->find(key);
    return it == table->end() ? nullptr : &*it;
}

std::string appVersion() { return engine::Engine::current().device().appVersion; }

std::shared_ptr<ZELDevConfig> devConfig() { return ZELUtil::getDevConfig(); }

bool isTestServer() {
    const auto dev = devConfig();
    return dev && dev->isTestServer;
}

bool isRealEstateKey(std::string_view key) {
    return startsWithNoCase(key, "BD_") || startsWithNoCase(key, "ST_") || startsWithNoCase(key, "Suite0");
}

// Destroys the panel's whole game object, not just the component. A reference that is already
// empty is fine, so callers need not check whether a panel was ever made.
void destroyPanel(engine::Ref<AssetLoaderUI>& panel) {
    if (AssetLoaderUI* p = panel.get())
        engine::Engine::current().destroy(&p->gameObject());
    panel.reset();
}

// Decides in loadBundleList between a download and a file read; an address without one of these
// schemes is taken as a local path.
bool isWebAddress(std::string_view address) {
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

} // namespace

RemoteContent::Hosts& RemoteContent::hosts() {
    static Hosts h;
    return h;
}

// Puts the static state back to its starting values. The bundles are withdrawn from LoadedBundles
// and unloaded before the map is cleared, because the map supplies the keys and pointers for both
// steps.
void RemoteContent::resetRun() {
    for (auto& [key, bundle] : bundleMap) {
        LoadedBundles::remove(key);
        if (bundle)
            bundle->unload(false);
    }
    bundleMap.clear();
    config.reset();
    platformKey = "editor";
    isTrackingOn = false;
    isBundleFailed = false;
    quitMessageHook = nullptr;
    hosts() = Hosts{};
}

// ---- configuration document

void RemoteContent::ensureConfig(Action action, bool reload) {
    // With reload the old document is dropped at once, so until the new one has been parsed the
    // getters return their empty values.
    if (reload)
        config.reset();
    // With a document at hand the action runs before this call returns; otherwise it runs later,
    // after the download. Callers must cope with both. If fetching or parsing fails, the action is
    // not called.
    if (config) {
        if (action)
            action();
        return;
    }
    doGetConfigJson(std::move(action));
}

void RemoteContent::doGetConfigJson(Action action) {
    const auto dev = devConfig();
    // A test document replaces the download entirely and is parsed within this call.
    if (dev && dev->useTestJsonFile && dev->testJsonConfig) {
        if (parseConfig(dev->testJsonConfig->text) && action)
            action();
        return;
    }
    downloadText(getConfigAddress(), [action = std::move(action)](const std::string& text) {
        if (parseConfig(text) && action)
            action();
    });
}

bool RemoteContent::parseConfig(std::string_view text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and is handled together with valid JSON that is not an object.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        // Start-up cannot go on without a document; tell the player rather than stop without a word.
        engine::Log::error("Remote configuration is not a JSON object");
        showQuitMessage("The game configuration could not be read. Please try again later.", true);
        return false;
    }
    // The new document is stored before the platform lookup below, because getPlatformConfig reads
    // both config and platformKey.
    config = std::move(doc);

    const std::string& platform = engine::Engine::current().device().platform;
    platformKey = "editor";
    if (platform == "android")
        platformKey = "android";
    else if (platform == "ios")
        platformKey = "ios";

    const auto dev = devConfig();
    if (dev && dev->isAmazonVersion) {
        if (const auto* flag = member(getPlatformConfig(), "skRg-" + appVersion()); flag && flag->is_boolean())
            GameStart::isSkipRegistration = flag->get<bool>();
    }
    // Only the presence of the key counts: a document holding "noTrack" with the value false still
    // turns tracking off.
    isTrackingOn = !config->contains("noTrack");
    return true;
}

std::string RemoteContent::getConfigAddress() {
    return isTestServer() ? hosts().testConfigAddress : hosts().configAddress;
}

const nlohmann::json* RemoteContent::getConfig() { return config ? &*config : nullptr; }

const nlohmann::json* RemoteContent::getPlatformConfig() {
    const auto* table = member(getConfig(), platformKey);
    return table && table->is_object() ? table : nullptr;
}

// Number texts count as numbers here, so 12 and "12" both give 12. A missing key, a fraction, a
// boolean or an out-of-range value gives 0, which the caller cannot tell from a configured 0.
int RemoteContent::getConfigInt(std::string_view key) {
    const auto* v = member(getConfig(), key);
    const auto text = v ? textForm(*v) : std::nullopt;
    return text ? parseNumber<int>(*text).value_or(0) : 0;
}

float RemoteContent::getConfigFloat(std::string_view key) {
    const auto* v = member(getConfig(), key);
    const auto text = v ? textForm(*v) : std::nullopt;
    return text ? parseNumber<float>(*text).value_or(0.0f) : 0.0f;
}

// Stricter than the number getters: only a JSON boolean counts, so the text "true" or the number 1
// reads as false.
bool RemoteContent::getConfigBool(std::string_view key) {
    const auto* v = member(getConfig(), key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<std::string> RemoteContent::getConfigString(std::string_view key) {
    const auto* v = member(getConfig(), key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

const nlohmann::json* RemoteContent::getConfigTable(std::string_view key) {
    const auto* v = member(getConfig(), key);
    return v && v->is_object() ? v : nullptr;
}

std::optional<std::string> RemoteContent::getConfigUrlValue() {
    const auto* v = member(getConfig(), "url");
    return v ? textForm(*v) : std::nullopt;
}

std::string RemoteContent::getNewsUrl() {
    const auto* v = member(getConfig(), "newsURL");
    return v ? textForm(*v).value_or("") : "";
}

std::optional<std::string> RemoteContent::getFallbackBundleDomain() { return getConfigString("fallbackBundleDomain"); }

std::string RemoteContent::getMainBundleDomain() {
    // A player without a known country is compared as "n/a", so the list can cover such players by
    // naming that text. The comparison is exact, including case.
    const std::string country = PlayerAttackComponent::country.value_or("n/a");
    if (const auto* list = member(getConfig(), "countryWithForcedFallbackDomain"); list && list->is_array()) {
        for (const auto& c : *list) {
            if (c.is_string() && c.get_ref<const std::string&>() == country)
                return getFallbackBundleDomain().value_or("");
        }
    }
    const auto* main = member(getConfig(), "mainBundleDomain");
    return main ? textForm(*main).value_or("") : "";
}

// ---- text downloads

std::string RemoteContent::replaceHost(std::string_view address, std::string_view host) {
    const std::size_t slash = address.size() > 8 ? address.find('/', 8) : std::string_view::npos;
    if (slash == std::string_view::npos)
        return std::string(host);
    return std::string(host) + std::string(address.substr(slash));
}

// The routine runs on the ZELUtil instance. Without one nothing is fetched and the callback is not
// called.
void RemoteContent::downloadText(std::string address, TextCallback callback) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) {
        engine::Log::error("Error while loading");
        return;
    }
    util->startRoutine(doGetText(std::move(address), std::move(callback)));
}

// Address and callback are taken by value because the routine goes on after its caller has
// returned. The callback is called only on success.
engine::Routine RemoteContent::doGetText(std::string address, TextCallback callback) {
    for (int retry = 0;;) {
        // Looked up again for each attempt, since the services may have gone away during the wait
        // before a retry.
        engine::WebServices* web = engine::WebServices::currentOrNull();
        if (!web) {
            engine::Log::error("Error while loading");
            co_return;
        }
        auto request = web->get(address);
        co_await request;
        if (request->succeeded()) {
            engine::Log::error("Got text");
            if (callback)
                callback(std::string(request->text()));
            co_return;
        }
        engine::Log::error("Error while loading");
        ++retry;
        if (retry <= TEXT_MAX_RETRIES) {
            // The first attempt uses the address as given; retries 1, 3 and so on go to the
            // primary host, 2, 4 and so on to the secondary. Only the host changes, so replacing
            // it repeatedly keeps the path intact.
            address = replaceHost(address, retry % 2 == 1 ? hosts().primaryContentHost : hosts().secondaryContentHost);
            co_await engine::seconds(RETRY_DELAY_SECONDS);
            continue;
        }
        PlatformServices::logEvent(std::string("urlTxtError") + (address.ends_with("txt") ? "news" : "json"));
        // The last ten characters are enough to tell which file failed without showing the whole
        // address.
        const std::string tail = address.size() > 10 ? address.substr(address.size() - 10) : address;
        showQuitMessage(fmt::format("Retrying to connect ({}).  Please check that internet connection is strong. {}: {}",
                                    retry, request->error(), tail),
                        true);
        co_return;
    }
}

// A hook takes the message over completely, so no box is created. Otherwise reuse puts the text
// into an existing MessageUI when there is one, and false makes a new box. The button of the
// message quits the game.
void RemoteContent::showQuitMessage(const std::string& text, bool reuse) {
    if (quitMessageHook) {
        quitMessageHook(text, reuse);
        return;
    }
    MessageUI* box = reuse ? ZELUtil::findOrCreate<MessageUI>() : ZELUtil::instantiate<MessageUI>();
    if (!box) {
        engine::Log::error(text);
        return;
    }
    box->addMessage(text, [] { engine::Engine::current().quit(); }, false);
    box->setBlocking(true);
}

// ---- bundles

const nlohmann::json* RemoteContent::bundleEntry(std::string_view key) {
    const auto* entry = member(getPlatformConfig(), key);
    return entry && entry->is_object() ? entry : nullptr;
}

// Returns the raw configured value, which may carry a version after a comma; getBundlePath cuts
// that off. An address listed under the exact app version wins over "default". It also switches
// the cache's compression setting when the entry has one, so a plain lookup has a side effect.
std::string RemoteContent::getBundleUrl(std::string key) {
    const auto* entry = bundleEntry(lower(std::move(key)));
    if (!entry)
        return "";
    if (const auto* c = member(entry, "compression"); c && c->is_boolean()) {
        if (auto* web = engine::WebServices::currentOrNull())
            web->cache().setCompression(c->get<bool>());
    }
    const auto* chosen = member(entry, appVersion());
    if (!chosen)
        chosen = member(entry, "default");
    std::string url = chosen ? textForm(*chosen).value_or("") : "";
    if (isTestServer()) {
        // The replacement is 12 characters long, so the search goes on behind the inserted text.
        // "/testbundle/" does not itself contain "/bundle/", so nothing is replaced twice.
        for (std::size_t at = url.find("/bundle/"); at != std::string::npos; at = url.find("/bundle/", at + 12))
            url.replace(at, 8, "/testbundle/");
    }
    return url;
}

std::string RemoteContent::getBundlePath(std::string key) {
    const std::string url = getBundleUrl(std::move(key));
    return url.substr(0, url.find(','));
}

// The version after the first comma goes before the entry's "ver" field: "/bundle/city,12,x" gives
// 12. If that part is not a number the result is 0, and "ver" is not consulted.
std::uint32_t RemoteContent::getBundleVersion(std::string key) {
    key = lower(std::move(key));
    const std::string url = getBundleUrl(key);
    if (const auto comma = url.find(','); comma != std::string::npos) {
        const auto next = url.find(',', comma + 1);
        const std::string part = url.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        return parseNumber<std::uint32_t>(part).value_or(0);
    }
    if (const auto* ver = member(bundleEntry(key), "ver")) {
        if (const auto text = textForm(*ver))
            return parseNumber<std::uint32_t>(*text).value_or(0);
    }
    return 0;
}

std::uint32_t RemoteContent::getBundleCrc(std::string key) {
    const auto* entry = bundleEntry(lower(std::move(key)));
    if (!entry)
        return 0;
    const std::string version = appVersion();
    // The checksum must belong to the address getBundleUrl picks. When the entry lists app version
    // 1.4, only "1.4CRC" is read, with no fall back to "defaultCRC". The result 0 means there is
    // none, and loadBundleList refuses such a bundle.
    const auto* crc = member(entry, member(entry, version) ? version + "CRC" : std::string("defaultCRC"));
    const auto text = crc ? textForm(*crc) : std::nullopt;
    return text ? parseNumber<std::uint32_t>(*text).value_or(0) : 0;
}

std::optional<std::vector<std::string>> RemoteContent::getBundleDependencies(std::string key) {
    const auto* dep = member(bundleEntry(lower(std::move(key))), "dep");
    if (!dep || !dep->is_array())
        return std::nullopt;
    std::vector<std::string> keys;
    for (const auto& d : *dep) {
        if (d.is_string())
            keys.push_back(d.get<std::string>());
        else
            engine::Log::warning("Bundle dependency that is not a text ignored");
    }
    return keys;
}

// Bundles count as compressed unless the entry says false; a missing or non-boolean setting means
// true.
bool RemoteContent::isBundleCompressed(std::string key) {
    const auto* c = member(bundleEntry(lower(std::move(key))), "compression");
    return !c || !c->is_boolean() || c->get<bool>();
}

bool RemoteContent::hasBundle(std::string key) { return !getBundlePath(std::move(key)).empty(); }

bool RemoteContent::isMainBundleLoaded() { return bundleMap.contains("mainbundle"); }

void RemoteContent::clearBundleCache(std::string key) {
    const auto* entry = bundleEntry(lower(std::move(key)));
    if (!entry)
        return;
    const auto* def = member(entry, "default");
    std::string address = def ? textForm(*def).value_or("") : "";
    // The cache knows the file by its address without the version part.
    address = address.substr(0, address.find(','));
    // Keeps what follows the last slash: "/bundle/a/city,7" has become "/bundle/a/city" above and
    // now gives "city". An address without a slash is used whole.
    const std::string name = address.substr(address.rfind('/') == std::string::npos ? 0 : address.rfind('/') + 1);
    engine::WebServices* web = engine::WebServices::currentOrNull();
    if (web && web->cache().clearCache(name))
        engine::Log::error("clearBundleCache DONE: " + name);
    else
        engine::Log::error("clearBundleCache FAIL: " + name);
}

void RemoteContent::clearAllCache() {
    ensureConfig(
        [] {
            const auto* table = getPlatformConfig();
            if (!table)
                return;
            for (const auto& [key, value] : table->items()) {
                // The platform table also holds plain settings next to the bundle entries; only
                // objects are bundles.
                if (value.is_object())
                    clearBundleCache(key);
            }
        },
        false);
}

AssetLoaderUI* RemoteContent::showLoaderUI() {
    registerRemoteContentTypes();
    engine::GameObject* go = engine::Engine::current().instantiate(AssetLoaderUI::TEMPLATE_PATH);
    AssetLoaderUI* panel = go ? go->getComponent<AssetLoaderUI>() : nullptr;
    if (!panel) {
        engine::Log::warningf("{} is missing", AssetLoaderUI::TEMPLATE_PATH);
        return nullptr;
    }
    panel->setTitle(MessageUI::translate(LOADING_TITLE));
    return panel;
}

void RemoteContent::updateLoaderPanel(AssetLoaderUI& panel, float progress) {
    // The title changes back only once data is arriving, so a "Retrying...(1)" title stays
    // readable while the new attempt is still connecting.
    if (progress > 0.01f)
        panel.setTitle(LOADING_TITLE);
    panel.setProgress(progress);
}

// Knows three forms: a leading slash is a path on the main bundle domain, the other two are local
// folders. Anything else, including an empty path, gives nullopt.
std::optional<std::string> RemoteContent::bundleAddress(std::string_view path) {
    const engine::Device& device = engine::Engine::current().device();
    if (path.starts_with("/"))
        return getMainBundleDomain() + std::string(path);
    // The local forms name files on the phone: never outside their folder.
    if (path.starts_with("AssetBundles")) {
        if (!engine::Resources::isSafePath(path))
            return std::nullopt;
        return device.dataPath + device.pathSeparator + std::string(path);
    }
    if (path.starts_with("StreamingAssets")) {
        std::string rest(path);
        // Removes the 16 characters of "StreamingAssets/", because the device path already names
        // that folder: "StreamingAssets/a/b" becomes the device path followed by "/a/b".
        if (const auto at = rest.find("StreamingAssets/"); at != std::string::npos)
            rest.erase(at, 16);
        if (rest.empty() || !engine::Resources::isSafePath(rest))
            return std::nullopt;
        return device.streamingAssetsPath + "/" + rest;
    }
    return std::nullopt;
}

void RemoteContent::loadBundle(std::string key, BundleAction action, bool reloadConfig) {
    key = lower(std::move(key));
    ensureConfig(
        [key, action = std::move(action)]() mutable {
            // A bundle already held is reported as a success at once, without comparing versions.
            // This is why reloadBundle has to unload first.
            if (bundleMap.contains(key)) {
                if (action)
                    action(true);
                return;
            }
            std::vector<std::string> keys = getBundleDependencies(key).value_or(std::vector<std::string>{});
            // The bundle itself goes last so that its dependencies are in place before it. Only
            // the dependencies listed in its own entry are added, not theirs in turn.
            keys.push_back(key);
            ZELUtil* util = ZELUtil::getInstance();
            if (!util) {
                if (action)
                    action(false);
                return;
            }
            util->startRoutine(loadBundleList(std::move(keys), std::move(action)));
        },
        reloadConfig);
}

void RemoteContent::reloadBundle(std::string key) {
    unloadBundle(key);
    // The configuration is read anew as well, so that a changed address, version or checksum takes
    // effect.
    loadBundle(std::move(key), nullptr, true);
}

void RemoteContent::unloadBundle(std::string key) {
    key = lower(std::move(key));
    const auto it = bundleMap.find(key);
    if (it == bundleMap.end())
        return;
    LoadedBundles::remove(key);
    if (it->second)
        it->second->unload(false);
    bundleMap.erase(it);
    engine::Log::info("Unloaded bundle: " + key);
}

// Keeps bundleMap and LoadedBundles in step and records the version, which loadBundleList compares
// at the next load. A caller replacing a bundle unloads the old one first, since the map entry is
// simply overwritten here.
void RemoteContent::storeBundle(const std::string& key, std::shared_ptr<engine::AssetBundle> bundle,
                                std::uint32_t version) {
    bundleMap[key] = bundle;
    LoadedBundles::set(key, std::make_shared<BundleTemplates>(bundle));
    engine::Log::info(fmt::format("bundleMap[bundleKey]={} ver: {}", key, version));
    engine::Engine::current().prefs().setInt(BUNDLE_CACHE_PREF + key, static_cast<int>(version));
}

engine::Routine RemoteContent::loadBundleList(std::vector<std::string> keys, BundleAction action) {
    bool failed = false;
    for (const std::string& key : keys) {
        engine::WebServices* web = engine::WebServices::currentOrNull();
        const std::uint32_t version = getBundleVersion(key);
        const std::string path = getBundlePath(key);
        // Set for each key, default included, so that the setting of the bundle before does not
        // carry over to one whose entry says nothing.
        if (web)
            web->cache().setCompression(isBundleCompressed(key));

        const auto address = bundleAddress(path);
        // Keys passed over here or by the developer switches below do not count as failures, so
        // the action can report true although no bundle was stored for them.
        if (!address)
            continue;   // nothing to load for this key
        const auto dev = devConfig();
        if ((dev && dev->dontLoadSectorsBundle && key.starts_with("outdoor")) ||
            (dev && dev->dontLoadBuildingBundles && isRealEstateKey(key))) {
            engine::Log::error("Skip asset: " + *address);
            continue;
        }
        const std::uint32_t crc = getBundleCrc(key);
        if (crc == 0) {
            // Content the game runs is only taken when its checksum can be checked.
            engine::Log::warning("Bundle without checksum refused: " + key);
            showQuitMessage("no checksum: " + key, false);
            failed = true;
            break;
        }
        if (isBundleFailed || !web) {
            failed = true;
            break;
        }

        engine::Prefs& prefs = engine::Engine::current().prefs();
        const std::string prefKey = BUNDLE_CACHE_PREF + key;
        if (prefs.hasKey(prefKey)) {
            const long long stored = prefs.getInt(prefKey);
            // With 6 stored and version 7 wanted the cached file is cleared; with 7 or 9 stored it
            // is kept. Negative numbers come from versions too large for the int preference:
            // 3000000000 is stored as -1294967296, and such a file is cleared each time.
            if (stored < 0 || stored < static_cast<long long>(version))
                clearBundleCache(key);
        }

        if (!isWebAddress(*address)) {
            std::string why;
            auto archive = engine::BundleArchive::readFile(*address, &why);
            // A local file does not pass through requestBundle, so its checksum is compared here,
            // before a bundle is made from it.
            if (!archive || archive->crc() != crc) {
                engine::Log::error("Bundle Error");
                showQuitMessage((archive ? std::string("checksum mismatch") : why.empty() ? std::string("unreadable bundle") : why) +
                                    ": " + key,
                                false);
                failed = true;
                break;
            }
            // A dependency may already be held from an earlier load; its old bundle is released
            // before the new one takes the key.
            unloadBundle(key);
            auto bundle = engine::AssetBundle::create(std::move(*archive), version, web->cache().workQueue());
            web->addSceneBundle(bundle);
            storeBundle(key, std::move(bundle), version);
            continue;
        }

        std::string url = *address;
        std::string title = LOADING_TITLE;
        bool loaded = false;
        for (int retry = 0;;) {
            auto request = web->requestBundle(url, version, crc);
            engine::Ref<AssetLoaderUI> panel(showLoaderUI());
            if (AssetLoaderUI* p = panel.get())
                p->setTitle(title);
            // The panel is fetched from its reference on each frame, since it may be missing or
            // destroyed while the download runs. The download goes on without it.
            while (!request->isDone()) {
                if (AssetLoaderUI* p = panel.get())
                    updateLoaderPanel(*p, request->progress());
                co_await engine::nextFrame();
            }
            if (request->isNetworkError() || request->isHttpError()) {
                engine::Log::error("Bundle Error");
                ++retry;
                if (retry <= BUNDLE_MAX_RETRIES) {
                    // Odd retries use the configured fallback domain, or the secondary host when
                    // none is configured; even retries use the secondary host.
                    const std::string host = retry % 2 == 1
                                                 ? getFallbackBundleDomain().value_or(hosts().secondaryContentHost)
                                                 : hosts().secondaryContentHost;
                    url = replaceHost(url, host);
                    co_await engine::seconds(RETRY_DELAY_SECONDS);
                    // The old panel stays up during the pause and goes just before the next
                    // attempt puts up its own, which takes over the new title.
                    destroyPanel(panel);
                    title = fmt::format("Retrying...({})", retry);
                    web = engine::WebServices::currentOrNull();
                    if (!web || isBundleFailed)
                        break;
                    continue;
                }
                PlatformServices::logEvent("bundleError" + key);
                // Only a network or HTTP failure sets this flag. A download that arrives but
                // yields no bundle fails this load alone, and a later load may try again.
                isBundleFailed = true;
                destroyPanel(panel);
                showQuitMessage(request->error() + ": " + key, false);
                break;
            }
            unloadBundle(key);
            if (auto bundle = request->bundle()) {
                storeBundle(key, bundle, version);
                loaded = true;
            } else {
                engine::Log::error("Error loading asset");
                // What the game would run failed its check: the player cannot go on without it.
                showQuitMessage("no bundle in the download: " + key, false);
            }
            destroyPanel(panel);
            break;
        }
        // One failed key ends the list. Bundles stored before it stay loaded, but the action still
        // hears false.
        if (!loaded) {
            failed = true;
            break;
        }
    }
    // The caller hears once, after the requested bundle (or the first that failed on the way).
    if (action)
        action(!failed);
}

} // namespace game

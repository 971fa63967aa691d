// The remote configuration as the content server sends it: any text is taken as the document or refused,
// every accessor answers for every key it holds, and no bundle address it names leaves the phone's folders.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/RemoteContent.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

using game::RemoteContent;

// A local bundle address lies inside its folder: what follows the folder is a safe relative path.
void staysInside(std::string_view path) {
    const auto address = RemoteContent::bundleAddress(path);
    if (!address || path.starts_with("/")) return;
    const engine::Device& device = engine::Engine::current().device();
    for (const std::string& folder : {device.dataPath + device.pathSeparator, device.streamingAssetsPath + "/"}) {
        if (address->starts_with(folder) && engine::Resources::isSafePath(address->substr(folder.size()))) return;
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Refusals warn; millions of warnings would drown the fuzzer's own report.
    static const bool quiet = (engine::Log::setConsole(false), true);
    (void)quiet;
    static engine::Engine engine;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    staysInside(text);
    RemoteContent::resetRun();
    // The blocking message of a refused document would need the screens; the refusal itself is what counts.
    RemoteContent::quitMessageHook = [](const std::string&, bool) {};
    if (!RemoteContent::parseConfig(text)) return 0;
    if (!RemoteContent::getConfig() || !RemoteContent::getConfig()->is_object()) std::abort();

    for (const auto& [key, value] : RemoteContent::getConfig()->items()) {
        (void)RemoteContent::getConfigInt(key);
        (void)RemoteContent::getConfigFloat(key);
        (void)RemoteContent::getConfigBool(key);
        (void)RemoteContent::getConfigString(key);
        (void)RemoteContent::getConfigTable(key);
    }
    (void)RemoteContent::getConfigUrlValue();
    (void)RemoteContent::getNewsUrl();
    (void)RemoteContent::getFallbackBundleDomain();
    (void)RemoteContent::getMainBundleDomain();
    if (const auto* platform = RemoteContent::getPlatformConfig(); platform && platform->is_object()) {
        for (const auto& [key, value] : platform->items()) {
            (void)RemoteContent::getBundleUrl(key);
            (void)RemoteContent::getBundleVersion(key);
            (void)RemoteContent::getBundleCrc(key);
            (void)RemoteContent::getBundleDependencies(key);
            (void)RemoteContent::isBundleCompressed(key);
            staysInside(RemoteContent::getBundlePath(key));
        }
    }
    return 0;
}

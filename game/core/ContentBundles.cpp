/*
 * Keeps one program-wide table of loaded bundles by key, and reads templates out of a bundle
 * either at once or through a load that can be polled. Both ways end in templateOf, which checks
 * the asset's kind and converts it, so they fail alike: with a null template.
 */
#include "core/ContentBundles.h"

#include "engine/Log.h"
#include "engine/web/AssetBundle.h"
#include "engine/web/WebServices.h"

namespace game {

// Built on first use, so it is ready even for callers that run during static initialisation. The
// transparent comparison lets a string_view be looked up without building a string.
std::map<std::string, std::shared_ptr<LoadedBundle>, std::less<>>& LoadedBundles::table() {
    static std::map<std::string, std::shared_ptr<LoadedBundle>, std::less<>> t;
    return t;
}

// A null bundle removes the key instead of being stored, so an entry made here has a bundle behind
// it.
void LoadedBundles::set(std::string key, std::shared_ptr<LoadedBundle> bundle) {
    if (bundle)
        table()[std::move(key)] = std::move(bundle);
    else
        remove(key);
}

void LoadedBundles::remove(std::string_view key) {
    if (auto it = table().find(key); it != table().end())
        table().erase(it);
}

// The pointer is borrowed: replacing or removing the entry may destroy the bundle, unless someone
// else shares it.
LoadedBundle* LoadedBundles::find(std::string_view key) {
    auto it = table().find(key);
    return it == table().end() ? nullptr : it->second.get();
}

void LoadedBundles::clear() { table().clear(); }

} // namespace game

namespace game {

namespace {

std::shared_ptr<const engine::Template> templateOf(const engine::AssetBundle& bundle,
                                                  const std::shared_ptr<const engine::BundleAsset>& asset) {
    // A missing asset or one of another kind gives null silently; a failed conversion is logged
    // too.
    if (!asset || asset->kind() != engine::BundleAssetKind::Template)
        return nullptr;
    std::string why;
    auto tmpl = engine::templateFromAsset(*asset, &why);
    if (!tmpl)
        engine::Log::warningf("bundle {}: {}", bundle.name(), why);
    return tmpl;
}

class BundleTemplateLoad : public BundleAssetLoad {
public:
    BundleTemplateLoad(std::shared_ptr<engine::AssetBundle> bundle, std::shared_ptr<engine::AssetLoadRequest> request)
        : bundle_(std::move(bundle)), request_(std::move(request)) {}
    // With no request the load counts as done, at progress 1 with a null asset, so a caller
    // waiting on it doesn't hang.
    bool isDone() const override { return !request_ || request_->isDone(); }
    float progress() const override { return isDone() ? 1.0f : 0.0f; }
    std::shared_ptr<const engine::Template> asset() const override {
        if (!isDone() || !request_)
            return nullptr;
        if (!converted_) {
            // Set whatever the outcome, so a failed conversion is tried and logged once, not on
            // each call.
            converted_ = true;
            result_ = templateOf(*bundle_, request_->asset());
        }
        return result_;
    }

private:
    std::shared_ptr<engine::AssetBundle> bundle_;
    std::shared_ptr<engine::AssetLoadRequest> request_;
    mutable bool converted_ = false;
    mutable std::shared_ptr<const engine::Template> result_;
};

} // namespace

bool BundleTemplates::contains(std::string_view name) const {
    return bundle_ && bundle_->kindOf(name) == engine::BundleAssetKind::Template;
}

std::shared_ptr<const engine::Template> BundleTemplates::loadAsset(std::string_view name) {
    if (!contains(name))
        return nullptr;
    return templateOf(*bundle_, bundle_->loadAsset(name));
}

std::shared_ptr<BundleAssetLoad> BundleTemplates::loadAssetAsync(std::string_view name) {
    // Without a bundle the caller still gets a load object, already finished, and needn't test for
    // null.
    if (!bundle_)
        return std::make_shared<BundleTemplateLoad>(nullptr, nullptr);
    return std::make_shared<BundleTemplateLoad>(bundle_, bundle_->loadAssetAsync(name));
}

} // namespace game

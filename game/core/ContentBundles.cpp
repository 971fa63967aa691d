#include "core/ContentBundles.h"

namespace game {

std::map<std::string, std::shared_ptr<LoadedBundle>, std::less<>>& LoadedBundles::table() {
    static std::map<std::string, std::shared_ptr<LoadedBundle>, std::less<>> t;
    return t;
}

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

LoadedBundle* LoadedBundles::find(std::string_view key) {
    auto it = table().find(key);
    return it == table().end() ? nullptr : it->second.get();
}

void LoadedBundles::clear() { table().clear(); }

} // namespace game

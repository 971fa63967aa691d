#pragma once

#include "engine/Schema.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Engine;

// An object tree as JSON:
//   {"name": "Chest", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [0,0,0], "rotation": [x,y,z,w] | "euler": [x,y,z], "scale": [1,1,1],
//    "components": [{"type": "Chest", "enabled": true, "fields": {...}}],
//    "children": [<object tree>, ...]}
struct Template {
    std::string path;
    nlohmann::json tree;
};

// Checks the shape of an object tree (types of the known keys, depth); false with the reason in `why`.
bool isValidTree(const nlohmann::json& tree, std::string& why);

// A text asset: content/resources/<path>.txt, or registered.
struct TextAsset {
    std::string name;
    std::string text;
};

template <>
struct FieldCodec<std::shared_ptr<TextAsset>> {
    static void read(std::shared_ptr<TextAsset>& v, const nlohmann::json& j, const FieldContext& ctx);
    static nlohmann::json write(const std::shared_ptr<TextAsset>& v, const FieldContext&);
};

// Templates and typed assets by path ("misc/ZELUtil"): registered ones first, then files under the
// resource folder (content/resources by default). Paths are checked: no "..", no absolute paths.
class Resources {
public:
    explicit Resources(Engine& engine);

    void setFolder(std::string folder) { folder_ = std::move(folder); cache_.clear(); }
    const std::string& folder() const { return folder_; }

    bool registerTemplate(std::string path, nlohmann::json tree);
    // From JSON text (asset bundles feed these); false, with a warning, when the text is not a tree.
    bool registerTemplateText(std::string path, std::string_view jsonText);
    void unregisterTemplate(std::string_view path);
    std::shared_ptr<const Template> loadTemplate(std::string_view path);
    bool exists(std::string_view path);

    void registerText(std::string path, std::string text);
    std::shared_ptr<TextAsset> loadText(std::string_view path);

    // Data assets: {"type": "<registered name>", "fields": {...}} as a file or registered JSON.
    bool registerAsset(std::string path, nlohmann::json description);
    std::shared_ptr<DataAsset> loadAsset(std::string_view path);
    template <class T>
    std::shared_ptr<T> loadAsset(std::string_view path) { return std::dynamic_pointer_cast<T>(loadAsset(path)); }
    // Reads an asset from its description (inline asset fields use this too).
    std::shared_ptr<DataAsset> makeAsset(const nlohmann::json& description, std::string_view name);

    // The JSON file <folder>/<path>.json; none when missing, unsafe or not JSON (with a warning).
    std::optional<nlohmann::json> loadJson(std::string_view path) { return readJsonFile(path, ".json"); }

    static bool isSafePath(std::string_view path);
    // Forgets cached file templates, texts and assets that nobody holds any more.
    void unloadUnused();

private:
    std::optional<nlohmann::json> readJsonFile(std::string_view path, std::string_view ext);

    Engine& engine_;
    std::string folder_ = "content/resources";
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> registered_;
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache_;
    std::map<std::string, std::shared_ptr<TextAsset>, std::less<>> texts_;
    std::map<std::string, nlohmann::json, std::less<>> assetDescriptions_;
    std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> assets_;
};

// A data-asset field: a path {"asset": "misc/DevConfig"} or an inline {"type": ..., "fields": ...}.
template <class T>
    requires std::is_base_of_v<DataAsset, T>
struct FieldCodec<std::shared_ptr<T>> {
    static void read(std::shared_ptr<T>& v, const nlohmann::json& j, const FieldContext& ctx);
    static nlohmann::json write(const std::shared_ptr<T>& v, const FieldContext&) {
        if (!v) return nullptr;
        return nlohmann::json{{"asset", v->assetName()}};
    }
};

} // namespace engine

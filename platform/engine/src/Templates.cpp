// Building object trees from JSON, copying live objects, and the resource registry.
#include "engine/Engine.h"
#include "engine/Json.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// A component whose fields are still to be read. `fields` points into the JSON tree being built,
// or into a merged copy of it, so that JSON must outlive the entry; null means the component came
// without fields.
struct Pending {
    Component* component;
    const ComponentType* type;
    const nlohmann::json* fields;
    GameObject* root = nullptr; // what the fields' paths start from: the object of the template they came with
};

// Validates the shape of a tree before anything is made; false with a reason.
bool validTree(const nlohmann::json& t, std::string& why, int depth = 0) {
    // Bounds the recursion here and so the nesting within one tree. Absent keys are accepted
    // throughout; only a present key of the wrong type is refused, which lets buildTree read
    // names, tags and component types without checking again.
    if (depth > 64) return why = "tree too deep", false;
    if (!t.is_object()) return why = "object expected", false;
    if (t.contains("name") && !t["name"].is_string()) return why = "name must be text", false;
    if (t.contains("tag") && !t["tag"].is_string()) return why = "tag must be text", false;
    if (t.contains("layer") && !t["layer"].is_number_integer()) return why = "layer must be a number", false;
    if (t.contains("active") && !t["active"].is_boolean()) return why = "active must be true or false", false;
    if (t.contains("template") && !t["template"].is_string()) return why = "template must be a path", false;
    if (t.contains("components")) {
        if (!t["components"].is_array()) return why = "components must be a list", false;
        for (auto& c : t["components"])
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) return why = "component without type", false;
    }
    if (t.contains("children")) {
        if (!t["children"].is_array()) return why = "children must be a list", false;
        for (auto& c : t["children"])
            if (!validTree(c, why, depth + 1)) return false;
    }
    return true;
}

// Returns false both for an absent key and for a value of the wrong shape, so a bad position
// counts as none given. Callers use `out` only after true.
template <class V>
bool readValue(const nlohmann::json& t, const char* key, V& out) {
    auto it = t.find(key);
    if (it == t.end()) return false;
    try {
        it->get_to(out);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool isValidTree(const nlohmann::json& tree, std::string& why) { return validTree(tree, why); }

// Runs in three stages: check the shape, create the objects and read their fields, then activate.
// Null comes back for a malformed tree or a root whose template cannot be built.
GameObject* Engine::build(const nlohmann::json& tree, Transform* parent, std::string_view what) {
    std::string why;
    if (!validTree(tree, why)) {
        Log::warningf("Template {} is malformed: {}", what, why);
        return nullptr;
    }
    std::vector<GameObject*> made;
    Ref<GameObject> root(buildTree(tree, parent, what, made));
    if (!root) return nullptr;
    GameObject::activateBuilt({root.get()});
    // Asked of the Ref again after activation, because awake code has run by then and the object
    // may be gone.
    return root.get();
}

std::vector<GameObject*> Engine::buildAll(const nlohmann::json& trees, std::string_view what) {
    std::string why;
    if (!trees.is_array()) {
        Log::warningf("{} is malformed: a list of objects expected", what);
        return {};
    }
    // All trees are checked before the first is built, so one malformed entry gives an empty
    // result with nothing created.
    for (auto& t : trees)
        if (!validTree(t, why)) {
            Log::warningf("{} is malformed: {}", what, why);
            return {};
        }
    std::vector<GameObject*> made;
    std::vector<Ref<GameObject>> roots;
    std::vector<GameObject*> built;
    // A tree whose template is missing leaves out only its own object.
    for (auto& t : trees)
        if (GameObject* go = buildTree(t, nullptr, what, made)) built.push_back(go);
    for (GameObject* go : built) roots.emplace_back(go);
    // Every object exists before the first awake, so awake may find the others.
    GameObject::activateBuilt(built);
    // The order of the input is kept but its positions are not: with three trees, the second
    // naming a missing template, the result holds two objects, the third tree's at index 1.
    std::vector<GameObject*> out;
    for (auto& r : roots)
        if (GameObject* go = r.get()) out.push_back(go);
    return out;
}

// Creates the objects and components first, top down, and reads the fields in a second pass.
// Nothing is activated here; the callers do that once the whole tree, or the whole list of trees,
// stands.
GameObject* Engine::buildTree(const nlohmann::json& tree, Transform* parent, std::string_view what,
                              std::vector<GameObject*>& made) {
    std::vector<Pending> pending;
    // Templates named inside the tree being expanded, so a template that names itself ends.
    std::vector<std::string> expanding;
    // A deque, because appending to it leaves references to its elements valid. `merged` and the
    // field pointers in `pending` stay in use while nested templates add more trees.
    std::deque<nlohmann::json> expanded; // the merged trees, alive until their fields are read
    // Held in a std::function so that the lambda can call itself by name. It returns null only
    // before it has created anything for that node, so a refused node leaves no half-made object.
    std::function<GameObject*(const nlohmann::json&, Transform*)> make = [&](const nlohmann::json& t, Transform* p) -> GameObject* {
        if (auto it = t.find("template"); it != t.end()) {
            // The named template's tree built in this place: the node's own pose, name, tag, layer and
            // activity win, and its components and children come after the template's.
            const std::string& path = it->get_ref<const std::string&>();
            // `expanding` is the chain of templates currently open, at most eight deep. When
            // template A, built directly, has a child naming A, the chain is still empty and A is
            // expanded once; the same child inside that expansion finds A in the chain and is left
            // out. Two siblings naming the same template are fine, as the path is popped between
            // them.
            auto named = std::find(expanding.begin(), expanding.end(), path) == expanding.end() && expanding.size() < 8
                             ? resources_->loadTemplate(path)
                             : nullptr;
            if (!named || !named->tree.is_object()) {
                Log::warningf("Template {}: cannot build the template {} it names", what, path);
                return nullptr;
            }
            // Works on a copy, since the loaded template is shared with everyone else who uses
            // that path.
            nlohmann::json& merged = expanded.emplace_back(named->tree);
            // "template" is not among these keys. `merged` thus keeps only a template key the
            // named tree has itself, and make() follows it to the next template; this node's own
            // path would be found in `expanding` and refused.
            for (const char* key : {"name", "tag", "layer", "active", "position", "rotation", "euler", "scale"})
                if (auto own = t.find(key); own != t.end()) {
                    // The pose code below prefers rotation to euler. A node giving euler over a
                    // template that gives rotation would lose its own value if the template's key
                    // stayed.
                    if (std::string_view(key) == "rotation") merged.erase("euler");
                    if (std::string_view(key) == "euler") merged.erase("rotation");
                    merged[key] = *own;
                }
            // A key the template lacks starts as null, and push_back turns null into an array, so
            // no separate case is needed.
            for (const char* key : {"components", "children"})
                if (auto own = t.find(key); own != t.end())
                    for (const auto& entry : *own) merged[key].push_back(entry);
            expanding.push_back(path);
            // Kept as an index because `pending` may reallocate while the template is built.
            const size_t first = pending.size();
            GameObject* go = make(merged, p);
            expanding.pop_back();
            // Inner templates return first and have already set their root, so the test for null
            // leaves each entry with the innermost template it came from. Entries outside any
            // template stay null and use the root of the whole tree.
            for (size_t i = first; i < pending.size(); ++i)
                if (!pending[i].root) pending[i].root = go;
            return go;
        }
        auto object = std::make_unique<GameObject>(*this, t.value("name", std::string("GameObject")));
        GameObject* go = object.get();
        // Set before the object is adopted and given components, so both steps meet an object
        // marked as under construction.
        go->building_ = true;
        made.push_back(go);
        adoptObject(std::move(object), p);
        if (auto tag = t.value("tag", std::string("Untagged")); tag != "Untagged") go->setTag(tag);
        // Out-of-range layers are pulled to the nearest end: 40 becomes 31 and -1 becomes 0.
        go->layer_ = std::clamp(t.value("layer", 0), 0, 31);
        go->activeSelf_ = t.value("active", true);
        glm::vec3 v;
        glm::quat q;
        // A pose key that is absent or unreadable leaves the transform's starting value in place.
        if (readValue(t, "position", v)) go->transform_.setLocalPosition(v);
        if (readValue(t, "rotation", q)) go->transform_.setLocalRotation(q);
        else if (readValue(t, "euler", v)) go->transform_.setLocalEulerAngles(v);
        if (readValue(t, "scale", v)) go->transform_.setLocalScale(v);
        if (auto it = t.find("components"); it != t.end()) {
            for (auto& c : *it) {
                const auto& typeName = c["type"].get_ref<const std::string&>();
                const ComponentType* type = ComponentTypes::find(typeName);
                // An unknown type costs only this component; the object, its other components and
                // its children are still built.
                if (!type) {
                    Log::warningf("Template {}: unknown component type {}", what, typeName);
                    continue;
                }
                Component& comp = go->attach(type->create(), type->hooks);
                comp.enabled_ = c.value("enabled", true);
                auto f = c.find("fields");
                // Only the address of the fields is stored. Reading them now could miss objects
                // that come later in the tree.
                pending.push_back({&comp, type, f == c.end() ? nullptr : &*f});
            }
        }
        // The result is ignored: a child whose template cannot be built has been logged and is
        // simply left out.
        if (auto it = t.find("children"); it != t.end())
            for (auto& c : *it) make(c, &go->transform_);
        return go;
    };
    GameObject* root = make(tree, parent);
    // Fields after the whole tree exists, so references inside it resolve.
    for (auto& p : pending) {
        // Paths inside a template's fields start at the object that template became, so they mean
        // the same wherever the template is placed.
        FieldContext ctx{this, p.root ? p.root : root};
        if (p.fields) p.type->fields.read(p.component, *p.fields, ctx, what);
    }
    return root;
}

GameObject* Engine::instantiate(const Template& tmpl, Transform* parent) { return build(tmpl.tree, parent, tmpl.path); }

// The local shared_ptr keeps the template alive during the build, even if its path is unregistered
// or the cache is emptied meanwhile.
GameObject* Engine::instantiate(std::string_view templatePath, Transform* parent) {
    auto t = resources_->loadTemplate(templatePath);
    if (!t) {
        Log::errorf("The Object you want to instantiate is null: {}", templatePath);
        return nullptr;
    }
    return instantiate(*t, parent);
}

// Writes the form that build() reads. The context carries `root`, so references can be written as
// paths below it. The casts are needed because FieldContext takes non-const pointers; the objects
// are only read here.
nlohmann::json Engine::serialize(const GameObject& root) const {
    FieldContext ctx{const_cast<Engine*>(this), const_cast<GameObject*>(&root)};
    std::function<nlohmann::json(const GameObject&)> write = [&](const GameObject& o) {
        nlohmann::json t = nlohmann::json::object();
        t["name"] = o.name_;
        t["tag"] = o.tag_;
        t["layer"] = o.layer_;
        t["active"] = o.activeSelf_;
        t["position"] = o.transform_.localPosition_;
        t["rotation"] = o.transform_.localRotation_;
        t["scale"] = o.transform_.localScale_;
        nlohmann::json comps = nlohmann::json::array();
        for (auto& c : o.components_) {
            // Components on their way out are skipped, as are destroyed children further down, so
            // a copy does not bring them back.
            if (c->destroying_ || !c->type_) continue;   // only registered classes can be made again
            auto* type = static_cast<const ComponentType*>(c->type_);
            comps.push_back({{"type", type->name}, {"enabled", c->enabled_}, {"fields", type->fields.write(c.get(), ctx)}});
        }
        t["components"] = std::move(comps);
        nlohmann::json children = nlohmann::json::array();
        for (Transform* ch : o.transform_.children_)
            if (!ch->gameObject().destroying_) children.push_back(write(ch->gameObject()));
        t["children"] = std::move(children);
        return t;
    };
    return write(root);
}

// With a parent, the copy keeps the original's local pose under the new parent. Without one it
// takes the world pose, so it appears where the original stands: local (1,0,0) under an unrotated,
// unscaled parent at (5,0,0) becomes (6,0,0).
GameObject* Engine::instantiate(const GameObject& original, Transform* parent) {
    nlohmann::json tree = serialize(original);
    if (!parent) {
        const Transform& t = original.transform_;
        tree["position"] = t.position();
        tree["rotation"] = t.rotation();
        tree["scale"] = t.lossyScale();
    }
    GameObject* copy = build(tree, parent, original.name_);
    // Added after build(), so awake code in the copy still sees the plain name.
    if (copy) copy->name_ = original.name_ + "(Clone)";
    return copy;
}

namespace {
// Writes a world pose into a tree's root as the local pose it has under `parent`.
void placeRoot(nlohmann::json& tree, const glm::vec3& position, const glm::quat& rotation, const Transform* parent) {
    // For an unrotated, unscaled parent at (5,0,0), the world position (7,0,0) becomes local
    // (2,0,0). The rotation is undone the same way: a parent and a target both turned 90 degrees
    // about y give no local rotation.
    glm::vec3 p = parent ? parent->inverseTransformPoint(position) : position;
    glm::quat r = parent ? glm::inverse(parent->rotation()) * rotation : rotation;
    tree["position"] = p;
    tree["rotation"] = glm::normalize(r);
    // Needed when the root names a template: the merge in buildTree handles euler after rotation,
    // so a leftover euler would replace the rotation written here.
    tree.erase("euler");
}
} // namespace

GameObject* Engine::instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation, Transform* parent) {
    // Left to build(), which refuses it with a warning. Writing a position first would turn a null
    // tree into a valid object, and would throw on other kinds.
    if (!tmpl.tree.is_object()) return build(tmpl.tree, parent, tmpl.path);
    nlohmann::json tree = tmpl.tree;
    placeRoot(tree, position, rotation, parent);
    return build(tree, parent, tmpl.path);
}

GameObject* Engine::instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
    nlohmann::json tree = serialize(original);
    placeRoot(tree, position, rotation, parent);
    // With a parent, the scale from serialize() stays as the local scale. Without one, the world
    // scale stands in for the parents the copy no longer has.
    if (!parent) tree["scale"] = original.transform_.lossyScale();
    GameObject* copy = build(tree, parent, original.name_);
    if (copy) copy->name_ = original.name_ + "(Clone)";
    return copy;
}

// ---- Resources

Resources::Resources(Engine& engine) : engine_(engine) {}

// Accepts relative paths with forward slashes whose parts are neither empty nor "." or "..":
// "ui/menu" passes, while "ui//menu", "../menu" and "/ui" are refused. Backslash and colon are
// refused as well, since Windows reads them as separator and drive mark.
bool Resources::isSafePath(std::string_view path) {
    if (path.empty() || path.size() > 512 || path.front() == '/' || path.back() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // For "ui/menu" the parts start at 0 and 3; after the last one `start` is 8, past the size of
    // 7, and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// A use count of one means the cache is the only holder. Registered templates and texts are not
// touched, because what was registered from code might have no file to be read from again.
void Resources::unloadUnused() {
    std::erase_if(cache_, [](auto& p) { return p.second.use_count() == 1; });
    std::erase_if(assets_, [](auto& p) { return p.second.use_count() == 1; });
}

bool Resources::registerTemplate(std::string path, nlohmann::json tree) {
    std::string why;
    if (!validTree(tree, why)) {
        Log::warningf("Template {} is malformed: {}", path, why);
        return false;
    }
    // `path` is copied into the template before the next line moves it into the key. Registering a
    // path again replaces the entry, while holders of the old template keep the old tree.
    auto t = std::make_shared<Template>(Template{path, std::move(tree)});
    registered_[std::move(path)] = std::move(t);
    return true;
}

bool Resources::registerTemplateText(std::string path, std::string_view jsonText) {
    // The last argument turns parse exceptions off; a failure comes back as a discarded value
    // instead.
    auto j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded()) {
        Log::warningf("Template {} is not valid JSON", path);
        return false;
    }
    return registerTemplate(std::move(path), std::move(j));
}

// Later loads of this path fall back to the cached or file version, if there is one.
void Resources::unregisterTemplate(std::string_view path) {
    if (auto it = registered_.find(path); it != registered_.end()) registered_.erase(it);
}

// A refused path or a missing file gives nullopt silently; only text that fails to parse is
// logged. The extension is appended rather than replaced, so "a.b" opens "a.b.json".
std::optional<nlohmann::json> Resources::readJsonFile(std::string_view path, std::string_view ext) {
    if (!isSafePath(path)) return std::nullopt;
    std::filesystem::path file = std::filesystem::path(folder_) / (std::string(path) + std::string(ext));
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) {
        Log::warningf("Resource {} is not valid JSON", path);
        return std::nullopt;
    }
    return j;
}

// Looks in the registered templates, then the cache, then the folder, so a registered template
// hides a file of the same path. Only the file step checks the path's form. Failures are not
// cached: each further call tries the file again, and a file added later is found.
std::shared_ptr<const Template> Resources::loadTemplate(std::string_view path) {
    if (auto it = registered_.find(path); it != registered_.end()) return it->second;
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    auto j = readJsonFile(path, ".json");
    if (!j) return nullptr;
    std::string why;
    if (!validTree(*j, why)) {
        Log::warningf("Template {} is malformed: {}", path, why);
        return nullptr;
    }
    auto t = std::make_shared<const Template>(Template{std::string(path), std::move(*j)});
    cache_[std::string(path)] = t;
    return t;
}

// Does a full load: a template that exists ends up in the cache, and a malformed file is logged
// and counts as absent.
bool Resources::exists(std::string_view path) { return loadTemplate(path) != nullptr; }

void Resources::registerText(std::string path, std::string text) {
    // The part after the last slash: "notes/intro" gives "intro", and a path without a slash is
    // used whole. It must be taken before `path` is moved below.
    auto name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    texts_[std::move(path)] = std::make_shared<TextAsset>(TextAsset{std::move(name), std::move(text)});
}

std::shared_ptr<TextAsset> Resources::loadText(std::string_view path) {
    if (auto it = texts_.find(path); it != texts_.end()) return it->second;
    if (!isSafePath(path)) return nullptr;
    std::ifstream in(std::filesystem::path(folder_) / (std::string(path) + ".txt"), std::ios::binary);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    // Stored like a registered text, so later calls return this same object without reading the
    // file again.
    registerText(std::string(path), ss.str());
    return texts_.find(path)->second;
}

bool Resources::registerAsset(std::string path, nlohmann::json description) {
    if (!description.is_object() || !description.contains("type") || !description["type"].is_string()) {
        Log::warningf("Asset {} is malformed", path);
        return false;
    }
    // Drops the asset built from an earlier description, so the next loadAsset builds a new one.
    // Those who hold the old asset keep it. The type name is looked up only then, so the type may
    // be registered after this call.
    assets_.erase(path);
    assetDescriptions_[std::move(path)] = std::move(description);
    return true;
}

std::shared_ptr<DataAsset> Resources::makeAsset(const nlohmann::json& d, std::string_view name) {
    if (!d.is_object() || !d.contains("type") || !d["type"].is_string()) {
        Log::warningf("Asset {} is malformed", name);
        return nullptr;
    }
    const DataAssetType* type = DataAssetTypes::find(d["type"].get_ref<const std::string&>());
    if (!type) {
        Log::warningf("Asset {}: unknown type {}", name, d["type"].get<std::string>());
        return nullptr;
    }
    auto asset = type->create();
    asset->assetName_ = std::string(name);
    auto f = d.find("fields");
    // A type with its own parse function accepts or rejects the fields as a whole, and gets an
    // empty object when there are none. Other types go through the field table, where a bad field
    // is logged and the rest still apply.
    if (type->parse) {
        std::string why;
        if (!type->parse(*asset, f != d.end() ? *f : nlohmann::json::object(), why)) {
            Log::warningf("Asset {} rejected: {}", name, why);
            return nullptr;
        }
        return asset;
    }
    // The context has no root object, so objectAtPath finds nothing for a path read from an
    // asset's fields.
    if (f != d.end()) type->fields.read(asset.get(), *f, FieldContext{&engine_, nullptr}, name);
    return asset;
}

// Callers of one path share one asset for as long as it stays in the cache. A registered
// description wins over a file, and a failed build is not remembered, so the next call tries
// again.
std::shared_ptr<DataAsset> Resources::loadAsset(std::string_view path) {
    if (auto it = assets_.find(path); it != assets_.end()) return it->second;
    std::optional<nlohmann::json> d;
    if (auto it = assetDescriptions_.find(path); it != assetDescriptions_.end()) d = it->second;
    else d = readJsonFile(path, ".json");
    if (!d) return nullptr;
    auto asset = makeAsset(*d, path);
    if (asset) assets_[std::string(path)] = asset;
    return asset;
}

void FieldCodec<std::shared_ptr<TextAsset>>::read(std::shared_ptr<TextAsset>& v, const nlohmann::json& j, const FieldContext& ctx) {
    Engine* e = ctx.engine ? ctx.engine : Engine::currentOrNull();
    // Cleared first, so JSON that matches neither form below, or an asset that is not found,
    // leaves the field null rather than at its old value.
    v = nullptr;
    if (!e) return;
    if (j.is_object() && j.contains("text") && j["text"].is_string())   // inline
        v = std::make_shared<TextAsset>(TextAsset{j.value("name", std::string()), j["text"].get<std::string>()});
    else if (j.is_object() && j.contains("asset") && j["asset"].is_string())
        v = e->resources().loadText(j["asset"].get<std::string>());
}

// The text itself is written, not a path. Reading it back makes a separate TextAsset and needs no
// file or registration.
nlohmann::json FieldCodec<std::shared_ptr<TextAsset>>::write(const std::shared_ptr<TextAsset>& v, const FieldContext&) {
    if (!v) return nullptr;
    return {{"name", v->name}, {"text", v->text}};
}

} // namespace engine

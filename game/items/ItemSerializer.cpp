#include "items/ItemSerializer.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>
#include <limits>

namespace game {

namespace {

template <class Int>
Int truncated(double value) {
    if (!std::isfinite(value)) return 0;
    if (value >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (value <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);  // toward zero
}

// Splits at commas, keeping empty entries.
std::vector<std::string_view> splitCommas(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

bool rootIsItem(const engine::Template& tmpl, bool (*isKind)(const VorlikItem&)) {
    const auto& tree = tmpl.tree;
    if (!tree.is_object()) return false;
    auto components = tree.find("components");
    if (components == tree.end() || !components->is_array()) return false;
    for (const auto& c : *components) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const engine::ComponentType* type = engine::ComponentTypes::find(c["type"].get<std::string>());
        if (!type || !type->create || !itemTypeIndex().count(type->type)) continue;
        // A bare instance, never attached: no hook runs.
        std::unique_ptr<engine::Component> probe = type->create();
        if (auto* item = dynamic_cast<VorlikItem*>(probe.get()); item && (!isKind || isKind(*item))) return true;
    }
    return false;
}

// The template of that name; `wrongKind` tells a template that exists but is of another kind.
std::shared_ptr<const engine::Template> itemTemplate(std::string_view name, bool (*isKind)(const VorlikItem&),
                                                     bool& wrongKind) {
    if (name.empty() || !engine::Resources::isSafePath(name) || name.find('/') != std::string_view::npos) return nullptr;
    auto tmpl = ZELUtil::loadResource(name);
    if (!tmpl) return nullptr;
    if (rootIsItem(*tmpl, isKind)) return tmpl;
    wrongKind = true;
    return nullptr;
}

} // namespace

// ---- the table

bool ItemSerializer::fromJson(std::string_view json) {
    table_.reset();
    order_.clear();
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::warning("item record is no JSON object; ignored");
        return false;
    }
    Table parsed;
    std::vector<std::string> order;
    order.reserve(doc.size());
    for (const auto& [k, v] : doc.items()) {
        if (v.is_string()) {
            parsed.emplace(k, v.get<std::string>());
        } else if (v.is_number()) {
            parsed.emplace(k, v.get<double>());
        } else {
            engine::Log::warning("item record value of " + k + " is neither text nor number; record ignored");
            return false;
        }
        order.push_back(k);
    }
    table_ = std::move(parsed);
    order_ = std::move(order);
    return true;
}

std::string ItemSerializer::toJson() const {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    if (table_) {
        for (const std::string& k : order_) {
            const Value& v = table_->find(k)->second;
            std::visit(
                [&](const auto& value) {
                    using V = std::decay_t<decltype(value)>;
                    // JSON has no infinities or NaN; they would come back as null and spoil the whole record.
                    if constexpr (std::is_same_v<V, double>) doc[k] = std::isfinite(value) ? value : 0.0;
                    else doc[k] = value;
                },
                v);
        }
    }
    return doc.dump();
}

const ItemSerializer::Table& ItemSerializer::table() const {
    static const Table none;
    return table_ ? *table_ : none;
}

bool ItemSerializer::addNew(std::string_view key, Value value) {
    if (!table_) table_.emplace();
    const bool added = table_->emplace(std::string(key), std::move(value)).second;
    assert(added && "item record key written twice");
    if (!added) {
        engine::Log::warning("item record key written twice: " + std::string(key));
        return false;
    }
    order_.emplace_back(key);
    return true;
}

void ItemSerializer::addString(std::string_view key, std::string_view text) { addNew(key, std::string(text)); }
void ItemSerializer::addFloat(std::string_view key, double value) { addNew(key, value); }
void ItemSerializer::addLong(std::string_view key, std::int64_t value) { addNew(key, value); }

void ItemSerializer::setInt(std::string_view key, std::int32_t value) {
    if (!table_) table_.emplace();
    // Replacing moves the key to the end, as a removal and a new entry would.
    if (auto it = table_->find(key); it != table_->end()) {
        table_->erase(it);
        std::erase(order_, key);
    }
    table_->emplace(std::string(key), value);
    order_.emplace_back(key);
}

template <class T>
const T* ItemSerializer::find(std::string_view key) const {
    if (!table_) return nullptr;
    auto it = table_->find(key);
    return it == table_->end() ? nullptr : std::get_if<T>(&it->second);
}

std::string ItemSerializer::getString(std::string_view key) const {
    const std::string* s = find<std::string>(key);
    return s ? *s : std::string();
}

std::int32_t ItemSerializer::getInt(std::string_view key) const {
    if (const auto* i = find<std::int32_t>(key)) return *i;
    if (const auto* l = find<std::int64_t>(key)) return static_cast<std::int32_t>(*l);
    if (const auto* d = find<double>(key)) return truncated<std::int32_t>(*d);
    return 0;
}

std::int64_t ItemSerializer::getLong(std::string_view key) const {
    if (const auto* l = find<std::int64_t>(key)) return *l;
    if (const auto* i = find<std::int32_t>(key)) return *i;
    if (const auto* d = find<double>(key)) return truncated<std::int64_t>(*d);
    return 0;
}

float ItemSerializer::getFloat(std::string_view key) const {
    const double* d = find<double>(key);
    return d ? static_cast<float>(*d) : 0.0f;
}

double ItemSerializer::getDouble(std::string_view key) const {
    const double* d = find<double>(key);
    return d ? *d : 0.0;
}

std::string ItemSerializer::itemKey(int index, std::string_view field) {
    std::string k = VorlikItem::SAVE_ITEM_LIST_PREFIX;
    k += std::to_string(index);
    k += field;
    return k;
}

// ---- whole lists

void ItemSerializer::writeItemLists(const AttackComponent& fighter) {
    std::string names;
    int index = 0;
    for (const auto& ref : fighter.itemList) {
        VorlikItem* item = ref.get();
        // A destroyed entry keeps its place, so the indexes stay those of the list.
        if (item) {
            names += item->name();
            item->saveToItemList(index, *this);
        }
        names += ',';
        ++index;
    }
    std::string equipped;
    for (const auto& ref : fighter.equippedItems) {
        int position = -1;
        for (size_t i = 0; i < fighter.itemList.size(); ++i)
            if (ref.get() && fighter.itemList[i].get() == ref.get()) position = int(i);
        equipped += std::to_string(position) + ',';
    }
    addString(SAVED_ITEM_LIST, names);
    addString(SAVED_EQUIPPED_LIST, equipped);
}

std::vector<VorlikItem*> ItemSerializer::recreateItems(AttackComponent& fighter) const {
    std::vector<VorlikItem*> created;
    const std::string nameList = getString(SAVED_ITEM_LIST);
    const std::string equippedList = getString(SAVED_EQUIPPED_LIST);
    const std::vector<std::string_view> names = splitCommas(nameList);
    for (size_t i = 0; i < names.size(); ++i) {
        // The empty entry after the last comma makes nothing and takes no place.
        if (i + 1 == names.size() && names[i].empty()) break;
        VorlikItem* item = names[i].empty() ? nullptr : instantiateItem(names[i]);
        if (item) item->loadToItemList(int(i), *this);
        created.push_back(item);
    }
    std::vector<VorlikItem*> equipped;
    for (std::string_view entry : splitCommas(equippedList)) {
        if (entry.empty() || entry == "-1") continue;
        const std::optional<int> position = parseIntText(entry);
        if (!position || *position < 0 || size_t(*position) >= created.size() || !created[size_t(*position)]) {
            engine::Log::info("saved equipped entry " + std::string(entry) + " names no item; skipped");
            continue;
        }
        equipped.push_back(created[size_t(*position)]);
    }
    VorlikItem::ignoreCapacity = true;
    std::vector<engine::Ref<VorlikItem>> refs(created.begin(), created.end());
    for (VorlikItem* item : equipped) {
        engine::Ref<VorlikItem> ref(item);
        if (ref) item->pickUp(fighter);
    }
    for (const auto& ref : refs) {
        VorlikItem* item = ref.get();
        if (!item || std::find(equipped.begin(), equipped.end(), item) != equipped.end()) continue;
        item->pickUp(fighter);
        if (VorlikItem* still = ref.get(); still && still->owner) still->placeInBag(true);
    }
    VorlikItem::ignoreCapacity = false;
    // Stacks merged away are gone; report what still exists at each position.
    for (size_t i = 0; i < created.size(); ++i) created[i] = refs[i].get();
    return created;
}

void ItemSerializer::writeEquipment(const AttackComponent& fighter) {
    int index = 0;
    for (const auto& ref : fighter.equippedItems) {
        if (EquipmentItem* item = ref.get()) item->saveToItemList(index, *this);
        ++index;
    }
}

std::string ItemSerializer::equipmentNames(const AttackComponent& fighter) {
    std::string names;
    for (const auto& ref : fighter.equippedItems) {
        if (EquipmentItem* item = ref.get()) names += item->name();
        names += ',';
    }
    return names;
}

void ItemSerializer::copyState(VorlikItem& source, VorlikItem& copy) {
    ItemSerializer record;
    record.reset();
    source.saveToItemList(0, record);
    copy.loadToItemList(0, record);
}

bool ItemSerializer::applyRecord(VorlikItem& item, std::string_view json) {
    ItemSerializer record;
    if (!record.fromJson(json)) return false;
    item.loadToItemList(0, record);
    return true;
}

VorlikItem* instantiateItem(std::string_view name, std::string_view kind, bool (*isKind)(const VorlikItem&)) {
    registerItemTypes();
    std::string used(name);
    bool wrongKind = false;
    auto tmpl = itemTemplate(used, isKind, wrongKind);
    if (!tmpl && !wrongKind) {
        const size_t blank = used.rfind(' ');
        if (blank != std::string::npos) {
            used.resize(blank);
            tmpl = itemTemplate(used, isKind, wrongKind);
        }
    }
    if (!tmpl) {
        if (wrongKind) engine::Log::info("template " + used + " is no " + std::string(kind) + "; dropped");
        else engine::Log::info("no " + std::string(kind) + " template " + std::string(name) + "; dropped");
        return nullptr;
    }
    engine::GameObject* go = engine::Engine::current().instantiate(*tmpl);
    if (!go) return nullptr;
    go->setName(std::string(name));
    VorlikItem* item = go->getComponent<VorlikItem>();
    if (item) item->resourceName = used;
    return item;
}

} // namespace game

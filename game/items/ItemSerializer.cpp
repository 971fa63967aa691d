/*
 * Holds item state as a table of typed values plus a remembered key order, and turns it into one
 * flat JSON object and back. Saving goes from the fighter's lists through saveToItemList into the
 * table and out by toJson; loading goes through fromJson, instantiateItem, loadToItemList and then
 * pickUp. The order list holds pointers to the keys inside the table, so code that adds, removes
 * or copies entries has to change both together. Item names are matched to templates through
 * findItemTemplate, which takes a template only when one of its components really is an item.
 */
#include "items/ItemSerializer.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>
#include <limits>

namespace game {

namespace {

// A number read where an integer is meant: a whole number within the type, else refused as 0 (a fraction,
// an infinity or a number past the type is no count or amount the writer kept).
template <class Int>
Int wholeOrZero(std::string_view key, double value) {
    // The upper bound is the negated minimum because the largest int64 has no exact double: it
    // rounds up to 2^63, which would then pass and overflow the cast. For int32 the bound is
    // 2147483648, so 2147483647 passes and 2147483648 reads as 0. This works for signed types
    // only.
    const bool whole = std::isfinite(value) && std::trunc(value) == value &&
                       value >= double(std::numeric_limits<Int>::min()) && value < -double(std::numeric_limits<Int>::min());
    if (whole) return static_cast<Int>(value);
    engine::Log::warning("record value " + std::string(key) + " is no whole number; read as 0");
    return 0;
}

// Splits at commas, keeping empty entries.
std::vector<std::string_view> splitCommas(std::string_view text) {
    // The entries are views into `text`, which must outlive them. "a,,b," gives "a", "", "b" and
    // "", and an empty text gives one empty entry.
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

// Looks at real classes, not at names: each listed component type is built once and tested by
// dynamic_cast, and the first item that passes `isKind` decides. A null `isKind` takes any item.
// `isKind` sees a freshly constructed object, without the values the template sets.
bool rootIsItem(const engine::Template& tmpl, bool (*isKind)(const VorlikItem&)) {
    const auto& tree = tmpl.tree;
    if (!tree.is_object()) return false;
    auto components = tree.find("components");
    if (components == tree.end() || !components->is_array()) return false;
    for (const auto& c : *components) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const engine::ComponentType* type = engine::ComponentTypes::find(c["type"].get<std::string>());
        // The item index is asked before create, so a component that is not an item type is not
        // even constructed.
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
    // Only a plain name without a slash is looked up. These refusals leave `wrongKind` alone, so
    // the caller treats them like a missing template.
    if (name.empty() || !engine::Resources::isSafePath(name) || name.find('/') != std::string_view::npos) return nullptr;
    auto tmpl = ZELUtil::loadResource(name);
    if (!tmpl) return nullptr;
    if (rootIsItem(*tmpl, isKind)) return tmpl;
    // Set only here and cleared nowhere in this function, so the caller must start it at false.
    wrongKind = true;
    return nullptr;
}

} // namespace

// ---- the table

namespace {

// Collects one flat JSON object of texts and numbers, keys in text order; anything else stops the parse.
class FlatRecordReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit FlatRecordReader(std::size_t textSize) {
        // About one entry per 30 characters of text; growing the table is what parsing costs most.
        table.reserve(textSize / 30 + 8);
        order.reserve(textSize / 30 + 8);
    }
    ItemSerializer::Table table;
    std::vector<const std::string*> order;  // node keys, which stay put when the table moves
    std::string problem;

    bool null() override { return refuse("a null value"); }
    bool boolean(bool) override { return refuse("a true/false value"); }
    // Whole numbers become doubles too, so a parsed record has no integer entries; getInt and
    // getLong reach them through their double branch.
    bool number_integer(number_integer_t v) override { return value(double(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(double(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(std::move(v)); }
    bool binary(binary_t&) override { return refuse("binary data"); }
    bool start_object(std::size_t) override {
        // The outermost object arrives at depth 0 and passes; one inside it finds depth 1 and is
        // refused.
        if (depth++ != 0) return refuse("a nested object");
        return true;
    }
    // The parser reports a key before its value, so it waits here until value() stores the pair.
    bool key(string_t& k) override {
        pendingKey = std::move(k);
        return true;
    }
    bool end_object() override {
        --depth;
        return true;
    }
    bool start_array(std::size_t) override { return refuse("an array"); }
    bool end_array() override { return false; }
    // The parser calls this for text it cannot read. A refusal by one of the handlers ends the
    // parse without coming here, so the reason set by refuse() survives.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        problem = "no JSON";
        return false;
    }

private:
    bool refuse(const char* what) {
        problem = what;
        return false;
    }
    bool value(ItemSerializer::Value v) {
        // Depth is still 0 when the whole text is a bare value such as 5, which is valid JSON but
        // no record.
        if (depth != 1) return refuse("no object");
        // A repeated key keeps its first value, as a writer's second add would.
        if (auto [at, added] = table.emplace(std::move(pendingKey), std::move(v)); added) order.push_back(&at->first);
        return true;
    }
    int depth = 0;
    std::string pendingKey;
};

// JSON string text: quotes, backslashes and control characters escaped; broken UTF-8 becomes U+FFFD, so the
// text always parses again.
void appendJsonString(std::string& out, std::string_view s) {
    out.push_back('"');
    for (std::size_t i = 0; i < s.size();) {
        // Plain characters in one piece.
        std::size_t run = i;
        while (run < s.size()) {
            const unsigned char p = static_cast<unsigned char>(s[run]);
            if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
            ++run;
        }
        if (run > i) {
            out.append(s.substr(i, run - i));
            i = run;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += fmt::format("\\u{:04x}", c);
                } else {
                    out.push_back(char(c));
                }
            }
            ++i;
            continue;
        }
        // A length of 0 marks a byte that cannot start a character. `lo` and `hi` limit the second
        // byte, which is where overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF
        // (F4) show. ED A0 80 fails because A0 is above 9F, and its three bytes become three
        // replacement characters.
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        // The length test comes first, so a character cut off at the end of the text is not read
        // past it.
        bool ok = len != 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = k == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
        }
        if (!ok) {
            out += "\\ufffd";
            // Only one byte is skipped, so that a good character after a broken start is kept: C3
            // 41 gives a replacement character and then "A".
            ++i;
            continue;
        }
        out.append(s.substr(i, len));
        i += len;
    }
    out.push_back('"');
}

} // namespace

bool ItemSerializer::fromJson(std::string_view json) {
    // The old content goes before parsing, so a refused text leaves no table rather than the
    // previous one.
    table_.reset();
    order_.clear();
    FlatRecordReader reader(json.size());
    // The final `true` makes the parser refuse anything but blanks after the closing brace.
    const bool parsed = nlohmann::json::sax_parse(json, &reader, nlohmann::json::input_format_t::json, true);
    if (!parsed) {
        engine::Log::warning("item record refused (" + (reader.problem.empty() ? std::string("no JSON object") : reader.problem) +
                             "); ignored");
        return false;
    }
    // Taken over only after a full parse, so a half-read record is never seen. Moving the map
    // hands over its nodes, which keeps the pointers in `reader.order` valid for `table_`.
    table_ = std::move(reader.table);
    order_ = std::move(reader.order);
    return true;
}

std::string ItemSerializer::toJson() const {
    std::string out;
    out.reserve(order_.size() * 32 + 2);
    out.push_back('{');
    bool first = true;
    if (table_) {
        // Walks the key order and not the hash table, whose order is unspecified, so the same
        // writes give the same text. Without a table the result is "{}".
        for (const std::string* key : order_) {
            const std::string& k = *key;
            if (!first) out.push_back(',');
            first = false;
            appendJsonString(out, k);
            out.push_back(':');
            std::visit(
                [&](const auto& value) {
                    using V = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<V, std::string>) {
                        appendJsonString(out, value);
                    } else if constexpr (std::is_same_v<V, double>) {
                        // JSON has no infinities or NaN; they would spoil the whole record. A negative zero
                        // would read back as the integer 0 and so write a different text the next time.
                        out += std::isfinite(value) && value != 0 ? fmt::format("{}", value) : std::string("0");
                    } else {
                        out += std::to_string(value);
                    }
                },
                table_->find(k)->second);
        }
    }
    out.push_back('}');
    return out;
}

ItemSerializer& ItemSerializer::operator=(const ItemSerializer& other) {
    // Needed for correctness, not just speed: clearing `order_` below would also empty the list
    // being copied.
    if (this == &other) return *this;
    forServerSave = other.forServerSave;
    table_ = other.table_;
    // The pointers are looked up afresh in the copied table. Copying them as they are would leave
    // them pointing at the other object's keys, which may be gone sooner.
    order_.clear();
    if (table_)
        for (const std::string* k : other.order_) order_.push_back(&table_->find(*k)->first);
    return *this;
}

// Returns copies, so a caller can go on changing the table while it walks them.
std::vector<std::string> ItemSerializer::keys() const {
    std::vector<std::string> out;
    out.reserve(order_.size());
    for (const std::string* k : order_) out.push_back(*k);
    return out;
}

const ItemSerializer::Table& ItemSerializer::table() const {
    static const Table none;
    return table_ ? *table_ : none;
}

bool ItemSerializer::addNew(std::string_view key, Value value) {
    if (!table_) table_.emplace();
    const auto [at, added] = table_->emplace(std::string(key), std::move(value));
    assert(added && "item record key written twice");
    // The existing entry is untouched and no pointer is added; a second pointer to the same key
    // would make toJson write it twice.
    if (!added) {
        engine::Log::warning("item record key written twice: " + std::string(key));
        return false;
    }
    order_.push_back(&at->first);
    return true;
}

void ItemSerializer::addString(std::string_view key, std::string_view text) { addNew(key, std::string(text)); }
void ItemSerializer::addFloat(std::string_view key, double value) { addNew(key, value); }
void ItemSerializer::addLong(std::string_view key, std::int64_t value) { addNew(key, value); }

void ItemSerializer::setInt(std::string_view key, std::int32_t value) { set(key, value); }

void ItemSerializer::set(std::string_view key, Value value) {
    if (!table_) table_.emplace();
    // Replacing moves the key to the end, as a removal and a new entry would.
    if (auto it = table_->find(key); it != table_->end()) {
        // The pointer must leave `order_` before the entry is erased, since erasing frees the key
        // it points to. With keys a, b, c, setting a gives b, c, a. `key` must not be a view of
        // the stored key itself, because it is read again after the erase.
        std::erase(order_, &it->first);
        table_->erase(it);
    }
    order_.push_back(&table_->emplace(std::string(key), std::move(value)).first->first);
}

// Null means no table, no such key or a value of another type; the getters turn it into their
// defaults. The pointer leads into the table and lasts only until that entry is replaced.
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
    // Reached by records read from text: a count of 5 is held as 5.0 and returns 5, while 2.5 logs
    // a warning and returns 0.
    if (const auto* d = find<double>(key)) return wholeOrZero<std::int32_t>(key, *d);
    return 0;
}

std::int64_t ItemSerializer::getLong(std::string_view key) const {
    if (const auto* l = find<std::int64_t>(key)) return *l;
    if (const auto* i = find<std::int32_t>(key)) return *i;
    if (const auto* d = find<double>(key)) return wholeOrZero<std::int64_t>(key, *d);
    return 0;
}

float ItemSerializer::getFloat(std::string_view key) const {
    // Integer entries are not converted, so a value meant for this getter has to be written with
    // addFloat.
    const double* d = find<double>(key);
    return d ? static_cast<float>(*d) : 0.0f;
}

double ItemSerializer::getDouble(std::string_view key) const {
    const double* d = find<double>(key);
    return d ? *d : 0.0;
}

// Index 0 and "count" give "saveItemList0count". A field must not begin with a digit, or index 1
// with "2x" would make the same key as index 12 with "x".
std::string ItemSerializer::itemKey(int index, std::string_view field) {
    std::string k = VorlikItem::SAVE_ITEM_LIST_PREFIX;
    k += std::to_string(index);
    k += field;
    return k;
}

// ---- whole lists

void ItemSerializer::writeItemLists(const AttackComponent& fighter) {
    if (!table_) table_.emplace();
    // About twenty keys an item.
    table_->reserve(table_->size() + fighter.itemList.size() * 24 + 2);
    order_.reserve(order_.size() + fighter.itemList.size() * 24 + 2);
    std::string names;
    int index = 0;
    for (const auto& ref : fighter.itemList) {
        VorlikItem* item = ref.get();
        // A destroyed entry keeps its place, so the indexes stay those of the list.
        if (item) {
            names += item->name();
            item->saveToItemList(index, *this);
        }
        // Every position ends in a comma, even an empty one: a sword, a destroyed entry and a bow
        // give "sword,,bow,".
        names += ',';
        ++index;
    }
    std::string equipped;
    for (const auto& ref : fighter.equippedItems) {
        // Stays -1 for an empty slot or an item outside the item list, so each slot still has its
        // entry.
        int position = -1;
        for (size_t i = 0; i < fighter.itemList.size(); ++i)
            if (ref.get() && fighter.itemList[i].get() == ref.get()) position = int(i);
        equipped += std::to_string(position) + ',';
    }
    // The list keys are added as new, so one record takes this call only once.
    addString(SAVED_ITEM_LIST, names);
    addString(SAVED_EQUIPPED_LIST, equipped);
}

std::vector<VorlikItem*> ItemSerializer::recreateItems(AttackComponent& fighter, bool quietBag) const {
    std::vector<VorlikItem*> created;
    // Kept in local strings because the split entries are views into them.
    const std::string nameList = getString(SAVED_ITEM_LIST);
    const std::string equippedList = getString(SAVED_EQUIPPED_LIST);
    const std::vector<std::string_view> names = splitCommas(nameList);
    for (size_t i = 0; i < names.size(); ++i) {
        // The empty entry after the last comma makes nothing and takes no place.
        if (i + 1 == names.size() && names[i].empty()) break;
        // A failed name still pushes a null below, so `i` keeps matching both the item's keys and
        // the positions in the equipped list.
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
    // A static switch shared by all items, on for both pick-up loops. Code added before it is
    // switched off must not return early.
    VorlikItem::ignoreCapacity = true;
    // A pick-up may merge a stack and destroy the item, so the items are followed through
    // references that then give null, not through the raw pointers in `created`.
    std::vector<engine::Ref<VorlikItem>> refs(created.begin(), created.end());
    for (VorlikItem* item : equipped) {
        engine::Ref<VorlikItem> ref(item);
        if (ref) item->pickUp(fighter);
    }
    if (quietBag) RangedWeapon::ignoreCrosshair = true;
    for (const auto& ref : refs) {
        VorlikItem* item = ref.get();
        if (!item || std::find(equipped.begin(), equipped.end(), item) != equipped.end()) continue;
        item->pickUp(fighter);
        // Asked again through the reference: the item may have been merged away, or have no owner
        // after the pick-up.
        if (VorlikItem* still = ref.get(); still && still->owner) still->placeInBag(true);
    }
    if (quietBag) RangedWeapon::ignoreCrosshair = false;
    VorlikItem::ignoreCapacity = false;
    // Stacks merged away are gone; report what still exists at each position.
    for (size_t i = 0; i < created.size(); ++i) created[i] = refs[i].get();
    return created;
}

// Empty slots are counted too, which keeps the indexes in step with the commas of equipmentNames.
// The keys have the same form as those of writeItemLists but count slots, not list positions, so
// one record should hold only one of the two.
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

// Both sides use index 0, so the keys match, and the values keep their types because no text is
// made in between.
void ItemSerializer::copyState(VorlikItem& source, VorlikItem& copy) {
    ItemSerializer record;
    record.reset();
    source.saveToItemList(0, record);
    copy.loadToItemList(0, record);
}

bool ItemSerializer::applyRecord(VorlikItem& item, std::string_view json, bool keepOwnCount) {
    ItemSerializer given;
    if (!given.fromJson(json)) return false;
    // The given record may hold only part of the item's state (a server knows its serial and count): the
    // rest is the item's own, not zero. The serial's hash is derived, so a stale one is never carried over.
    ItemSerializer own;
    own.reset();
    item.saveToItemList(0, own);
    const std::string derivedHash = itemKey(0, "hc");
    const std::string count = itemKey(0, "count");
    for (const std::string& key : own.keys()) {
        // The given value normally wins. With a given count of 3 and an own count of 12 the item
        // ends up with 3, or with 12 when `keepOwnCount` is set. The hash is not filled in from
        // the item, though one in the given record stays.
        if ((given.contains(key) && !(keepOwnCount && key == count)) || key == derivedHash) continue;
        given.set(key, own.table().find(key)->second);
    }
    // Loaded only after merging, because the getters return 0 or an empty text for a missing key.
    item.loadToItemList(0, given);
    return true;
}

std::shared_ptr<const engine::Template> findItemTemplate(std::string_view name, std::string_view kind,
                                                        bool (*isKind)(const VorlikItem&), std::string* usedName) {
    registerItemTypes();
    std::string used(name);
    bool wrongKind = false;
    auto tmpl = itemTemplate(used, isKind, wrongKind);
    // A template of the wrong kind ends the search; only a name that found nothing is tried again,
    // shortened once at its last blank. "Iron Sword 2" is then looked up as "Iron Sword", but not
    // as "Iron".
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
    // Written only on success, and holds the shortened name if that was the one that matched.
    if (usedName) *usedName = used;
    return tmpl;
}

VorlikItem* instantiateItem(std::string_view name, std::string_view kind, bool (*isKind)(const VorlikItem&)) {
    std::string used;
    auto tmpl = findItemTemplate(name, kind, isKind, &used);
    if (!tmpl) return nullptr;
    engine::GameObject* go = engine::Engine::current().instantiate(*tmpl);
    if (!go) return nullptr;
    // The object keeps the full name asked for, while `resourceName` gets the one its template was
    // found by; the two differ when the part after the last blank was dropped.
    go->setName(std::string(name));
    VorlikItem* item = go->getComponent<VorlikItem>();
    if (item) item->resourceName = used;
    return item;
}

} // namespace game

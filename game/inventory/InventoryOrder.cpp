/*
 * Keeps the grid's cells in a stable order and turns that order into a JSON document and back.
 * write walks the list and emits serials and folders; read parses such text, matches the serials
 * to the player's items and falls back to the plain item order when the text is unusable.
 * changeOrder edits the document itself: it parses, moves entries and dumps the result, without
 * going through InventoryOrderList. Both reading paths use the same bounded parser, and items are
 * tied to the text only by their serial.
 */
#include "inventory/InventoryOrder.h"

#include "core/PaddedValue.h"
#include "items/VorlikItem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

namespace game {

// Index 7 gives "1:2": 7 / 5 is row 1 and 7 % 5 is column 2.
std::string inventoryCellKey(int index) { return std::to_string(index / 5) + ":" + std::to_string(index % 5); }

std::optional<std::pair<int, int>> splitInventoryCellKey(std::string_view key) {
    const std::size_t colon = key.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::optional<int> row = parseIntText(key.substr(0, colon));
    const std::optional<int> column = parseIntText(key.substr(colon + 1));
    if (!row || !column) return std::nullopt;
    return std::make_pair(*row, *column);
}

// ---- InventoryOrderList

InventoryCell InventoryOrderList::find(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : slots_[it->second].entry.cell;
}

void InventoryOrderList::set(const std::string& key, InventoryCell cell) {
    // Replacing touches only the cell; key, row, column and place in the order stay as they were.
    if (auto it = index_.find(key); it != index_.end()) {
        slots_[it->second].entry.cell = std::move(cell);
        return;
    }
    std::size_t at;
    // Freed places are reused last in, first out: after erasing "0:1" and then "0:3", the next new
    // key stands where "0:3" was and the one after it where "0:1" was.
    if (!freed_.empty()) {
        at = freed_.back();
        freed_.pop_back();
    } else {
        at = slots_.size();
        slots_.emplace_back();
    }
    Slot& s = slots_[at];
    const auto rc = splitInventoryCellKey(key);
    // A key that does not split into two integers is still stored, with row and column 0.
    s.entry = Entry{key, rc ? rc->first : 0, rc ? rc->second : 0, std::move(cell)};
    s.used = true;
    index_.emplace(key, at);
}

bool InventoryOrderList::erase(std::string_view key) {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return false;
    Slot& s = slots_[it->second];
    // The slot is only marked unused, not removed from the vector, because index_ and freed_ hold
    // positions that would shift.
    s.used = false;
    // An empty entry gives up this list's share of the cell now, not when the place is next
    // reused.
    s.entry = Entry{};
    // The position has to be saved before the index entry that holds it is erased.
    freed_.push_back(it->second);
    index_.erase(it);
    return true;
}

void InventoryOrderList::clear() {
    // The three containers are emptied together; a position left in freed_ or index_ would point
    // past the end of slots_.
    slots_.clear();
    freed_.clear();
    index_.clear();
}

std::vector<std::string> InventoryOrderList::keys() const {
    // The keys are copies, so a caller can set or erase while walking them; a set inside forEach
    // could reallocate the slots being visited.
    std::vector<std::string> out;
    forEach([&](const Entry& e) { out.push_back(e.key); });
    return out;
}

namespace inventory_order {

// ---- reading JSON with the two relaxations

namespace {

// A recursive descent over the text in which pos_ only moves forward. Each reader returns false at
// the first error and its callers pass that up, so document yields either the whole value or
// nothing.
class RelaxedParser {
public:
    explicit RelaxedParser(std::string_view text) : s_(text) {}

    std::optional<nlohmann::json> document() {
        nlohmann::json out;
        if (!value(out, 0)) return std::nullopt;
        skipSpace();
        // Anything but white space after the first value makes the whole text invalid.
        if (pos_ != s_.size()) return std::nullopt;
        return out;
    }

private:
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    bool eat(char c) {
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool value(nlohmann::json& out, int depth) {
        // The outermost value has depth 0. In a document with a folder the "root" array is at 1,
        // its entries at 2, the folder array at 3, its records at 4 and their texts at 5, so the
        // limit of 8 leaves room. The depth bound also limits the recursion, and values_ counts
        // plain values as well as containers.
        if (depth > MAX_DEPTH || ++values_ > MAX_VALUES) return false;
        skipSpace();
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            std::string text;
            if (!string(text)) return false;
            out = std::move(text);
            return true;
        }
        if (literal("true")) { out = true; return true; }
        if (literal("false")) { out = false; return true; }
        if (literal("null")) { out = nullptr; return true; }
        // Whatever is left must be a number; a stray character fails there because no digit is
        // found.
        return number(out);
    }

    bool object(nlohmann::json& out, int depth) {
        ++pos_;
        out = nlohmann::json::object();
        if (eat('}')) return true;
        while (true) {
            skipSpace();
            std::string key;
            if (pos_ >= s_.size() || s_[pos_] != '"' || !string(key)) return false;
            if (!eat(':')) return false;
            nlohmann::json v;
            if (!value(v, depth + 1)) return false;
            // When a key occurs twice, the later value replaces the earlier one.
            out[key] = std::move(v);
            // After a comma the loop insists on another key, so {"a":1,} is refused; the
            // relaxations hold for arrays alone.
            if (eat(',')) continue;
            return eat('}');
        }
    }

    // Commas between elements are optional, and one may stand before the closing bracket.
    bool array(nlohmann::json& out, int depth) {
        ++pos_;
        out = nlohmann::json::array();
        while (true) {
            if (eat(']')) return true;
            nlohmann::json v;
            if (!value(v, depth + 1)) return false;
            out.push_back(std::move(v));
            // At most one comma is taken per element: [1 2,] reads as two elements, while [,1] and
            // [1,,2] fail because value then meets a comma.
            eat(',');
        }
    }

    static void appendUtf8(std::string& out, unsigned cp) {
        // The code point is split into groups of six bits behind a lead byte that tells the
        // length: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(unsigned& out) {
        // Checked once for all four digits, so the loop cannot read past the end.
        if (pos_ + 4 > s_.size()) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[pos_++];
            out <<= 4;
            if (h >= '0' && h <= '9') out |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') out |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') out |= static_cast<unsigned>(h - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool string(std::string& out) {
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            // Raw control characters must be written as escapes. The cast matters where char is
            // signed: bytes of multi-byte UTF-8 would be negative and be refused here.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            switch (s_[pos_++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned low;
                    if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    // A low half on its own is no character and has no valid UTF-8 form.
                    return false;
                }
                appendUtf8(out, cp);
                break;
            }
            default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool number(nlohmann::json& out) {
        const std::size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        const std::size_t digits = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        // At least one digit is needed here, after a point and after an exponent, so "-", "1." and
        // "1e" all fail.
        if (pos_ == digits) return false;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            const std::size_t frac = pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            if (pos_ == frac) return false;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            const std::size_t exp = pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            if (pos_ == exp) return false;
        }
        // strtod needs a terminated string, which a view into the text is not, hence the copy.
        // Whole numbers become doubles too.
        out = std::strtod(std::string(s_.substr(start, pos_ - start)).c_str(), nullptr);
        return true;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t values_ = 0;
};

std::string jsonString(std::string_view text) {
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw. The result includes the quotes.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string snOf(const VorlikItem& item) { return item.sn.value_or(""); }

// A record's "sn": empty when missing; none when it is there but no text.
std::optional<std::string> snField(const nlohmann::json& record) {
    auto it = record.find("sn");
    if (it == record.end() || it->is_null()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

std::optional<nlohmann::json> parse(std::string_view text) {
    // Tested before parsing, so an oversized text costs no parsing work.
    if (text.size() > MAX_DOCUMENT_BYTES) return std::nullopt;
    return RelaxedParser(text).document();
}

// ---- writing

std::optional<std::string> write(const InventoryOrderList& list) {
    if (list.empty()) return std::nullopt;
    // Shared by single cells and folders: a serial is written where it first occurs in list order
    // and left out everywhere after that.
    std::unordered_set<std::string> written;
    auto isWritten = [&](const std::string& sn) { return written.count(sn) != 0; };
    std::vector<std::string> entries;
    int counted = 0;
    list.forEach([&](const InventoryOrderList::Entry& e) {
        const InventoryItemData* cell = e.cell.get();
        if (!cell) return;
        if (cell->type == InventoryItemType::NormalItem) {
            // Counted even when the serial is a repeat and nothing is written. Three items with
            // serials A, A and B give two entries and 22 paddings, 24 in all.
            ++counted;
            const std::string sn = cell->item ? snOf(*cell->item) : std::string();
            if (!isWritten(sn)) entries.push_back("{ \"sn\": " + jsonString(sn) + " }");
            written.insert(sn);
        } else if (cell->type == InventoryItemType::Folder) {
            // A folder without items leaves no entry and is not counted.
            if (cell->folderItems.empty()) return;
            if (cell->folderItems.size() == 1) {
                // A folder of one item is kept as the item itself.
                const VorlikItem* only = cell->folderItems.front().get();
                if (!only) return;
                ++counted;
                const std::string sn = snOf(*only);
                if (!isWritten(sn)) entries.push_back("{ \"sn\": " + jsonString(sn) + " }");
                written.insert(sn);
                return;
            }
            ++counted;
            // The name record always comes first; read and changeOrder rely on finding it at index
            // 0.
            std::string folder = "{ \"folder\": [{ \"name\": " + jsonString(cell->folderName) + " }";
            for (const auto& ref : cell->folderItems) {
                const VorlikItem* item = ref.get();
                if (!item) continue;
                const std::string sn = snOf(*item);
                // Skipped items can leave fewer records than the folder has items. If one is left
                // beside the name, read places it as a single item; if only the name is left, read
                // skips the folder.
                if (isWritten(sn)) continue;
                folder += ",{ \"sn\": " + jsonString(sn) + " }";
                written.insert(sn);
            }
            entries.push_back(folder + "] }");
        }
    });
    // Padding has an empty serial and no folder, which read passes over without using up a key.
    for (; counted < PADDED_ENTRIES; ++counted) entries.push_back("{ \"sn\": \"\" }");
    std::string out = "{\"root\": [";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ',';
        out += entries[i];
    }
    out += "]}";
    return out;
}

// ---- reading against the items

VorlikItem* findBySn(const ItemRefs& items, std::string_view sn) {
    // An empty serial stands for padding or a missing serial, so it must not match an item whose
    // own serial is empty.
    if (sn.empty()) return nullptr;
    for (const auto& ref : items) {
        VorlikItem* item = ref.get();
        if (item && item->sn && *item->sn == sn) return item;
    }
    return nullptr;
}

void buildDefault(InventoryOrderList& out, const ItemRefs& items) {
    // Grows only for items that still exist, so the keys have no gaps. The list is not cleared
    // here; read does that first.
    int n = 0;
    for (const auto& ref : items)
        if (VorlikItem* item = ref.get()) out.set(inventoryCellKey(n++), std::make_shared<InventoryItemData>(item));
}

namespace {

// Returns false at the first malformed part, possibly with cells already in `out`; read then
// clears the list and builds the default order.
bool readInto(const nlohmann::json& doc, const ItemRefs& items, InventoryOrderList& out, int& folderCount) {
    if (!doc.is_object()) return false;
    auto root = doc.find("root");
    if (root == doc.end() || !root->is_array()) return false;

    // Held by object: an item whose serial is missing or repeats another's is still shown (appended).
    std::vector<VorlikItem*> unplaced;
    // The keys are views into the items' own serials, so those strings must stay unchanged while
    // this map is in use.
    std::unordered_map<std::string_view, VorlikItem*> bySn;   // the first item of each serial
    for (const auto& ref : items)
        if (VorlikItem* item = ref.get()) {
            unplaced.push_back(item);
            // emplace leaves an existing key alone, which gives the same choice as findBySn.
            if (item->sn && !item->sn->empty()) bySn.emplace(*item->sn, item);
        }
    std::unordered_set<VorlikItem*> placedItems;
    auto place = [&](VorlikItem* item) { placedItems.insert(item); };
    auto findItem = [&](const std::string& sn) -> VorlikItem* {
        auto it = bySn.find(sn);
        return it == bySn.end() ? nullptr : it->second;
    };

    int placed = 0;
    auto placeItem = [&](const std::string& sn) {
        if (sn.empty()) return;
        // A serial no item has is passed over without using up a key, so the cells after it move
        // up.
        if (VorlikItem* item = findItem(sn)) {
            place(item);
            out.set(inventoryCellKey(placed++), std::make_shared<InventoryItemData>(item));
        }
    };
    for (const nlohmann::json& entry : *root) {
        if (!entry.is_object()) return false;
        const std::optional<std::string> sn = snField(entry);
        if (!sn) return false;
        // A non-empty serial decides the entry; a "folder" beside it is not looked at.
        if (!sn->empty()) {
            placeItem(*sn);
            continue;
        }
        auto folder = entry.find("folder");
        if (folder == entry.end() || folder->is_null()) continue;   // padding
        if (!folder->is_array()) return false;
        // All records are checked before any is used, so the snField results below can be
        // dereferenced without a test.
        for (const nlohmann::json& record : *folder)
            if (!record.is_object() || !snField(record)) return false;
        // The size includes the name record: 2 means one item, placed as a single cell, and from 3
        // on the entry becomes a folder.
        if (folder->size() < 2) continue;
        if (folder->size() == 2) {
            placeItem(*snField((*folder)[1]));
            continue;
        }
        const nlohmann::json& nameRecord = (*folder)[0];
        auto name = nameRecord.find("name");
        if (name != nameRecord.end() && !name->is_string() && !name->is_null()) return false;
        ++folderCount;
        ItemRefs folderItems;
        for (std::size_t i = 1; i < folder->size(); ++i) {
            VorlikItem* item = findItem(*snField((*folder)[i]));
            if (item) place(item);
            // An unknown serial is kept as an empty reference, so item k of the folder still
            // matches record k + 1 of the document.
            folderItems.emplace_back(item);
        }
        out.set(inventoryCellKey(placed++),
                std::make_shared<InventoryItemData>(std::move(folderItems),
                                                    name != nameRecord.end() && name->is_string() ? name->get<std::string>() : std::string()));
    }
    // Follows the order of `items`, and the keys go on from the last placed cell.
    for (VorlikItem* item : unplaced)
        if (!placedItems.count(item)) out.set(inventoryCellKey(placed++), std::make_shared<InventoryItemData>(item));
    return true;
}

} // namespace

bool read(std::string_view text, const ItemRefs& items, InventoryOrderList& out, int& folderCount) {
    out.clear();
    if (text.empty()) {
        buildDefault(out, items);
        return true;
    }
    folderCount = 0;
    const std::optional<nlohmann::json> doc = parse(text);
    if (doc && readInto(*doc, items, out, folderCount)) return true;
    // A failed read may have left some cells and a folder count behind; both are reset before the
    // default order is built.
    out.clear();
    folderCount = 0;
    buildDefault(out, items);
    return false;
}

// ---- order change

bool moveSelectionInArray(nlohmann::json& array, const std::vector<int>& selected, int target, int offset) {
    if (!array.is_array() || selected.empty()) return false;
    // The target counts in the finished array. With [A,B,C,D,E], selection 1 and 3 and target 2,
    // removal leaves [A,C,E] and insertion at 2 gives [A,C,B,D,E].
    const int t = target - offset;
    const int n = static_cast<int>(selected.size());
    if (t < 0 || static_cast<int>(array.size()) < t + n) return false;
    for (int index : selected)
        if (index - offset < 0 || index - offset >= static_cast<int>(array.size())) return false;
    // The move runs on a copy, so each refusal leaves the caller's array as it was.
    nlohmann::json work = array;
    std::vector<nlohmann::json> held(selected.size());
    for (int i = n - 1; i >= 0; --i) {
        // Read from the untouched array, because the indexes no longer fit `work` once entries
        // have been erased.
        held[static_cast<std::size_t>(i)] = array[static_cast<std::size_t>(selected[static_cast<std::size_t>(i)] - offset)];
        auto it = std::find(work.begin(), work.end(), held[static_cast<std::size_t>(i)]);
        if (it != work.end()) work.erase(it);
    }
    if (static_cast<int>(work.size()) < t) return false;
    // Inserting the last one first at the same spot leaves the group in ascending order.
    for (int i = n - 1; i >= 0; --i) work.insert(work.begin() + t, held[static_cast<std::size_t>(i)]);
    array = std::move(work);
    return true;
}

OrderChange changeOrder(std::string& document, const std::vector<int>& selected, int target,
                        std::optional<int> folderIndex, const ItemRefs& items, ItemRefs* folderItemsOut) {
    // All edits happen on the parsed copy; `document` is assigned only at the end, after the last
    // possible refusal.
    std::optional<nlohmann::json> doc = parse(document);
    if (!doc || !doc->is_object()) return OrderChange::Invalid;
    auto root = doc->find("root");
    if (root == doc->end() || !root->is_array()) return OrderChange::Invalid;
    std::vector<int> sorted = selected;
    std::sort(sorted.begin(), sorted.end());
    if (!folderIndex) {
        if (!moveSelectionInArray(*root, sorted, target, 0)) return OrderChange::Invalid;
    } else {
        if (*folderIndex < 0 || *folderIndex >= static_cast<int>(root->size())) return OrderChange::Invalid;
        nlohmann::json& entry = (*root)[static_cast<std::size_t>(*folderIndex)];
        if (!entry.is_object()) return OrderChange::Invalid;
        auto folder = entry.find("folder");
        if (folder == entry.end() || !folder->is_array() || folder->empty()) return OrderChange::Invalid;
        nlohmann::json nameRecord = folder->front();
        nlohmann::json rest = nlohmann::json::array();
        // The name record is kept out of the move, and grid indexes inside a folder start at 1,
        // hence the offset of 1 below. With records name, A, B, C, selection 3 and target 1, C
        // goes from index 2 to 0 and the folder reads name, C, A, B.
        for (std::size_t i = 1; i < folder->size(); ++i) rest.push_back((*folder)[i]);
        if (!moveSelectionInArray(rest, sorted, target, 1)) return OrderChange::Invalid;
        // Filled only after the move has succeeded, since nothing below can return Invalid.
        if (folderItemsOut) {
            folderItemsOut->clear();
            for (const nlohmann::json& record : rest) {
                const std::optional<std::string> sn = record.is_object() ? snField(record) : std::nullopt;
                // A record without a matching item still adds an empty reference, so the list has
                // one entry per record.
                folderItemsOut->emplace_back(sn ? findBySn(items, *sn) : nullptr);
            }
        }
        rest.insert(rest.begin(), nameRecord);
        *folder = std::move(rest);
    }
    // Only "root" is carried into the new text; other top-level keys are not kept.
    nlohmann::json out = nlohmann::json::object();
    out["root"] = *root;
    document = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return OrderChange::Done;
}

} // namespace inventory_order

} // namespace game

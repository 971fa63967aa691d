/*
 * Recognises home scenes by the start of their name, and writes and reads the saved record of an
 * owned home. A server save carries the full furniture text only while requiresUpdate is set;
 * otherwise it carries a short reference, and a save of another kind gets the full text. Loading
 * reads the same keys back under the item's index. An empty id on load marks the item with
 * hasNoIdentifier, so its next save leaves scene and id out again.
 */
#include "world/RealEstateItem.h"

#include "core/InfirmaryInitializer.h"
#include "items/ItemSerializer.h"

#include <cctype>

namespace game {

namespace {
// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool isBlank(std::string_view s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}
} // namespace

bool RealEstateItem::isRealEstateSceneName(std::string_view scene) {
    return startsWithNoCase(scene, "BD_") || startsWithNoCase(scene, "ST_") || startsWithNoCase(scene, "Suite0");
}

bool RealEstateItem::isHomeScene(std::string_view scene) { return isRealEstateSceneName(scene); }

bool RealEstateItem::isHomeOrHomeBaseScene(const std::optional<std::string>& scene) {
    if (!scene) return false;
    // No home base known yet (before sign-in) must not make every scene one.
    return isHomeScene(*scene) ||
           (!InfirmaryInitializer::HOME_BASE_SCENE.empty() && InfirmaryInitializer::isHomeBaseScene(*scene));
}

void RealEstateItem::describe(engine::Schema<RealEstateItem>& s) {
    s.inherit<UnGroupedItem>()
        .field("furnitures", &RealEstateItem::furnitures)
        .field("scene", &RealEstateItem::scene)
        .field("id", &RealEstateItem::id);
}

void RealEstateItem::saveToItemList(int index, ItemSerializer& record) {
    UnGroupedItem::saveToItemList(index, record);
    const auto key = [index](std::string_view field) { return ItemSerializer::itemKey(index, field); };
    // For example, with sn "42" the field becomes "furnDat_42".
    if (record.forServerSave == 1 && !requiresUpdate) {
        // The server keeps the layout it was sent last.
        record.addString(key("furnitures"), "furnDat_" + sn.value_or(""));
    } else {
        // Cleared once the full text goes into a server record, so the next server save falls back
        // to the reference. Other saves leave the flag set, and the layout still goes out in full
        // later.
        if (record.forServerSave == 1) requiresUpdate = false;
        // A layout of nothing but whitespace is stored as an empty string.
        record.addString(key("furnitures"), isBlank(furnitures) ? std::string() : furnitures);
    }
    if (!hasNoIdentifier) {
        record.addString(key("scene"), scene);
        record.addString(key("id"), id);
    }
}

void RealEstateItem::loadToItemList(int index, const ItemSerializer& record) {
    UnGroupedItem::loadToItemList(index, record);
    const auto key = [index](std::string_view field) { return ItemSerializer::itemKey(index, field); };
    furnitures = record.getString(key("furnitures"));
    id = record.getString(key("id"));
    if (!id.empty()) {
        scene = record.getString(key("scene"));
    } else {
        hasNoIdentifier = true;
    }
}

} // namespace game

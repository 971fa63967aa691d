/*
 * Dresses a preview character from a comma-separated list of item names. The old equipment is
 * removed first; then each name is instantiated, checked for an equipment component, given full
 * life, put on through useItem() and prepared for preview. The model is detached at unit scale
 * while this happens, and sound effects are muted from start to end.
 */
#include "player/CharacterSettingsModel.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Media.h"

#include <string>

namespace game {

void CharacterSettingsModel::loadEquipedItemsFromString(std::string_view names) {
    setLevel(99999);
    myLimbTag = "enemyLimb";
    ZELUtil::soundFXOff = true;
    // Each pass must shorten the list or the loop would not end: a dead reference is erased here,
    // a live item by removeFromEquipped() before its object is destroyed.
    while (!equippedItems.empty()) {
        EquipmentItem* worn = equippedItems.front().get();
        if (!worn) {
            equippedItems.erase(equippedItems.begin());
            continue;
        }
        worn->drop(false, true);
        removeFromEquipped(*worn);
        engine().destroy(&worn->gameObject());
    }
    engine::Transform* parent = transform().parent();
    const glm::vec3 scale = transform().localScale();
    transform().setParent(nullptr, true);
    transform().setLocalScale(glm::vec3(1.0f));

    std::size_t at = 0;
    // "a,,b" yields "a", an empty name that is skipped, and "b". After the last name the position
    // becomes size + 1, which ends the loop.
    while (at <= names.size() && !gameObject().isDestroying()) {
        const std::size_t comma = names.find(',', at);
        const std::string name(names.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        at = comma == std::string_view::npos ? names.size() + 1 : comma + 1;
        if (name.empty()) continue;
        engine::GameObject* made = ZELUtil::instantiate(name);
        EquipmentItem* item = made ? made->getComponent<EquipmentItem>() : nullptr;
        if (!item) {
            // Names come from other players' records: anything but equipment goes at once.
            engine::Log::error("no equipment item for preview: " + name);
            if (made) engine().destroyImmediate(made);
            continue;
        }
        item->setFixable(false);
        item->owner = engine::Ref<AttackComponent>(this);
        item->sn.reset();
        item->setLife(item->getMaxLife());
        item->useItem(this);
        ZELUtil::preparePreview(made);
        if (auto* cloth = made->getComponentInChildren<engine::Cloth>(true)) cloth->setEnabled(false);
    }
    transform().setParent(parent, true);
    transform().setLocalScale(scale);
    ZELUtil::soundFXOff = false;
}

} // namespace game

#include "economy/StorePlaceholder.h"

#include "core/ZELUtil.h"
#include "items/VorlikItem.h"

#include <engine/GameObject.h>
#include <engine/Log.h>

namespace game {

engine::GameObject* StorePlaceholder::createItemPreview(VorlikItem& item, engine::Transform& parent,
                                                        std::string_view layerName) {
    const std::string name = item.gameObject().name();
    engine::GameObject* copy = ZELUtil::instantiate(name);
    if (!copy) {
        engine::Log::warning("no template for the preview of " + name);
        return nullptr;
    }
    copy->setName(name);
    copy->setTag("Untagged");
    copy->transform().setPosition(parent.position());
    copy->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    copy->transform().setParent(&parent, true);
    ZELUtil::setLayerRecursively(copy->transform(), layerName);
    return copy;
}

} // namespace game

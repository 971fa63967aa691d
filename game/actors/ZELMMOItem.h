#pragma once

#include "core/ResourceNamed.h"
#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"
#include "gswire/Value.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string_view>

namespace game {

// The client object of a server MMO item, registered by the item's id.
class ZELMMOItem : public ZELObject, public ResourceNamed {
public:
    // Item id -> item; an item leaves it when its object is destroyed.
    static std::map<std::int32_t, engine::Ref<ZELMMOItem>>& mmoItemMap();
    static ZELMMOItem* find(std::int32_t id);

    std::int32_t id = -1;
    // The item belongs to this client: it sends its moves instead of taking them.
    bool isMine = false;
    // Position and rotation are shared at all (per template).
    bool isSyncPosRot = false;
    float movementBroadcastThreshold = 1.0f;
    float rotationBroadcastThreshold = 2.5f;  // degrees
    static constexpr float GLIDE_SPEED = 5.0f;
    static constexpr float TURN_SPEED = 4.0f;
    static constexpr float ARRIVED_DISTANCE = 0.1f;

    // What a copy owned elsewhere glides and turns toward.
    glm::vec3 networkTargetPosition{0.0f};
    glm::quat networkTargetRotation{0, 0, 0, 0};

    // One server item variable; "pr" holds "pos" float[3] and optionally "rot" float[4].
    virtual void applyItemVariable(std::string_view name, const gs::Value& value);
    // Every frame of a synchronised item owned elsewhere, before it glides.
    virtual void onRemoteUpdate() {}

    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(engine::Schema<ZELMMOItem>& s) {
        s.field("isSyncPosRot", &ZELMMOItem::isSyncPosRot)
            .field("movementBroadcastThreshold", &ZELMMOItem::movementBroadcastThreshold)
            .field("rotationBroadcastThreshold", &ZELMMOItem::rotationBroadcastThreshold);
    }

private:
    engine::Transform* myTransform = nullptr;
    glm::vec3 lastSentPosition{0.0f};
    // Zero until the first report: any rotation is then 180 degrees from it, so the first frame reports.
    glm::quat lastSentRotation{0, 0, 0, 0};
};

// Registers the networked actor classes with the engine's type registry.
void registerActorTypes();

} // namespace game

#pragma once

#include "items/ItemClasses.h"

#include "engine/Ref.h"

#include <vector>

namespace game {

// A hand weapon whose striking part is a chain of physical links, the direct children of its template.
// The links are gathered under the weapon (no drag) whenever it is carried, bagged, attached or dropped,
// and free (scene root, drag 2.5, simulated) while it is in use in the hand.
class ChainedWeapon : public Weapon {
public:
    MARROWBY_ITEM_KIND(ChainedWeapon)
    static constexpr float FREE_DRAG = 2.5f;
    static constexpr float SIZE_FACTOR = 2.5f;
    static constexpr float OLD_COPY_SECONDS = 1.0f;

    engine::Ref<engine::GameObject> myTransform;  // the weapon's root: the parent of gathered links
    std::vector<engine::Ref<engine::GameObject>> links;

    void awake() override;
    bool useItem(AttackComponent* user) override;
    bool placeInBag(bool force) override;
    void attachTo(engine::Transform& transform) override;
    void drop(bool atOwner, bool force) override;
    // A frame later the weapon replaces itself with a fresh copy (links jointed anew).
    void detachFrom(engine::Transform& transform) override;
    void setKinematic(bool on) override;
    void setColliderEnabled(bool on) override;
    void setTagAndLayer(std::string_view tag, std::string_view layer) override;
    glm::vec3 getSize() const override;

    void setLinksParented(bool parented, engine::Transform* root);
    // A copy made from this weapon's save record, with its condition, maximum, owner and damage; none when
    // its template cannot be found.
    ChainedWeapon* makeCopy();
    void rebuildEquipped() { rebuild(false); }
    void rebuildBagged() { rebuild(true); }

    static void describe(engine::Schema<ChainedWeapon>& s) { s.inherit<Weapon>(); }

private:
    void rebuild(bool bagged);
};

} // namespace game

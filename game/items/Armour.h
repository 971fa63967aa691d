/*
 * Declares wearable kinds whose behaviour is mostly defined in Armour.cpp. A macro writes the
 * classes for single pieces, which differ only in bone, offset and factor; the variants after it
 * add a type of their own and inherit the rest. The outfit kinds add a small bonus to the summed
 * factor of the places they take, and name the outfit kinds they shut out.
 */
#pragma once
// The armour pieces, one per body place, the masks and the three outfit kinds.

#include "items/ItemClasses.h"

namespace game {

// A class made here declares three overrides, so Armour.cpp must define them with a MARROWBY_PIECE
// block or the program does not link.
#define MARROWBY_ARMOUR_PIECE(Class, Base)                                        \
    class Class : public Base {                                                    \
    public:                                                                        \
        MARROWBY_ITEM_KIND(Class)                                                  \
        std::string getBoneName() const override;                                  \
        void applyAttachOffset(engine::GameObject& bodyPart) override;             \
        float getPieceFactor() const override;                                     \
        static void describe(engine::Schema<Class>& s) { s.inherit<Base>(); }      \
    };

MARROWBY_ARMOUR_PIECE(FrontPlateArmor, Armor)
MARROWBY_ARMOUR_PIECE(LeftShoulderArmor, Armor)
MARROWBY_ARMOUR_PIECE(RightShoulderArmor, Armor)
MARROWBY_ARMOUR_PIECE(LeftElbowArmor, Armor)
MARROWBY_ARMOUR_PIECE(RightElbowArmor, Armor)
MARROWBY_ARMOUR_PIECE(LeftHandArmor, Armor)
MARROWBY_ARMOUR_PIECE(LeftThighArmor, Armor)
MARROWBY_ARMOUR_PIECE(RightThighArmor, Armor)
MARROWBY_ARMOUR_PIECE(LeftShinArmor, Armor)
MARROWBY_ARMOUR_PIECE(RightShinArmor, Armor)
MARROWBY_ARMOUR_PIECE(LeftBoot, Armor)
MARROWBY_ARMOUR_PIECE(RightBoot, Armor)
MARROWBY_ARMOUR_PIECE(Mask, Armor)
#undef MARROWBY_ARMOUR_PIECE

// A shoulder pet rides in the left shoulder place.
class LeftShoulderPet : public LeftShoulderArmor {
public:
    // Bone, offset and the factor 0.20 are inherited; the separate type matters because
    // Outfit::awake lists it by itself for the left shoulder.
    MARROWBY_ITEM_KIND(LeftShoulderPet)
    static void describe(engine::Schema<LeftShoulderPet>& s) { s.inherit<LeftShoulderArmor>(); }
};

class HelmetB : public Helmet {
public:
    MARROWBY_ITEM_KIND(HelmetB)
    static void describe(engine::Schema<HelmetB>& s) { s.inherit<Helmet>(); }
};

class MaskB : public Mask {
public:
    MARROWBY_ITEM_KIND(MaskB)
    static void describe(engine::Schema<MaskB>& s) { s.inherit<Mask>(); }
};

// With the plate and both shoulders set, the factor is 1.07 + 0.05 = 1.12.
class OutfitTop : public Outfit {
public:
    MARROWBY_ITEM_KIND(OutfitTop)
    float getPieceFactor() const override { return Outfit::getPieceFactor() + 0.05f; }
    static void describe(engine::Schema<OutfitTop>& s) { s.inherit<Outfit>(); }

protected:
    void addOwnConflicts() override;
};

class OutfitBottom : public Outfit {
public:
    MARROWBY_ITEM_KIND(OutfitBottom)
    float getPieceFactor() const override { return Outfit::getPieceFactor() + 0.05f; }
    static void describe(engine::Schema<OutfitBottom>& s) { s.inherit<Outfit>(); }

protected:
    void addOwnConflicts() override;
};

// The bonus here is 0.11, so thighs and shins alone would give 0.82 + 0.11 = 0.93.
class OutfitFull : public Outfit {
public:
    MARROWBY_ITEM_KIND(OutfitFull)
    float getPieceFactor() const override { return Outfit::getPieceFactor() + 0.11f; }
    // "fullOutfitBreakMult" of the remote configuration; without it a full outfit does not wear.
    float getWearRate() const override;
    static void describe(engine::Schema<OutfitFull>& s) { s.inherit<Outfit>(); }

protected:
    void addOwnConflicts() override;
};

} // namespace game

#pragma once

#include "core/ZELObject.h"

#include <string_view>

namespace game {

struct QuestDialog;

// The first-run tutorial, driven by the tutorial quests' story entries. A story entry names one of the entry
// operations below; only these names run anything, whatever else the server writes.
class ZELTutorialManager : public ZELObject {
public:
    using Entry = void (*)(QuestDialog& story);

    static inline int messageSize = 55;

    // The entry of exactly that name, or none.
    static Entry findEntry(std::string_view name);

    static void StartInventoryButtonTutorial(QuestDialog& story);
    static void forcePlayerToEquipWeapon(QuestDialog& story);
    static void StartInventoryButtonTutorial2(QuestDialog& story);
    static void startMapsTut(QuestDialog& story);
    static void vrkQorSplitterScene(QuestDialog& story);
    static void vrkQorSplitterLogic(QuestDialog& story);
};

} // namespace game

#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>

#include <string>
#include <string_view>
#include <vector>

namespace game {

class NewQuest;
class VorlikItem;
struct QuestDialog;

// The story entry of a tutorial run, held through its quest so a gone quest is never touched.
struct TutorialStoryRef {
    engine::Ref<NewQuest> quest;
    QuestDialog* entry = nullptr;
    void set(QuestDialog& story);
    // Moves the story on while its quest still lives.
    void moveOn() const;
};

// The first-run tutorial, driven by the tutorial quests' story entries. A story entry names one of the entry
// operations below; only these names run anything, whatever else the server writes.
class ZELTutorialManager : public ZELObject {
public:
    using Entry = void (*)(QuestDialog& story);


    using StoryRef = TutorialStoryRef;

    static inline int messageSize = 55;
    static inline StoryRef fromStory;
    // Failed tries, counted within one run.
    static inline int StartInventoryButtonTutorial_Tries = 0;
    static inline int strengthUpgradeTut_retry = 0;
    static inline int checkUpgradedStr_MyFile_Tut_retries = 0;
    static constexpr int MAX_START_TRIES = 5;
    static constexpr int MAX_STEP_RETRIES = 100;

    // The entry of exactly that name, or none.
    static Entry findEntry(std::string_view name);

    static void StartInventoryButtonTutorial(QuestDialog& story);
    static void forcePlayerToEquipWeapon(QuestDialog& story);
    static void StartInventoryButtonTutorial2(QuestDialog& story);
    static void startMapsTut(QuestDialog& story);
    static void vrkQorSplitterScene(QuestDialog& story);
    static void vrkQorSplitterLogic(QuestDialog& story);

    // The local player's carried items whose object names begin with one of the texts, one for each
    // distinct name (the first carried), in carried order.
    static std::vector<engine::Ref<VorlikItem>> getItemList(const std::vector<std::string>& filter);
    // Whatever way a run ends, the player walks again, input is on and the bag lists everything again.
    static void endRun();
    static void resetRun();
};

} // namespace game

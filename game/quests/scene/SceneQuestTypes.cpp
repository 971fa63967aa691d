/*
 * Registers the component types of scene quests, and one furniture item type, under the string
 * names by which they can be looked up; the work is done on the first call and later calls change
 * nothing.
 */
#include "items/ItemClasses.h"
#include "quests/GenericQuestsManager.h"
#include "quests/scene/GenericQuest.h"
#include "quests/scene/GenericQuestGiver.h"
#include "quests/scene/QuestForInventoryTutorial.h"
#include "quests/scene/QuestGiver.h"
#include "quests/scene/QuestObject.h"
#include "quests/scene/StoryTeller.h"
#include "quests/tutorial/TutorialCam.h"

namespace game {

void registerSceneQuestTypes() {
    // The list runs as the initialiser of a function-local static, which the language executes
    // once even if several threads arrive together. A new scene quest component needs its own line
    // in here.
    static const bool once = [] {
        engine::ComponentTypes::add<Quest>("Quest");
        engine::ComponentTypes::add<QuestObject>("QuestObject");
        engine::ComponentTypes::add<QuestForInventoryTutorial>("QuestForInventoryTutorial");
        engine::ComponentTypes::add<QuestWithPostAcceptReq>("QuestWithPostAcceptReq");
        engine::ComponentTypes::add<QuestGiver>("QuestGiver");
        engine::ComponentTypes::add<QuestGiverWithAcceptanceRequirements>("QuestGiverWithAcceptanceRequirements");
        engine::ComponentTypes::add<QuestGiverInteraction>("QuestGiverInteraction");
        engine::ComponentTypes::add<StoryTeller>("StoryTeller");
        engine::ComponentTypes::add<TutorialCam>("TutorialCam");
        engine::ComponentTypes::add<GenericQuest>("GenericQuest");
        engine::ComponentTypes::add<UserCreatedQuest>("UserCreatedQuest");
        engine::ComponentTypes::add<ArcadeQuest>("ArcadeQuest");
        engine::ComponentTypes::add<GenericQuestGiver>("GenericQuestGiver");
        engine::ComponentTypes::add<GenericQuestsManager>("GenericQuestsManager");
        // The furniture giver is an item, so it goes through the item registration instead of the
        // component one.
        registerItemType<QuestGiverFurnitureItem>("QuestGiverFurnitureItem");
        return true;
    }();
    (void)once;
}

} // namespace game

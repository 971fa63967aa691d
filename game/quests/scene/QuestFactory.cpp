/*
 * Turns the parallel arrays of a server answer into quest objects, one per index. All quests of
 * one call share an enemy strength band taken from the current player's level, not from the
 * quests' own levels.
 */
#include "quests/scene/GenericQuest.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Transform.h>

#include <algorithm>

namespace game {

// The lower bound is four below the level but at least 1: level 3 gives 1, level 10 gives 6. The
// upper bound is one above the level, or two above from STEEPER_BAND_FROM_LEVEL on.
std::pair<int, int> QuestFactory::strengthBand(int level) {
    return {std::max(level - 4, 1), level < STEEPER_BAND_FROM_LEVEL ? level + 1 : level + 2};
}

std::vector<UserCreatedQuest*> QuestFactory::buildQuests(
    bool approved, engine::Transform* parent, bool official, const std::vector<int>& levels,
    const std::vector<int>& ids, const std::vector<std::string>& names, const std::vector<int>& boyCounts,
    const std::vector<int>& girlCounts, const std::vector<int>& manCounts, const std::vector<int>& womanCounts,
    const std::vector<int>& zombieCounts, const std::vector<std::string>& locations,
    const std::vector<std::string>& storyTexts, const std::vector<std::string>& characterSettings) {
    const PlayerAttackComponent* player = ZELUtil::getPlayer();
    const auto [minStrength, maxStrength] = strengthBand(player ? player->getLevel() : 1);
    // The shortest array sets how many quests are built, so every index below is in range. With 5
    // ids but 3 names, 3 quests are built and 2 are reported as left out.
    const std::size_t complete =
        std::min({ids.size(), levels.size(), names.size(), boyCounts.size(), girlCounts.size(), manCounts.size(),
                  womanCounts.size(), zombieCounts.size(), locations.size(), storyTexts.size(),
                  characterSettings.size()});
    if (complete < ids.size())
        engine::Log::warning("quest lists shorter than the ids: " + std::to_string(ids.size() - complete) +
                             " quests left out");
    std::vector<UserCreatedQuest*> out;
    for (std::size_t i = 0; i < complete; ++i) {
        UserCreatedQuest* q = ZELUtil::findOrCreate<UserCreatedQuest>(UserCreatedQuest::TEMPLATE);
        if (!q) {
            engine::Log::warning("no UserCreatedQuest template");
            // Quests already built are still returned.
            break;
        }
        // The parent matters beyond layout: the manager clears old quests by walking this folder's
        // children.
        q->transform().setParent(parent, false);
        q->isOfficial = official;
        // Origin, level and id form the name: an official quest of level 4 with id 17 becomes
        // "o_4_17". The writer's title goes into questName instead.
        q->gameObject().setName(std::string(official ? "o" : "u") + "_" + std::to_string(levels[i]) + "_" +
                                std::to_string(ids[i]));
        q->questName = names[i];
        q->boyCount = boyCounts[i];
        q->girlCount = girlCounts[i];
        q->manCount = manCounts[i];
        q->womanCount = womanCounts[i];
        q->zombieCount = zombieCounts[i];
        q->characterSettings = characterSettings[i];
        q->isApproved = approved;
        q->enemyMinStrength = minStrength;
        q->enemyMaxStrength = maxStrength;
        q->levelToGoTo = locations[i];
        // The list always has one entry, so a giver's talk takes the story path before the offer.
        q->storyTexts = {storyTexts[i]};
        out.push_back(q);
    }
    return out;
}

} // namespace game

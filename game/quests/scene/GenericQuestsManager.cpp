/*
 * Fetches the quests for a level from the server, caches them as scene objects under one lasting
 * folder, and turns cached quests into givers on request. getQuestsFromServer sends the request
 * and onQuestsAnswer rebuilds the lists; the latter may ask again with other terms before the
 * callback finally runs. getQuestGivers reads only those lists, so it yields nothing until an
 * answer has filled them. The flag approvalRoundDone decides across requests whether approved
 * quests or quests awaiting approval are asked for.
 */
#include "quests/GenericQuestsManager.h"
#include "player/PlayerObject.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/scene/GenericQuest.h"
#include "quests/scene/QuestGiver.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Transform.h>

#include <algorithm>

namespace game {

namespace {

// For these ranks getQuestsFromServer leaves approvalRoundDone alone, so a later request can ask
// for quests awaiting approval again.
bool isOfficialRank(const PlayerAttackComponent& p) { return p.adminLevel == -1 || p.adminLevel == -5; }

// The folder is marked to outlive scene loads, so the quests parented to it stay valid for the
// lists that refer to them.
engine::GameObject& questFolder(engine::Engine& engine) {
    if (engine::GameObject* found = engine.find(GenericQuestsManager::QUEST_FOLDER)) return *found;
    engine::GameObject& made = engine.createObject(GenericQuestsManager::QUEST_FOLDER);
    engine.dontDestroyOnLoad(made);
    return made;
}

// Declared without a body, so only the two specialisations below can be used. Both turn a missing
// key into an empty list, which makes buildQuests build no quests instead of failing.
template <class T>
std::vector<T> arrayOf(const gs::Object& answer, const std::string& key);
template <>
std::vector<int> arrayOf<int>(const gs::Object& answer, const std::string& key) {
    const auto* a = answer.getIntArray(key);
    return a ? std::vector<int>(a->begin(), a->end()) : std::vector<int>{};
}
template <>
std::vector<std::string> arrayOf<std::string>(const gs::Object& answer, const std::string& key) {
    const auto* a = answer.getTextArray(key);
    return a ? *a : std::vector<std::string>{};
}

// One answer can carry two sets of parallel arrays told apart by the suffix: "levels" with an
// empty suffix, "levels2" with the suffix "2". The same keys must therefore exist in both sets.
std::vector<engine::Ref<Quest>> buildList(const gs::Object& answer, bool approved, engine::Transform* folder,
                                          bool official, const std::string& suffix) {
    auto ints = [&](const char* key) { return arrayOf<int>(answer, key + suffix); };
    auto texts = [&](const char* key) { return arrayOf<std::string>(answer, key + suffix); };
    std::vector<engine::Ref<Quest>> out;
    for (UserCreatedQuest* q : QuestFactory::buildQuests(
             approved, folder, official, ints("levels"), ints("questIds"), texts("questNames"), ints("boyCounts"),
             ints("girlCounts"), ints("manCounts"), ints("womanCounts"), ints("zombieCounts"), texts("locations"),
             texts("storyTexts"), texts("characterSettings")))
        out.emplace_back(q);
    return out;
}

} // namespace

// The first manager to wake registers itself; a later one does not displace it.
void GenericQuestsManager::awake() {
    if (QuestInitializer* setup = QuestInitializer::instance.get(); setup && !setup->genericQuestsManagerInstance)
        setup->genericQuestsManagerInstance = this;
}

// Starts one round trip for a level. Without a player or hub it returns and the callback is not
// called, so callers must not wait on it.
void GenericQuestsManager::getQuestsFromServer(int level, Callback callback) {
    player = playerIn(ZELUtil::findOrCreateObject("Player"));
    PlayerAttackComponent* p = player.get();
    engine::Log::info("requesting quests from server for level: " + std::to_string(level));
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (!p || !hub) {
        engine::Log::warning("no player or network hub to ask for quests");
        return;
    }
    // A player with at least REVIEWER_APPROVALS passed quests gets quests awaiting approval on the
    // first request; everyone else gets approved ones.
    const bool approved = approvalRoundDone || p->questsPassedApproval < REVIEWER_APPROVALS;
    // Set after approved is computed and before the answer comes: this request still uses the old
    // value, while the follow-up from onQuestsAnswer asks for approved quests.
    if (!isOfficialRank(*p)) approvalRoundDone = true;
    const std::string group = std::to_string(level);
    engine::Ref<GenericQuestsManager> self(this);
    hub->requestQuests(approved, level, p->getNextQuestNumber(group), p->getNextOfficialQuestNumber(group),
                       [self, level, callback, approved](bool timedOut, const gs::Object* answer) {
                           if (GenericQuestsManager* m = self.get())
                               m->onQuestsAnswer(level, callback, approved, timedOut, answer);
                       });
}

// Replaces the cached quests with the answer's, then either calls back or asks again. The value of
// approved is the one the request was sent with, since approvalRoundDone may have changed since.
void GenericQuestsManager::onQuestsAnswer(int level, const Callback& callback, bool approved, bool timedOut,
                                          const gs::Object* answer) {
    if (timedOut || !answer) {
        engine::Log::info("requesting quests from server timed out.");
        getQuestsFromServer(level, callback);
        return;
    }
    engine::Log::info("got quests response from server for level: " + std::to_string(level));
    engine::GameObject& folder = questFolder(engine());
    // An answer of quests awaiting approval keeps the official list, so its quests stay with it.
    auto kept = [&](const engine::GameObject& object) {
        if (approved) return false;
        return std::any_of(officialQuests.begin(), officialQuests.end(),
                           [&](const engine::Ref<Quest>& q) { return q && &q->gameObject() == &object; });
    };
    // Old quest objects go before new ones are built, so the folder does not gather quests from
    // earlier answers.
    for (engine::Transform* child : folder.transform().children())
        if (!kept(child->gameObject())) engine().destroy(&child->gameObject());

    if (const std::string* item = answer->getText("latestRetroSaleItem")) {
        retro = *item;
        const std::string* data = answer->getText("latestRetroSaleItemData");
        retroData = data ? *data : std::string();
    } else {
        // Only retro is cleared here; retroData keeps its last value and has meaning only while
        // retro is set.
        retro.reset();
    }

    quests = buildList(*answer, approved, &folder.transform(), false, "");
    engine::Log::info("quests cached: " + std::to_string(quests.size()));
    if (approved) {
        officialQuests = buildList(*answer, approved, &folder.transform(), true, "2");
        engine::Log::info("official quests cached: " + std::to_string(officialQuests.size()));
    }
    // Drops references whose quest object no longer exists, so the emptiness test below and the
    // count in getQuestGivers see only live quests.
    std::erase_if(officialQuests, [](const engine::Ref<Quest>& q) { return !q; });

    // Nothing to approve: the same level is asked for again, and since approvalRoundDone is now
    // set, that request is for approved quests.
    if (quests.empty() && !approved && approvalRoundDone) {
        engine::Log::info("got no quest as approver, now get actualy quests to play");
        getQuestsFromServer(level, callback);
    } else if (level >= 2 && quests.empty() && officialQuests.empty()) {
        // Steps down one level at a time while both lists are empty. From level 3 it tries 2, then
        // 1; at level 1 the callback runs even with nothing found.
        engine::Log::info("got no quests from server for level: " + std::to_string(level));
        getQuestsFromServer(level - 1, callback);
    } else if (callback) {
        callback(false, answer);
    }
}

// Half of the givers come from each list, and a shortfall in one is not made up from the other. A
// count of 5 becomes 6, so 3 each; with 1 player-made and 10 official quests the result is at most
// 4 givers.
std::vector<QuestGiver*> GenericQuestsManager::getQuestGivers(int count) {
    if (count % 2 != 0) {
        engine::Log::warning("numberOfQuestGiverssToReturn needs to be an even number, we'll increment by 1: " +
                             std::to_string(count));
        ++count;
    }
    const int half = count / 2;
    const int made = std::min(half, static_cast<int>(quests.size()));
    const int official = std::min(half, static_cast<int>(officialQuests.size()));
    player = playerIn(ZELUtil::findOrCreateObject("Player"));
    std::vector<QuestGiver*> out = createGivers(quests, made);
    std::vector<QuestGiver*> more = createGivers(officialQuests, official);
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// Gives the first max usable quests a giver and prunes the list on the way. The index moves on
// only past a kept quest: with a locked A followed by B and C and max 2, A is erased and B and C
// get the givers.
std::vector<QuestGiver*> GenericQuestsManager::createGivers(std::vector<engine::Ref<Quest>>& list, int max) {
    std::vector<QuestGiver*> out;
    const PlayerAttackComponent* p = player.get();
    for (std::size_t i = 0; static_cast<int>(i) < max && i < list.size();) {
        Quest* quest = list[i].get();
        if (!quest || (p && p->isQuestLocked(*quest))) {
            // The quest object is destroyed before its reference is erased, as the list entry is
            // how it was reached.
            if (quest) engine().destroy(&quest->gameObject());
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (QuestGiver* giver = createGiver(*quest)) out.push_back(giver);
        ++i;
    }
    return out;
}

QuestGiver* GenericQuestsManager::createGiver(Quest& quest) {
    engine::Log::info("creating questgiver for: " + quest.gameObject().name());
    QuestGiver* giver = ZELUtil::instantiate<QuestGiver>(giverTemplate);
    if (!giver) {
        engine::Log::warning("no quest giver template " + giverTemplate);
        return nullptr;
    }
    // The object's name is the game's own; the writer's quest name is only shown.
    giver->gameObject().setName(std::string(GIVER_NAME_PREFIX) + quest.gameObject().name());
    giver->title = quest.questName ? *quest.questName : quest.gameObject().name();
    giver->quests.emplace_back(&quest);
    return giver;
}

// Matches by identity and drops the quest from whichever list holds it. The quest object itself is
// left alone.
void GenericQuestsManager::forget(const Quest& quest) {
    auto same = [&](const engine::Ref<Quest>& q) { return q.get() == &quest; };
    std::erase_if(quests, same);
    std::erase_if(officialQuests, same);
}

} // namespace game

/*
 * Runs a scene quest from start to finish: child templates are copied into the world and counted,
 * reports of finished objects lower the count, and zero completes the quest. Completion shows the
 * success texts, if there are some, before it starts the chained quest, which is linked back so
 * that titles come from the head of the chain. initializeQuest has to come first, since it clears
 * the completed flag and sets up the count. Message callbacks hold a Ref and do nothing once the
 * quest is gone.
 */
#include "quests/Quest.h"

#include "actors/SpawnManager.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "quests/scene/QuestObject.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Scene.h>
#include <engine/Transform.h>

#include <charconv>

namespace game {

void Quest::describe(engine::Schema<Quest>& s) {
    s.field("questName", &Quest::questName)
        .field("chainedQuest", &Quest::chainedQuest)
        .field("parentQuest", &Quest::parentQuest)
        .field("storyTexts", &Quest::storyTexts)
        .field("beginQuestTexts", &Quest::beginQuestTexts)
        .field("successTexts", &Quest::successTexts)
        .field("confirmationMsg", &Quest::confirmationMsg)
        .field("isOfficial", &Quest::isOfficial)
        .field("disconnectWhenAccept", &Quest::disconnectWhenAccept)
        .field("autoJumpToLocation", &Quest::autoJumpToLocation)
        .field("levelToGoTo", &Quest::levelToGoTo)
        .field("infoOnly", &Quest::infoOnly)
        .field("doNotSpawnCrowd", &Quest::doNotSpawnCrowd)
        .field("player", &Quest::player);
}

Quest& Quest::getRootQuest() {
    Quest* root = this;
    // A chain that loops back on itself ends where it would repeat.
    for (int hops = 0; hops < 1000; ++hops) {
        // Only a loop leading back to this quest is caught here; one further up the chain, such as
        // A to B to C to B, ends with the hop limit.
        Quest* parent = root->parentQuest.get();
        if (!parent || parent == this) break;
        root = parent;
    }
    return *root;
}

void Quest::initQuestObjects() {
    std::vector<engine::Transform*> children = transform().children();
    // The whole child count is set before the first copy, so an object that finishes inside its
    // init cannot bring it to zero while others are still to be copied. Three children of which
    // one is no quest object leave 2.
    objectCount = static_cast<std::int32_t>(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        engine::GameObject& child = children[i]->gameObject();
        if (!child.getComponent<QuestObject>()) {
            // Only quest objects can be done: anything else would hold the quest open for ever.
            engine::Log::warning(gameObject().name() + " child " + child.name() + " is no quest object, skipped");
            if (objectCount > 0) --objectCount;
            continue;
        }
        engine::GameObject* copy =
            engine().instantiate(child, children[i]->position(), children[i]->rotation());
        if (!copy) continue;
        copy->setName(child.name());
        auto* object = copy->getComponent<QuestObject>();
        object->quest = engine::Ref<Quest>(this);
        object->init();
        engine::Log::info("init quest object Count: " + std::to_string(objectCount));
    }
}

bool Quest::clearSceneCrowd(engine::Engine& engine) {
    const engine::Scene* active = engine.scenes().activeScene();
    SpawnManager* crowd = active ? SpawnManager::ofScene(active->name()) : nullptr;
    if (!crowd) return false;
    crowd->destroySpawned();
    return true;
}

void Quest::initializeQuest() {
    engine::Log::info("initializaing quest: " + gameObject().name());
    completed = false;
    engine::Ref<Quest> self(this);
    initQuestObjects();
    // Setting up the objects may have destroyed this quest, so the Ref is checked before a member
    // is touched again.
    if (!self) return;
    if (doNotSpawnCrowd && !clearSceneCrowd(engine()))
        engine::Log::warning(gameObject().name() + " doNotSpawnCrowd: the scene has no crowd spawner");
    if (!beginQuestTexts.empty()) {
        if (ZELUtil* util = ZELUtil::getInstance())
            util->invokeLater([self] { if (Quest* q = self.get()) q->showBeginTexts(); }, BEGIN_TEXTS_DELAY);
    }
    // With at most one object this completes the quest, and may even start the chained one, inside
    // this call.
    if (infoOnly) onQuestObjectDone(false);
}

void Quest::onQuestObjectDone(bool keepGoing) {
    // Held at zero, so a surplus report cannot turn the count negative; it may reach
    // onQuestCompleted again, where the completed flag stops it.
    if (objectCount > 0) --objectCount;
    engine::Log::info(gameObject().name() + " quest objectCount: " + std::to_string(objectCount));
    if (!keepGoing && objectCount == 0) onQuestCompleted();
}

std::optional<std::string> Quest::chainTitle() {
    Quest& root = getRootQuest();
    return root.questName ? *root.questName : root.gameObject().name();
}

void Quest::onQuestCompleted() {
    engine::Log::info(gameObject().name() + " onQuestCompleted called, complete = " + (completed ? "True" : "False"));
    if (completed) return;
    // Set before anything is shown or started, so a repeated call returns above until
    // initializeQuest clears it.
    completed = true;
    if (successTexts.empty()) {
        startChainedQuest();
        return;
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<Quest> self(this);
    util->showMessage(successTexts, [self] { if (Quest* q = self.get()) q->onSuccessTextsDone(); }, false, true,
                      std::nullopt)
        .setTitle(chainTitle());
}

void Quest::startChainedQuest() {
    Quest* next = chainedQuest.get();
    if (!next) {
        engine::Log::info(gameObject().name() + " chainedQuest==null");
        return;
    }
    engine::Log::info(gameObject().name() + " partial quest complete, chain quest pending: " + next->gameObject().name());
    // The link must be in place before the start: an info-only quest can complete inside
    // initializeQuest, and its message title is looked up through parentQuest.
    next->parentQuest = engine::Ref<Quest>(this);
    next->initializeQuest();
}

void Quest::showBeginTexts() {
    if (ZELUtil* util = ZELUtil::getInstance())
        util->showMessage(beginQuestTexts, nullptr, false, true, std::nullopt).setTitle(gameObject().name());
}

namespace {
// The n-th "_"-separated part of a fetched quest's name as an integer.
std::optional<int> namePart(std::string_view name, int index) {
    for (int i = 0; i < index; ++i) {
        const std::size_t cut = name.find('_');
        if (cut == std::string_view::npos) return std::nullopt;
        name.remove_prefix(cut + 1);
    }
    name = name.substr(0, name.find('_'));
    int value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The whole part has to be an integer: "a_12_7" at index 1 is cut to "12_7", then "12", and
    // gives 12, while "12x", an empty part or a number too large for int gives none.
    if (error != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
    return value;
}
} // namespace

std::optional<int> Quest::parseQuestLevel(std::string_view name) { return namePart(name, 1); }
std::optional<int> Quest::parseQuestId(std::string_view name) { return namePart(name, 2); }

} // namespace game

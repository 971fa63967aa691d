/*
 * Fetches a track's quest from the server, builds it and starts its story on a touch. awake or a
 * later showing leads through creationSteps into a polling loop, which sends requestQuest until a
 * quest is set or the giver is hidden or destroyed. onQuestReceived parses the answer with
 * QuestDocument::read, configures the quest object and swaps the giver's body. Static counters
 * shared by the givers hold back the goal prompt until the started givers have their answers.
 */
#include "quests/server/NewQuestGiver.h"

#include "actors/TemplateKinds.h"
#include "core/InfirmaryInitializer.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/server/QuestWindow.h"
#include "social/ScoreItem.h"
#include "services/PlatformServices.h"
#include "world/interaction/Interactor.h"

#include "engine/Schema.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Physics.h"

#include <nlohmann/json.hpp>

namespace game {

namespace {

using json = nlohmann::json;

// Empty when there is no engine or no active scene; the name goes to the server with the quest
// request.
std::string activeSceneName() {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene ? scene->name() : std::string();
}

struct MissingKey {
    std::string key;
};

// An absent key throws MissingKey, which QuestDocument::read catches to reject the whole document.
const json& required(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) throw MissingKey{key};
    return *it;
}
bool requiredBool(const json& o, const char* key) {
    const json& v = required(o, key);
    if (!v.is_boolean()) throw MissingKey{key};
    return v.get<bool>();
}
// Absence gives the fallback, but a value of another type, null included, rejects the document.
// optionalText differs in that it treats null as absent.
bool optionalBool(const json& o, const char* key, bool fallback) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_boolean()) throw MissingKey{key};
    return it->get<bool>();
}
std::string optionalText(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return {};
    if (!it->is_string()) throw MissingKey{key};
    return it->get<std::string>();
}
// Accepts a number or a text that is a number to its last character: "2.5" gives 2.5, while "2.5x"
// stops after three of four characters and is refused. The exception from stof on text without a
// number is swallowed, so it ends in the same MissingKey.
float difficultyOf(const json& v) {
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        std::size_t used = 0;
        try {
            const float f = std::stof(s, &used);
            if (used == s.size()) return f;
        } catch (const std::exception&) {
        }
    }
    throw MissingKey{"difficulty"};
}

enum class StoryList { Start, During, End };

// carried links the three lists: start stories write their fixedNumber into it, and during and end
// stories receive it. The start list must therefore be read first. With several start stories the
// last one's number is passed on.
std::vector<std::shared_ptr<QuestDialog>> readStories(const json& list, StoryList which, std::string& carried,
                                                      const char* key) {
    if (!list.is_array()) throw MissingKey{key};
    std::vector<std::shared_ptr<QuestDialog>> out;
    for (const json& e : list) {
        if (!e.is_object()) throw MissingKey{key};
        auto d = std::make_shared<QuestDialog>();
        d->isUITut = optionalBool(e, "isUITut", false);
        if (which != StoryList::End) d->isCanDecline = optionalBool(e, "isCanDecline", true);
        else d->isCanDecline = false;
        d->isUI = requiredBool(e, "isUI");
        d->storyName = optionalText(e, "storyName");
        // Assigned ahead of setStoryText, whereas a start story's number is read back after that
        // call; keep this order.
        if (which != StoryList::Start) d->fixedNumber = carried;
        d->setStoryText(optionalText(e, "storyText"));
        d->cutScene = optionalText(e, "cutScene");
        if (which == StoryList::Start) carried = d->fixedNumber;
        out.push_back(std::move(d));
    }
    return out;
}

} // namespace

std::optional<QuestDocument> QuestDocument::read(std::string_view text) {
    // With exceptions switched off, malformed text yields a discarded value, which is no object
    // and so takes the same exit as a valid array or number.
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        engine::Log::warning("quest document is no JSON object; no quest");
        return std::nullopt;
    }
    // All or nothing: the first bad key throws out of the block and the half-filled document is
    // dropped.
    try {
        QuestDocument d;
        NewQuest::Config& c = d.config;
        std::string carried;
        c.startStories = readStories(required(doc, "startStories"), StoryList::Start, carried, "startStories");
        c.duringStories = readStories(required(doc, "duringStories"), StoryList::During, carried, "duringStories");
        c.endStories = readStories(required(doc, "endStories"), StoryList::End, carried, "endStories");
        const json& npcs = required(doc, "npcList");
        if (!npcs.is_array()) throw MissingKey{"npcList"};
        for (const json& n : npcs) {
            if (!n.is_string()) throw MissingKey{"npcList"};
            c.npcList.push_back(n.get<std::string>());
        }
        c.questName = optionalText(doc, "questName");
        c.difficulty = difficultyOf(required(doc, "difficulty"));
        c.location = optionalText(doc, "location");
        c.sceneToGotoAFter = optionalText(doc, "sceneToGotoAFter");
        c.isGotoSceneAfter = requiredBool(doc, "isGotoSceneAfter");
        c.isExitSceneAfter = optionalBool(doc, "isExitSceneAfter", false);
        c.isEnableNextGiver = optionalBool(doc, "isEnableNextGiver", false);
        c.isRefreshGiversAfterQuest = optionalBool(doc, "isRefreshGiversAfterQuest", false);
        c.isScaleNPCLevelToPlayer = optionalBool(doc, "isScaleNPCLevelToPlayer", false);
        c.isScaleNPCCountToPlayer = optionalBool(doc, "isScaleNPCCountToPlayer", false);
        c.isQuestDrop = optionalBool(doc, "isQuestDrop", true);
        c.isForceWalkAfter = optionalBool(doc, "isForceWalkAfter", false);
        const json& giver = required(doc, "giver");
        if (!giver.is_string()) throw MissingKey{"giver"};
        d.giver = giver.get<std::string>();
        d.autoActivate = optionalBool(doc, "autoActivate", false);
        return d;
    } catch (const MissingKey& missing) {
        engine::Log::warningf("quest document: \"{}\" missing or of the wrong type; no quest", missing.key);
        return std::nullopt;
    }
}

void NewQuestGiver::awake() { creationSteps(true); }

// Each giver that is enabled puts both counters back to zero, so giversStarted is complete only
// when a scene's givers are all enabled before the first start.
void NewQuestGiver::onEnable() {
    giversStarted = 0;
    autoActivations = 0;
    // Answers count per scene: the goal prompt of a new scene waits for that scene's own givers.
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    const int handle = scene ? scene->handle() : 0;
    // Answers are cleared only when the scene handle changes, so enabling another giver in the
    // same scene keeps those already counted.
    if (handle != answersScene) {
        answersScene = handle;
        questAnswers = 0;
    }
}

void NewQuestGiver::start() { ++giversStarted; }

void NewQuestGiver::creationSteps(bool atCreation) {
    isVisible = true;
    if (GameStart::isSkipRegistration) {
        isDestroyed = true;
        engine().destroy(&gameObject());
        return;
    }
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    // Whoever shows a giver later (a cut-scene during its quest) means it: only a new giver hides itself.
    if (atCreation && (NewQuest::hasActiveQuest() || (p && p->isInClanWar))) {
        setVisible(false);
        return;
    }
    // The timer carries the number of its showing. If the giver is shown twice in quick
    // succession, the timer holding 1 finds pollGeneration at 2 and does nothing, so a single loop
    // survives.
    const int generation = ++pollGeneration;
    engine::Ref<NewQuestGiver> self(this);
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([self, generation] {
            if (NewQuestGiver* g = self.get(); g && g->pollGeneration == generation) g->startPolling();
        }, POLL_SECONDS);
}

// Hiding leaves the generation alone; a running loop ends because retryPoll sees isVisible false.
void NewQuestGiver::setVisible(bool show) {
    isVisible = show;
    ZELUtil::setLayerRecursively(gameObject().transform(), show ? "Default" : "hidden");
    if (show) creationSteps(false);
}

void NewQuestGiver::startPolling() { pollQuest(); }

void NewQuestGiver::pollQuest() {
    // The timer below is set even when no request goes out, so a giver shown before login keeps
    // waiting and asks once the player is logged in.
    if (NetworkCore::isLoggedIn && !quest.get()) requestQuest();
    const int generation = pollGeneration;
    engine::Ref<NewQuestGiver> self(this);
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([self, generation] {
            if (NewQuestGiver* g = self.get(); g && g->pollGeneration == generation) g->retryPoll();
        }, POLL_SECONDS);
}

void NewQuestGiver::retryPoll() {
    if (!isDestroyed && !quest.get() && isVisible) pollQuest();
}

void NewQuestGiver::requestQuest() {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    // Without a hub nothing is sent; the next round of the loop tries again.
    if (!hub) return;
    engine::Ref<NewQuestGiver> self(this);
    hub->getQuest(activeSceneName(), track, [self](bool timedOut, const gs::Object* answer) {
        if (NewQuestGiver* g = self.get()) g->onQuestReceived(timedOut, answer);
    });
}

// A missing answer is treated like an empty quest: the giver hides, which ends its polling. An
// unreadable document leaves it visible, so polling goes on. Each path raises questAnswers before
// checkGoalPrompt compares it.
void NewQuestGiver::onQuestReceived(bool, const gs::Object* answer) {
    const std::string* idText = answer ? answer->getText("id") : nullptr;
    const std::string* questText = answer ? answer->getText("quest") : nullptr;
    if (!questText || questText->empty()) {
        setVisible(false);
        ++questAnswers;
        checkGoalPrompt();
        return;
    }
    std::optional<QuestDocument> doc = QuestDocument::read(*questText);
    if (!doc) {
        ++questAnswers;
        checkGoalPrompt();
        return;
    }
    NewQuest* made = questTemplate.empty() ? nullptr : ZELUtil::instantiate<NewQuest>(questTemplate);
    // Covers both an empty template name and a template that could not be built.
    if (!made) made = &engine().createObject().addComponent<NewQuest>();
    made->gameObject().setName(getQuestObjectName());
    quest = made;
    doc->config.id = idText ? *idText : std::string();
    // The id and the giver must be in place before config is moved away. Only config is moved, so
    // giver and autoActivate can still be read below.
    doc->config.giverObject = &gameObject();
    made->configure(std::move(doc->config));

    // The server names the body: only a giver-body template is built, else the giver keeps the one it has.
    if (auto* body = instantiateOfKind<QuestGiverBody>(doc->giver, BODY_KIND)) {
        engine::Transform& mine = gameObject().transform();
        // The first child is taken to be the present body and is removed only once the new one
        // exists.
        if (mine.childCount() > 0) engine().destroy(&mine.child(0)->gameObject());
        body->gameObject().transform().setPosition(mine.position());
        body->gameObject().transform().setRotation(mine.rotation());
        body->gameObject().transform().setParent(&mine);
    } else {
        engine::Log::warningf("quest giver {}: no giver body {}", track, doc->giver);
    }
    // The giver may have been hidden while the request was under way; hiding again puts the newly
    // attached body on the hidden layer too.
    if (!isVisible) setVisible(false);
    if (doc->autoActivate) {
        // Counted even if input is blocked and the talk does not start, so the goal prompt stays
        // away in both cases.
        ++autoActivations;
        if (ZELUtil::inputable) talkToGiver();
    }
    ++questAnswers;
    checkGoalPrompt();
}

void NewQuestGiver::talkToGiver() {
    NewQuest* q = quest.get();
    // From index 1 on the story is under way, and further touches must not throw it back to the
    // beginning.
    if (!q || q->storyIndex >= 1) return;
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    // Only the leader of a party may take the quest; a player without one passes this test.
    if (p && p->partLeader && *p->partLeader != p->nickName) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("partyNoQuest", true);
        return;
    }
    q->storyIndex = 0;
    q->showNextStory();
}

void NewQuestGiver::onTriggerEnter(engine::Collider& other) {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (p && p->isInClanWar) return;
    // Objects without a PlayerInteractor, such as wandering characters, do not open the story.
    if (!other.gameObject().getComponent<PlayerInteractor>()) return;
    PlatformServices::logEvent("TouchQuestGiver");
    talkToGiver();
}

void NewQuestGiver::checkGoalPrompt() {
    // Asks for the goal only in the home base, with no screen open and no quest that starts by
    // itself. With three givers started, two answers are not enough; the third lets the request
    // out.
    if (!InfirmaryInitializer::isInHomeBase() || questAnswers < giversStarted || !ZELUtil::isNoScreenOpen() ||
        autoActivations != 0)
        return;
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (NetworkCore* hub = p ? p->getNetworkCore() : nullptr) hub->getGoal(false);
}

void registerServerQuestTypes() {
    // The static initialiser runs once, so repeated calls register nothing twice.
    static const bool once = [] {
        engine::ComponentTypes::add<NewQuest>("NewQuest");
        engine::ComponentTypes::add<NextGiver>("NextGiver");
        engine::ComponentTypes::add<NewQuestGiver>("NewQuestGiver");
        engine::ComponentTypes::add<QuestGiverBody>("QuestGiverBody");
        engine::ComponentTypes::add<QuestWindow>("QuestWindow");
        engine::ComponentTypes::add<ScoreItem>("ScoreItem");
        return true;
    }();
    (void)once;
}

} // namespace game

/*
 * Drives one quest from offer to reward. showNextStory is the engine: each call shows the next
 * dialog of the current state's list, and when the list is used up it moves on to accepting,
 * fighting or collecting the reward. The fight is a chain of one-second ticks that spawns enemies
 * until remainingTargets is empty, then starts the ending stories. After the reward answer, and a
 * ranking if there is one, postQuestSpeedRankLeaderBoard destroys the quest object and schedules
 * the givers and the trip home. Delayed steps reach the quest through a Ref, or work from copies
 * once it is over.
 */
#include "quests/NewQuest.h"

#include <algorithm>
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NPCSpawnBiom.h"
#include "actors/NetworkedNPC.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "core/InfirmaryInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/server/NewQuestGiver.h"
#include "quests/ZELTutorialManager.h"
#include "quests/server/QuestWindow.h"
#include "services/PlatformServices.h"
#include "social/PlayerInfoUI.h"
#include "social/ScoreItem.h"
#include "ui/AbstractUI.h"
#include "world/vehicles/Vehicle.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <algorithm>
#include <random>

namespace game {

namespace {

std::mt19937& rng() {
    static std::mt19937 r{std::random_device{}()};
    return r;
}

// Both ends are included, and a must not exceed b.
int drawBetween(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng()); }

// Yields an empty name when there is no engine or no active scene, so callers can compare without
// checking.
std::string activeSceneName() {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene ? scene->name() : std::string();
}

NetworkCore* hub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    return p ? p->getNetworkCore() : nullptr;
}

// Without a ZELUtil instance the step is dropped and never runs.
void later(std::function<void()> fn, float seconds) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(fn), seconds);
}

// A whole number, digits only.
bool parseWhole(std::string_view s, int& out) {
    // Nine digits at most, 999999999, keeps std::stoi within the range of int.
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::stoi(std::string(s));
    return true;
}

} // namespace

// Turns a text template into the text shown. A comma list is cut down to one randomly chosen part,
// then a number range in that part is replaced by a number at the end: "room_[1-3]" may become
// "room_2", and "a[1-3]b" may become "ab2".
void QuestDialog::setStoryText(std::string_view input) {
    std::string text(input);
    if (text.find(',') != std::string::npos) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        // The loop leaves the piece after the last comma for the line below. Empty pieces count
        // too, so "a,,b" has three candidates, one of them empty.
        for (std::size_t at; (at = text.find(',', from)) != std::string::npos; from = at + 1) parts.push_back(text.substr(from, at - from));
        parts.push_back(text.substr(from));
        text = parts[std::size_t(drawBetween(0, int(parts.size()) - 1))];
    }
    // Only the first bracket pair is looked at: in "[red]x[1-3]" the pair "[red]" is no range, and
    // the later one stays as text.
    const std::size_t open = text.find('[');
    const std::size_t close = open == std::string::npos ? std::string::npos : text.find(']', open);
    if (close != std::string::npos) {
        const std::string range = text.substr(open, close - open + 1);
        const std::string inner = range.substr(1, range.size() - 2);
        const std::size_t dash = inner.find('-');
        int a = 0, b = 0;
        // Only "[digits-digits]" with a <= b is a range; anything else (colour marks among them) stays text.
        if (dash != std::string::npos && parseWhole(inner.substr(0, dash), a) && parseWhole(inner.substr(dash + 1), b) &&
            a <= b) {
            // A fixedNumber takes the place of the draw and is not checked against the range.
            const std::string number = fixedNumber.empty() ? std::to_string(drawBetween(a, b)) : fixedNumber;
            // Each copy of the same range is removed but the number is added once, after the loop,
            // so its own text is never searched.
            for (std::size_t at; (at = text.find(range)) != std::string::npos;) text.erase(at, range.size());
            text += number;
        }
    }
    storyText = std::move(text);
}

// Presents this entry in one of three ways: a tutorial step, a dialog in the quest window, or a
// cut-scene loaded on top of the current scene. The quest is remembered first because next() and
// displayDialog() work through it.
void QuestDialog::show(NewQuest& q) {
    quest = &q;
    if (isUITut || isUI) {
        AbstractUI::backToInteractionUI();
        if (isUITut) {
            // The server names the step: only an entry of the tutorial's own table runs; any other name is
            // passed over so that the story does not hang.
            auto* self = this;
            // The delayed call keeps a bare pointer to this dialog and checks only the quest,
            // which holds the dialog in its story lists. Those lists must therefore stay in place
            // while the call is pending.
            engine::Ref<NewQuest> ref(&q);
            later([self, ref] {
                if (!ref.get()) return;
                if (ZELTutorialManager::Entry entry = ZELTutorialManager::findEntry(self->cutScene)) {
                    entry(*self);
                    return;
                }
                engine::Log::warningf("quest story: no tutorial step {}; moving on", self->cutScene);
                self->next();
            }, 0);
            return;
        }
        auto* self = this;
        engine::Ref<NewQuest> ref(&q);
        later([self, ref] { if (ref.get()) self->displayDialog(); }, 0);
        return;
    }
    engine::Engine& e = engine::Engine::current();
    // A cut-scene takes the whole view, so the quest window goes, the player camera is switched
    // off and the player leaves any vehicle.
    if (engine::GameObject* window = e.find(QuestWindow::OBJECT_NAME)) e.destroy(window);
    if (PlayerAttackComponent* p = ZELUtil::getPlayer()) {
        p->setPlayerCameraOn(false);
        if (Vehicle* ridden = p->vehicle.get()) ridden->dismount();
    }
    engine::Ref<NewQuest> ref(&q);
    const std::string scene = cutScene;
    // The server names the cut-scene: only a bundle of the content table and a scene it brings are loaded;
    // anything else is skipped so the story is not left hanging.
    RemoteContent::loadBundle(scene, [ref, scene](bool loaded) {
        engine::Engine* en = engine::Engine::currentOrNull();
        // The bundle may arrive after the quest has ended; nothing is loaded then.
        if (!en || !ref.get()) return;
        AbstractUI::backToInteractionUI();
        // Additive loading keeps the current scene and the quest's surroundings in place. On
        // success the story is not advanced here.
        if (loaded && en->scenes().canLoad(scene) && en->scenes().loadScene(scene, engine::LoadSceneMode::Additive)) return;
        engine::Log::warningf("quest story: no cut-scene {}; moving on", scene);
        later([ref] { if (NewQuest* nq = ref.get()) nq->showNextStory(); }, 0);
    });
}

void QuestDialog::displayDialog() {
    QuestWindow* window = QuestWindow::findOrOpen();
    if (!window) return;
    window->setTitle(storyName);
    window->setText(storyText);
    engine::Ref<NewQuest> ref = quest;
    // Accepting leads to the next story entry, and past the last one to the step that
    // showNextStory picks for the state.
    window->onAccept = [this, ref] { if (ref.get()) next(); };
    if (isCanDecline) {
        engine::Ref<QuestWindow> w(window);
        window->onDecline = [ref, w] {
            // Declining puts the quest back to its offered state before the window closes, so the
            // story starts from its first entry next time.
            if (NewQuest* q = ref.get()) q->resetQuest();
            if (QuestWindow* open = w.get()) open->close();
        };
        window->toggleDeclineButton(true, 0.1f);
    } else {
        // findOrOpen can hand back a window already in use, so the decline handler of an earlier
        // dialog has to be cleared.
        window->onDecline = {};
        window->toggleDeclineButton(false, 0.1f);
    }
}

void QuestDialog::next() {
    if (NewQuest* q = quest.get()) q->showNextStory();
}

// Takes over the settings and puts the quest back to offered with its story at the start. The
// enemy list is lengthened afterwards, since that needs the new list and flags.
void NewQuest::configure(Config c) {
    id = std::move(c.id);
    const std::size_t slash = id.rfind('/');
    // The part after the last slash: "a/b/t1b_0001" gives "t1b_0001", and an id without a slash is
    // used whole.
    shortId = slash == std::string::npos ? id : id.substr(slash + 1);
    questName = std::move(c.questName);
    difficulty = c.difficulty;
    npcList = std::move(c.npcList);
    startStories = std::move(c.startStories);
    duringStories = std::move(c.duringStories);
    endStories = std::move(c.endStories);
    location = std::move(c.location);
    sceneToGotoAFter = std::move(c.sceneToGotoAFter);
    isGotoSceneAfter = c.isGotoSceneAfter;
    isExitSceneAfter = c.isExitSceneAfter;
    isForceWalkAfter = c.isForceWalkAfter;
    giverObject = c.giverObject;
    isEnableNextGiver = c.isEnableNextGiver;
    isRefreshGiversAfterQuest = c.isRefreshGiversAfterQuest;
    isScaleNPCLevelToPlayer = c.isScaleNPCLevelToPlayer;
    isScaleNPCCountToPlayer = c.isScaleNPCCountToPlayer;
    isQuestDrop = c.isQuestDrop;
    state = State::OFFERED;
    storyIndex = 0;

    PlayerAttackComponent* p = ZELUtil::getPlayer();
    const int level = p ? p->getLevel() : 0;
    // The size check also guards the subtraction below, which is unsigned and would wrap to a huge
    // number if the list were already longer than the limit.
    if (isScaleNPCCountToPlayer && level >= 10 && !npcList.empty() && npcList.size() < MAX_SCALED_NPCS) {
        // One extra enemy for every ten full levels: level 37 adds three, or fewer if the limit is
        // reached first.
        const std::size_t extra = std::min<std::size_t>(std::size_t(level / 10), MAX_SCALED_NPCS - npcList.size());
        // The draw covers the grown list, so entries added a moment ago can be picked again.
        for (std::size_t i = 0; i < extra; ++i) npcList.push_back(npcList[std::size_t(drawBetween(0, int(npcList.size()) - 1))]);
    }
}

NewQuest* NewQuest::findActiveQuest() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return nullptr;
    for (NewQuest* quest : e->findObjectsOfType<NewQuest>()) {
        // A finished quest keeps its last state, so isDestroyed is needed to tell it from a
        // running one.
        if (quest->state != State::OFFERED && !quest->isDestroyed) return quest;
    }
    return nullptr;
}

bool NewQuest::isInQuestLocation() const { return activeSceneName() == location; }
bool NewQuest::isInSceneAfter() const { return activeSceneName() == sceneToGotoAFter; }
bool NewQuest::isInHomeBaseScene() { return InfirmaryInitializer::isHomeBaseScene(activeSceneName()); }

NewQuest* NewQuest::findQuestInStory() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return nullptr;
    for (NewQuest* quest : e->findObjectsOfType<NewQuest>()) {
        // The index passes zero as soon as the first entry is shown and returns to zero when the
        // list ends, so this finds a quest in the middle of its dialogs.
        if (quest->storyIndex > 0 && !quest->isDestroyed) return quest;
    }
    return nullptr;
}

NewQuestGiver* NewQuest::showGiver(bool show) { return showGiverAt(show, glm::vec3(0)); }

// A position of zero means "do not move", so a giver cannot be placed at the exact origin this
// way. The object is moved even if it has no NewQuestGiver component, in which case the result is
// null.
NewQuestGiver* NewQuest::showGiverAt(bool show, glm::vec3 position) {
    engine::GameObject* giver = giverObject.get();
    if (!giver) return nullptr;
    NewQuestGiver* g = giver->getComponent<NewQuestGiver>();
    if (g) g->setVisible(show);
    if (position != glm::vec3(0)) giver->transform().setPosition(position);
    return g;
}

// With two start stories, the first two calls show entries 0 and 1 and the third accepts the
// quest.
void NewQuest::showNextStory() {
    if (hasActiveQuest() && activeSceneName() != location) {
        // Away from the quest's location the player gets one of a hundred talk lines, and the
        // story index stays where it was.
        if (ZELUtil* util = ZELUtil::getInstance())
            util->showMessage(std::vector<std::string>{questName, "talkText_" + std::to_string(drawBetween(1, 100))}, {},
                              false, false, std::nullopt);
        return;
    }
    // Stands in for the accepted state, which has no stories; it is static because the reference
    // below must stay valid. In that state a call only closes the window and resets the index.
    static const std::vector<std::shared_ptr<QuestDialog>> none;
    const auto& story = state == State::OFFERED  ? startStories
                        : state == State::DURING ? duringStories
                        : state == State::ENDING ? endStories
                                                 : none;
    if (storyIndex >= 0 && storyIndex < static_cast<int>(story.size())) {
        // The index moves on before the entry is shown, so a call to showNextStory from within
        // show gets the following entry. The shared pointer keeps the entry alive during the call.
        std::shared_ptr<QuestDialog> entry = story[std::size_t(storyIndex++)];
        entry->show(*this);
        return;
    }
    // Closed as a screen, so that the HUD and the screen below come back; a window that takes no input is
    // only removed.
    if (engine::GameObject* window = engine().find(QuestWindow::OBJECT_NAME)) {
        QuestWindow* w = window->getComponent<QuestWindow>();
        if (w && w->isInputable()) w->close();
        else engine().destroy(window);
    }
    // Reset before the follow-up step, since that step may begin the stories of another state.
    storyIndex = 0;
    if (state == State::OFFERED) acceptQuest();
    else if (state == State::DURING) startQuestFight();
    else if (state == State::ENDING) postQuestCompletion();
}

void NewQuest::resetQuest() {
    // Must be checked before the state is overwritten: only a quest given up in its during stage
    // sends the player home.
    if (state == State::DURING && isExitSceneAfter) goToHomeBase();
    state = State::OFFERED;
    storyIndex = 0;
}

// Marks the quest as accepted, then picks the way to it: travel at once, ask first, or give a map
// hint when the player already stands in the scene from which the location is reached.
void NewQuest::acceptQuest() {
    PlatformServices::logEvent("acceptQuest_" + shortId);
    state = State::ACCEPTED;
    storyIndex = 0;
    if (isGotoSceneAfter) {
        goToSceneAfter();
    } else if (!isInSceneAfter() && !isInQuestLocation()) {
        engine::Ref<NewQuest> self(this);
        if (ZELUtil* util = ZELUtil::getInstance())
            util->showConfirmation("autoGoQuest", [self] { if (NewQuest* q = self.get()) q->goToSceneAfter(); }, {});
    } else if (!isInQuestLocation()) {
        engine::Prefs& prefs = engine().prefs();
        ZELUtil* util = ZELUtil::getInstance();
        // The full message appears once per saved preferences; later quests only write the line to
        // the game log.
        if (prefs.getInt("mapTut") == 0) {
            if (util) util->showMessage("t2_0007-5b", true);
            prefs.setInt("mapTut", 1);
        }
        if (util) util->logGameMessage("t2_0007-5b");
    }
    // Accepted on the spot, the quest goes straight to its fight without the during stories, and
    // the state stays accepted until spawnNextNpc sets it to ending.
    if (isInQuestLocation()) startQuestFight();
    // The quest must outlive the scene change. A trip requested above loads its scene only in a
    // later step, so marking the object here is early enough.
    engine().dontDestroyOnLoad(gameObject());
}

void NewQuest::startQuestFight() {
    // A quest without enemies goes directly to its reward.
    if (npcList.empty()) {
        postQuestCompletion();
        return;
    }
    showGiver(false);
    // The fight can be started again for the same quest, so leftovers of an earlier attempt are
    // dropped.
    remainingTargets.clear();
    spawnQueue.clear();
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    // The scene of a running quest is no peace area, also when the fight starts where it was accepted.
    if (p && isInQuestLocation()) p->isInPeaceArea = false;
    // One set of enemies for the player and one for each party member: three listed enemies and
    // two members make nine targets.
    const std::size_t copies = (p && p->partyMembers ? p->partyMembers->size() : 0) + 1;
    for (std::size_t i = 0; i < copies; ++i) {
        // remainingTargets holds who still has to die, spawnQueue who still has to appear. They
        // start equal and then shrink separately.
        remainingTargets.insert(remainingTargets.end(), npcList.begin(), npcList.end());
        spawnQueue.insert(spawnQueue.end(), npcList.begin(), npcList.end());
    }
    engine::Ref<NewQuest> self(this);
    later([self] { if (NewQuest* q = self.get()) q->spawnTick(); }, 1);
    NetworkCore* h = hub();
    // The invitation carries the total for the whole party, so it has to come after the lists are
    // filled.
    if (copies >= 2 && h && NetworkCore::isLoggedIn) h->sendPartyQuestInvite(location, std::int32_t(remainingTargets.size()));
    if (h && NetworkCore::isLoggedIn) h->startQuest(shortId);
}

// One link of the chain. It ends without a successor when the quest is over, the player has left
// the location or died, or no target remains; only startQuestFight begins a new chain.
void NewQuest::spawnTick() {
    if (isDestroyed || activeSceneName() != location) return;
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (p && p->isDead) return;
    if (!spawnNextNpc()) return;
    engine::Ref<NewQuest> self(this);
    later([self] { if (NewQuest* q = self.get()) q->spawnTick(); }, 1);
}

// Returns true to keep the ticks going, also when nothing was spawned, and false once all targets
// are dead and the ending stories have begun.
bool NewQuest::spawnNextNpc() {
    if (remainingTargets.empty()) {
        state = State::ENDING;
        storyIndex = 0;
        showNextStory();
        return false;
    }
    NPCPool* pool = NPCPool::get();
    std::size_t cap = npcList.size();
    // Normally no more enemies are alive at once than the list names. A list of one or two is
    // raised to the remaining total, so two enemies in a party of three may stand there as six,
    // while three listed enemies stay capped at three.
    if (cap <= 2 && remainingTargets.size() > cap) cap = remainingTargets.size();
    // Only this quest's own enemies fill its cap and stand for its names: the scene's crowd, spawned before
    // the fight began, would otherwise keep the quest from ever bringing its enemies in.
    std::vector<NetworkedNPC*> own;
    if (pool) {
        for (NetworkedNPC* npc : pool->getNetworkedNPCs()) {
            const NPCAttackComponent* fighter = npc->gameObject().getComponent<NPCAttackComponent>();
            if (fighter && fighter->currentQuest.get() == this) own.push_back(npc);
        }
    }
    if (own.size() >= cap) return true;
    // An empty queue with targets left means some enemies are alive or vanished without being
    // killed. The queue is rebuilt as the remaining targets minus the living ones: {a, a, b} with
    // one a alive gives {a, b}.
    if (spawnQueue.empty()) {
        spawnQueue = remainingTargets;
        for (NetworkedNPC* npc : own) {
            const std::string name = npc->gameObject().name();
            auto it = std::find(spawnQueue.begin(), spawnQueue.end(), name);
            // One entry per living enemy is removed, so several enemies of the same name are
            // counted correctly.
            if (it != spawnQueue.end()) spawnQueue.erase(it);
        }
    }
    if (spawnQueue.empty()) return true;
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    // The product is cut to a whole number: difficulty 0.5 at level 15 gives 7. Without scaling,
    // or without a player, -1 is passed.
    const int level = isScaleNPCLevelToPlayer && p ? int(difficulty * float(p->getLevel())) : -1;
    const std::string name = spawnQueue.front();
    spawnQueue.erase(spawnQueue.begin());
    // Bound to this quest, the enemy reports its own death (onNpcKilled).
    NPCSpawnBiom::spawnQuestNPC(name, this, level, isQuestDrop);
    return true;
}

void NewQuest::onNpcKilled(std::string_view name) {
    // Removes a single entry, as a name can be listed several times; an unknown name changes
    // nothing. The end of the fight is noticed by the next tick, not here.
    auto it = std::find(remainingTargets.begin(), remainingTargets.end(), name);
    if (it != remainingTargets.end()) remainingTargets.erase(it);
}

void NewQuest::postQuestCompletion() {
    NetworkCore* h = hub();
    if (!h) return;
    engine::Ref<NewQuest> self(this);
    h->getQuestReward(id, [self](bool timedOut, const gs::Object* answer) {
        if (NewQuest* q = self.get()) q->onQuestCompletionPosted(timedOut, answer);
    });
}

void NewQuest::onQuestCompletionPosted(bool, const gs::Object* answer) {
    const auto* names = answer ? answer->getTextArray("names") : nullptr;
    // No names, which includes having no answer at all, means no ranking to show, so the quest is
    // wrapped up at once.
    if (!names) {
        postQuestSpeedRankLeaderBoard();
        return;
    }
    // Names and times are copied because the ranking opens 3.5 seconds later, when the answer may
    // no longer exist.
    std::vector<std::string> n(names->begin(), names->end());
    std::vector<std::int64_t> t;
    if (const auto* times = answer->getLongArray("times")) t.assign(times->begin(), times->end());
    engine::Ref<NewQuest> self(this);
    later([self, n, t] { if (NewQuest* q = self.get()) q->showSpeedQuestRanks(n, t); }, 3.5f);
}

void NewQuest::showSpeedQuestRanks(std::vector<std::string> names, std::vector<std::int64_t> times) {
    auto* list = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!list) {
        // The wrap-up normally waits for the list to be closed. If the list cannot be created it
        // has to run here, or the quest would never end.
        postQuestSpeedRankLeaderBoard();
        return;
    }
    list->disablePaging = true;
    list->setTitle("Quest Speed");
    engine::Ref<GenericListUI> listRef(list);
    // A ranking names a time for each player: the shorter list decides how many rows there are.
    const std::size_t rows = std::min(names.size(), times.size());
    list->getItems = [listRef, names, times, rows](GenericListUI::ItemsCallback done, int, GenericListUI*) {
        std::vector<GenericListItem*> made;
        auto row = [&](const std::string& name, const std::string& time, const std::string& rank, bool header) {
            auto* item = ZELUtil::instantiate<ScoreItem>(ScoreItem::TEMPLATE);
            if (!item) return;
            item->isHeader = header;
            item->setOwnerUI(listRef.get());
            item->setRow(name, name, time, rank);
            if (!header) {
                item->onClickEvent = [name] {
                    if (PlayerInfoUI* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(name);
                };
            }
            made.push_back(item);
        };
        row("Player", "Time", "#", true);
        // Whole seconds are shown and the rest is dropped: 83456 becomes "83s". Ranks count from 1
        // in the order of the answer.
        for (std::size_t i = 0; i < rows; ++i)
            row(names[i], std::to_string(times[i] / 1000) + "s", "#" + std::to_string(i + 1), false);
        done(made);
    };
    engine::Ref<NewQuest> self(this);
    list->onCloseClickedEvent = [self] { if (NewQuest* q = self.get()) q->postQuestSpeedRankLeaderBoard(); };
}

void NewQuest::postQuestSpeedRankLeaderBoard() {
    // Makes a second call harmless, so the givers, the trip and the log events are handled once.
    if (isDestroyed) return;
    isDestroyed = true;
    engine().destroy(&gameObject());
    // The fields stay readable: the steps below run from copies.
    const engine::Ref<engine::GameObject> giver = giverObject;
    const bool nextGiver = isEnableNextGiver, refresh = isRefreshGiversAfterQuest;
    // Over, the quest gives the scene its own peace back.
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    engine::GameObject* setupObject = engine().find("QuestInitializer");
    const QuestInitializer* setup = setupObject ? setupObject->getComponent<QuestInitializer>() : nullptr;
    // Undoes the change made by startQuestFight, but only in the quest's own scene and not during
    // a clan war.
    if (p && setup && isInQuestLocation() && !p->isInClanWar) p->isInPeaceArea = setup->isPeaceArea;
    later([giver, nextGiver, refresh] { restoreGivers(giver, nextGiver, refresh); }, 0);
    if (isExitSceneAfter) {
        // travel is static and takes no quest, so it can still run a second after the object was
        // destroyed.
        later([] { travel(InfirmaryInitializer::HOME_BASE_SCENE); }, 1);
    } else if (!isForceWalkAfter && !isInHomeBaseScene()) {
        later([] {
            if (ZELUtil* util = ZELUtil::getInstance())
                util->showConfirmation("autoExitQuest", [] { travel(InfirmaryInitializer::HOME_BASE_SCENE); }, {});
        }, 3);
    }
    // The specific id is tested before the general "t1b_", which it also contains. The match may
    // be anywhere in the id, so a path in front does not matter.
    if (id.find("t1b_0001") != std::string::npos) {
        if (!PlatformServices::logTutorialBegin()) PlatformServices::logEvent("tutErr" + shortId);
        PlatformServices::logEvent("done_tut_" + shortId);
    } else if (id.find("t1b_") != std::string::npos) {
        if (id.find("t1b_0008") != std::string::npos) {
            if (!PlatformServices::logTutorialComplete()) PlatformServices::logEvent("tutErr" + shortId);
            if (RemoteContent::getConfigBool("rateTut")) {
                later([] { if (PlayerAttackComponent* p = ZELUtil::getPlayer()) p->playRewardEffect(); }, 1);
                later([] { PlatformServices::requestReview(); }, 3);
            }
            // The next goal is requested after the reward effect at one second and the review
            // prompt at three, and also when those two are switched off.
            later([] { if (NetworkCore* h = hub()) h->getGoal(true); }, 4);
        }
        PlatformServices::logEvent("done_tut_" + shortId);
    } else if (id.find("q_") != std::string::npos) {
        PlatformServices::logEvent("sideQuest");
    }
}

// Either moves the finished quest's giver to the NextGiver marker and shows it again, or removes
// it. Being static, it needs nothing from the quest, which is already destroyed by then.
void NewQuest::restoreGivers(engine::Ref<engine::GameObject> giver, bool nextGiver, bool refresh) {
    if (engine::GameObject* g = giver.get()) {
        if (nextGiver) {
            NewQuestGiver* component = g->getComponent<NewQuestGiver>();
            if (engine::GameObject* marker = engine::Engine::current().find(NextGiver::OBJECT_NAME))
                g->transform().setPosition(marker->transform().position());
            if (component) component->setVisible(true);
        } else {
            engine::Engine::current().destroy(g);
        }
    }
    if (refresh) {
        for (NewQuestGiver* other : engine::Engine::current().findObjectsOfType<NewQuestGiver>()) {
            // The quest's own giver is left out, because the block above has already decided about
            // it.
            if (&other->gameObject() != giver.get()) other->setVisible(true);
        }
    }
}

// Does nothing when the name is empty or the player is already there.
void NewQuest::travel(const std::string& scene) {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (!p || scene.empty() || activeSceneName() == scene) return;
    // The server names the destination: only a scene this client has is travelled to.
    if (!engine::Engine::current().scenes().canLoad(scene)) {
        engine::Log::warningf("quest travel: no scene {}; the player stays", scene);
        return;
    }
    // This only requests the trip. It waits for open screens, blocked input and a running save, so
    // code after the call still runs in the old scene.
    p->gotoLevel(true, scene);
}

void NewQuest::goToQuestLocation() { travel(location); }
void NewQuest::goToSceneAfter() { travel(sceneToGotoAFter); }
void NewQuest::goToHomeBase() { travel(InfirmaryInitializer::HOME_BASE_SCENE); }

void NewQuest::onQuestSceneLoaded() {
    if (!isInQuestLocation()) return;
    // The state is set first because showNextStory chooses its list by it; with no during stories
    // the same call starts the fight.
    state = State::DURING;
    storyIndex = 0;
    showNextStory();
}

// Also covers an object removed from outside, so a pending spawn tick does not carry on.
void NewQuest::onDestroy() { isDestroyed = true; }

void NextGiver::awake() {
    // The newest marker wins: as markers survive scene loads, an older one would otherwise stay
    // and could be found by name instead.
    for (NextGiver* other : engine().findObjectsOfType<NextGiver>()) {
        if (other != this && other->gameObject().name() == OBJECT_NAME) engine().destroy(&other->gameObject());
    }
    engine().dontDestroyOnLoad(gameObject());
}

} // namespace game

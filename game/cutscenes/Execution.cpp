/*
 * Runs a cut-scene's side effects from its timeline. On playing frames the mixer watches the clip
 * weights and, when a clip reaches full weight, hands its step names and next scene to the
 * Execution on the bound object. Step names, from clips or from control messages, go through one
 * table to member functions that switch music, cameras and quest givers, tie the player to the
 * animated stub, or leave the scene. The scene name taken in awake is used by the events, the
 * unloading and the bundle release, so it has to be set before any of them.
 */
#include "cutscenes/Execution.h"

#include "core/InfirmaryInitializer.h"
#include "core/LevelLoader.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "services/PlatformServices.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/world/Animator.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <algorithm>
#include <cctype>

namespace game {

using nlohmann::json;

namespace {
// An empty string counts as blank, since all_of holds for an empty range. The unsigned char
// parameter matters because std::isspace is undefined for negative values, which plain char can
// give for bytes above 127.
bool isBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// A scene data may name: one the scene manager knows, or one the content's bundle table brings.
bool isKnownScene(engine::Engine& e, const std::string& scene) {
    return e.scenes().canLoad(scene) || RemoteContent::hasBundle(scene);
}

void loadSceneNow(const std::string& scene, engine::LoadSceneMode mode) {
    if (!engine::Engine::current().scenes().loadScene(scene, mode)) engine::Log::warning("cannot load scene " + scene);
}
} // namespace

// ---- clip and mixer

void ExecutionClip::load(const json& fields) {
    // A clip without a template keeps the default behaviour, and a template without some field
    // keeps that field's default. A template that is not an object throws the same kind of error
    // as a field of the wrong type, so a caller has one exception type to handle for both.
    auto t = fields.find("template");
    if (t == fields.end()) return;
    if (!t->is_object()) throw json::type_error::create(302, "a clip's template must be an object", &*t);
    ExecutionBehaviour& b = templateData;
    if (t->contains("method")) b.method = (*t)["method"].get<std::string>();
    if (t->contains("nextScene")) b.nextScene = (*t)["nextScene"].get<std::string>();
    if (t->contains("isAdditiveScene")) b.isAdditiveScene = (*t)["isAdditiveScene"].get<bool>();
    if (t->contains("isOnline")) b.isOnline = (*t)["isOnline"].get<bool>();
}

// Fires a clip once each time its weight rises to 1, not on every frame it stays there. With
// weights 0.4, 1.0, 1.0, 0.6, 1.0 on successive frames, the clip fires on the second and the
// fifth.
void ExecutionMixerBehaviour::processFrame(engine::Playable& playable, const engine::FrameData& info,
                                           engine::Object* bound) {
    // Frames that are not playing leave the fired flags alone, so pausing inside a clip does not
    // make it fire again on resuming.
    if (!info.playing) return;
    const int n = playable.getInputCount();
    if (!bound || n == 0) return;
    for (int i = 0; i < n; ++i) {
        auto* clip = playable.getInputBehaviour<ExecutionBehaviour>(i);
        if (!clip) continue;
        // Falling below full weight re-arms the clip, which lets it fire again when the timeline
        // is looped or wound back.
        if (playable.getInputWeight(i) < 1.0f) {
            clip->isExecuted = false;
            continue;
        }
        if (clip->isExecuted) continue;
        // Set before the lookup, so a bound object without an Execution gives one warning for the
        // firing instead of one on each frame.
        clip->isExecuted = true;
        // Looked up for every firing: an earlier clip's steps may have gone with the object.
        Execution* execution = boundComponent<Execution>(bound);
        if (!execution) {
            engine::Log::warning("execution track: the bound object carries no Execution");
            continue;
        }
        // The steps wait for the next frame while the scene request below goes out at once. In a
        // clip that has both, the request therefore comes before the steps run.
        if (!isBlank(clip->method)) execution->runMethods(clip->method);
        if (!isBlank(clip->nextScene)) execution->loadScene(clip->nextScene, clip->isAdditiveScene, clip->isOnline);
    }
}

// ---- the steps

namespace {
using Step = void (Execution::*)();
// Returns null for a name outside the table and leaves it to the caller whether that deserves a
// warning. The comparison is exact, so surrounding spaces make a name unknown.
Step findStep(std::string_view name) {
    static const std::pair<std::string_view, Step> table[] = {
        {"gameMusicOn", &Execution::gameMusicOn},
        {"gameMusicOff", &Execution::gameMusicOff},
        {"playerCamOn", &Execution::playerCamOn},
        {"playerCamOff", &Execution::playerCamOff},
        {"giverOn", &Execution::giverOn},
        {"giverOff", &Execution::giverOff},
        {"mountPlayer", &Execution::mountPlayer},
        {"unmountPlayer", &Execution::unmountPlayer},
        {"preventCamOn", &Execution::preventCamOn},
        {"preventCamOn_disable", &Execution::preventCamOn_disable},
        {"skip", &Execution::skip},
        {"skipCutScene", &Execution::skipCutScene},
        {"nextQuestStory", &Execution::nextQuestStory},
        {"closeScene", &Execution::closeScene},
    };
    for (const auto& [stepName, step] : table) {
        if (stepName == name) return step;
    }
    return nullptr;
}
} // namespace

bool Execution::runStep(std::string_view name) {
    Step step = findStep(name);
    if (!step) {
        engine::Log::warning("cut-scene " + sceneName_ + ": no step \"" + std::string(name) + "\"");
        return false;
    }
    (this->*step)();
    return true;
}

// Runs the step at once, unlike the steps of a clip, and stays silent about an unknown name, which
// is reported to the sender through the result.
bool Execution::onMessage(std::string_view message, const engine::MessageArg&) {
    Step step = findStep(message);
    if (step) (this->*step)();
    return step != nullptr;
}

// Splits at commas without trimming. In "giverOff,skip" the comma is at 8, giving "giverOff" and
// then, from 9, "skip". With a space after the comma the second name would be " skip", which
// runStep refuses. A trailing comma adds an empty name, refused likewise.
void Execution::runMethods(const std::string& text) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        names.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    startRoutine(runLater(std::move(names)));
}

// The list is taken by value because the coroutine resumes a frame later, when the caller's string
// may be gone; the coroutine keeps its own copy.
engine::Routine Execution::runLater(std::vector<std::string> names) {
    co_await engine::nextFrame();
    // A step may take the cut-scene away (a scene load, `closeScene`); the rest still run this pass, as the
    // engine's delayed calls would, unless the component is gone already.
    engine::Ref<Execution> self(this);
    for (const std::string& name : names) {
        Execution* me = self.get();
        if (!me) co_return;
        me->runStep(name);
    }
}

void Execution::gameMusicOff() {
    ZELUtil* util = ZELUtil::getInstance();
    engine::AudioSource* music = util ? util->getMusicSource() : nullptr;
    if (!music) {
        engine::Log::warning("gameMusicOff: no music source");
        return;
    }
    // Only an audible volume is remembered. Muting at 0.6 saves 0.6, and a second muting finds 0
    // and leaves the saved 0.6 in place.
    if (music->volume > 0) savedMusicVolume = music->volume;
    music->volume = 0;
}

void Execution::gameMusicOn() {
    ZELUtil* util = ZELUtil::getInstance();
    engine::AudioSource* music = util ? util->getMusicSource() : nullptr;
    if (!music) {
        engine::Log::warning("gameMusicOn: no music source");
        return;
    }
    // Restores only a silent source, so a volume set by something else in the meantime stands.
    // With nothing saved yet, the source stays silent.
    if (music->volume == 0 && savedMusicVolume > 0) music->volume = savedMusicVolume;
}

void Execution::playerCamOn() {
    if (PlayerAttackComponent* p = ZELUtil::getPlayer(true)) p->setPlayerCameraOn(true);
}

void Execution::playerCamOff() {
    if (PlayerAttackComponent* p = ZELUtil::getPlayer(true)) p->setPlayerCameraOn(false);
}

void Execution::giverOn() {
    if (NewQuest* q = NewQuest::findQuestInStory()) q->showGiver(true);
}

void Execution::giverOff() {
    if (NewQuest* q = NewQuest::findQuestInStory()) q->showGiver(false);
}

// The flag is a static of the player component, so it outlasts this cut-scene; within this class
// only preventCamOn_disable clears it.
void Execution::preventCamOn() { PlayerAttackComponent::SKIP_CAM_ON = true; }

void Execution::preventCamOn_disable() { PlayerAttackComponent::SKIP_CAM_ON = false; }

// Makes the real player act in place of the stub: the stub is hidden, its animation tracks are
// given to the player's animator, and update then copies the stub's position and rotation onto the
// player. unmountPlayer ends this.
void Execution::mountPlayer() {
    engine::Engine& e = engine();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->hideOtherPlayers();

    engine::GameObject* stub = e.find(PLAYER_STUB);
    if (!stub) {
        engine::Log::warning(std::string("mountPlayer: no ") + PLAYER_STUB);
        return;
    }
    stubTransform = stub;
    // Hiding by layer leaves the stub's own active state untouched, and update goes on reading its
    // transform.
    ZELUtil::setLayerRecursively(stub->transform(), HIDDEN_LAYER);

    engine::GameObject* control = e.find(CHAR_CONTROL);
    if (!control) {
        engine::Log::warning(std::string("mountPlayer: no ") + CHAR_CONTROL);
        return;
    }
    controlTransform = control;
    engine::Animator* animator = control->getComponentInChildren<engine::Animator>(true);
    // Set only once both objects are recorded, since update needs the pair. It comes before the
    // director lookup, so the player follows the stub even when no director is found.
    mounted = true;

    if (auto* director = e.findObjectOfType<engine::PlayableDirector>()) {
        for (const auto& out : director->outputs()) {
            engine::GameObject* boundObject = nullptr;
            // A track may be bound to the object itself or to one of its components. Both are
            // reduced to the game object, so that one name comparison covers them.
            if (auto* go = dynamic_cast<engine::GameObject*>(out.bound)) boundObject = go;
            else if (auto* c = dynamic_cast<engine::Component*>(out.bound)) boundObject = &c->gameObject();
            if (!boundObject || boundObject->name() != PLAYER_STUB) continue;
            auto* track = dynamic_cast<const engine::AnimationTrack*>(out.track);
            if (!track) {
                engine::Log::warning("mountPlayer: a track bound to playerStub is no animation track");
                continue;
            }
            // Tracks outside clip mode keep their binding to the stub, as do all of them when the
            // player has no animator.
            if (track->inClipMode() && animator) director->setGenericBinding(track, animator);
        }
    } else {
        engine::Log::warning("mountPlayer: no director");
    }
    mountPlayerMouth();
}

void Execution::mountPlayerMouth() {
    engine::Engine& e = engine();
    engine::GameObject* mouth = e.find(FAKE_MOUTH);
    if (!e.find(CHAR_CONTROL) || !mouth) {
        engine::Log::warning("mountPlayerMouth: no player or no mouth");
        return;
    }
    ZELUtil::setLayerRecursively(mouth->transform(), DEFAULT_LAYER);
    engine::SphereCollider* bone = nullptr;
    // The bone is recognised by its collider, its own name and the name of its topmost parent, so
    // a bone of the same name under another root is passed over. The first match is taken.
    for (engine::SphereCollider* c : e.findObjectsOfType<engine::SphereCollider>()) {
        if (c->gameObject().name() == MOUTH_BONE && c->transform().root().gameObject().name() == CHARACTER_ROOT) {
            bone = c;
            break;
        }
    }
    if (!bone) {
        engine::Log::warning(std::string("mountPlayerMouth: no ") + MOUTH_BONE + " under " + CHARACTER_ROOT);
        return;
    }
    engine::Transform& t = mouth->transform();
    // Read before detaching, because local values change meaning with the parent. Written back at
    // the end, they give the mouth the same offset from the bone that it had from its former
    // parent.
    const glm::vec3 localPosition = t.localPosition();
    const glm::quat localRotation = t.localRotation();
    t.detach();
    t.setPosition(bone->transform().position());
    t.setParent(&bone->transform(), true);
    t.setLocalPosition(localPosition);
    t.setLocalRotation(localRotation);
}

// Clearing the flag and both references stops update from moving the player. The mouth is
// destroyed, not returned to its former parent.
void Execution::unmountPlayer() {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->showOtherPlayers();
    mounted = false;
    stubTransform.reset();
    controlTransform.reset();
    unmountPlayerMouth();
}

void Execution::unmountPlayerMouth() {
    if (engine::GameObject* mouth = engine().find(FAKE_MOUTH)) engine().destroy(mouth);
}

// Reports the end unless skip has cleared reportDone, asks for the unload, then moves the quest
// story on. The story advances even if the unload was refused, which gives just a warning.
void Execution::nextQuestStory() {
    if (reportDone) logCutEvent(DONE_SUFFIX);
    closeScene();
    if (NewQuest* q = NewQuest::findQuestInStory()) q->showNextStory();
    else engine::Log::info("cut-scene " + sceneName_ + ": no quest story to move on");
}

void Execution::closeScene() {
    if (!engine().scenes().unloadSceneAsync(sceneName_))
        engine::Log::warning("cut-scene " + sceneName_ + " cannot be unloaded");
}

// reportDone is cleared first because nextQuestStory would otherwise log a done event after the
// skip event. The player, camera and giver are restored before that call, as it also asks for this
// scene to be unloaded.
void Execution::skip() {
    reportDone = false;
    logCutEvent(SKIP_SUFFIX);
    unmountPlayer();
    playerCamOn();
    giverOn();
    nextQuestStory();
    gameMusicOn();
}

// Leaves for the infirmary instead of the next story. The director is disabled so that the
// timeline does not go on firing while the bundle loads, and the scene is entered only if the
// bundle arrives.
void Execution::skipCutScene() {
    logCutEvent(SKIP_SUFFIX);
    gameMusicOn();
    if (auto* director = engine().findObjectOfType<engine::PlayableDirector>()) director->setEnabled(false);
    const std::string infirmary = InfirmaryInitializer::SCHOOL_INFIRMARY;
    GameStart::setOnlineMap(infirmary);
    RemoteContent::loadBundle(
        infirmary,
        [infirmary](bool loaded) {
            if (loaded) loadSceneNow(infirmary, engine::LoadSceneMode::Single);
        },
        false);
}

// ---- scenes

void Execution::loadScene(const std::string& scene, bool additive, bool online) {
    // The mapped name serves only to check that an online scene exists; the travel calls below
    // receive the name as the clip gave it.
    const std::string target = online ? LevelLoader::targetScene(scene) : scene;
    if (!isKnownScene(engine(), target)) {
        engine::Log::warning("cut-scene " + sceneName_ + ": no scene " + scene + " to load");
        return;
    }
    if (online) {
        ZELUtil::inputable = true;
        if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) player->gotoLevel(true, scene);
        else gotoLevel(scene);
        return;
    }
    const engine::LoadSceneMode mode = additive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single;
    // The callback holds copies of the name and mode and no pointer to this component, so it can
    // still run after the cut-scene has been destroyed.
    RemoteContent::loadBundle(
        scene,
        [scene, mode](bool loaded) {
            if (loaded) loadSceneNow(scene, mode);
            else engine::Log::warning("cut-scene: the bundle of " + scene + " did not load");
        },
        false);
}

void Execution::gotoLevel(const std::string& scene) {
    // The online map is set before the loader starts, so it is already in place during the level
    // load.
    GameStart::setOnlineMap(scene);
    if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) loader->loadLevel(scene);
    else engine::Log::warning("cut-scene: no level loader to enter " + scene);
}

// ---- hooks

void Execution::awake() {
    // Kept as a copy, so the name stays usable in onDestroy without asking for the scene again.
    if (engine::Scene* s = gameObject().scene()) sceneName_ = s->name();
}

void Execution::start() {
    reportDone = true;
    engine::Log::info("cut-scene " + sceneName_ + " starts");
    logCutEvent(START_SUFFIX);
}

// Either object may be destroyed while mounted is still true; the references then give null and
// the frame is skipped.
void Execution::update() {
    if (!mounted) return;
    engine::GameObject* stub = stubTransform.get();
    engine::GameObject* control = controlTransform.get();
    if (!stub || !control) return;
    control->transform().setPositionAndRotation(stub->transform().position(), stub->transform().rotation());
}

void Execution::onDestroy() {
    RemoteContent::unloadBundle(sceneName_);
    RemoteContent::clearBundleCache(sceneName_);
}

// The event name is the scene name plus the suffix: a scene "Episode1_1" reports
// "Episode1_1_start_cut" when it starts.
void Execution::logCutEvent(const char* suffix) const { PlatformServices::logEvent(sceneName_ + suffix); }

} // namespace game

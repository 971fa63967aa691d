/*
 * Carries a chosen account from the start screen into the scene it resumes in. enterGame asks the
 * pre-login connection first for the user data and then, with a password or session token, for the
 * saved state; a state answer that carries a status leads to a form instead. onStateLoaded turns
 * the state into class-wide values, lets the helpers in the enter namespace pick a scene, and
 * changes to it once a content bundle has loaded. The steps run in callbacks that hold a Ref to
 * the screen, since it may be gone when an answer arrives. The home base scene must be set before
 * a scene is chosen, because it is the fallback for an unusable location.
 */
#include "net/GameStartEnter.h"

#include "actors/NPCPool.h"
#include "actors/ZELMMOItem.h"
#include "core/LevelLoader.h"
#include "core/RemoteContent.h"
#include "core/TextHash.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/AccountForms.h"
#include "net/GameStart.h"
#include "net/UnAuthedNetwork.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>

namespace game {

namespace {
// An empty string counts as blank, since the loop never runs.
bool isBlank(std::string_view s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// A value with any visible character comes back as it was, surrounding spaces included.
std::optional<std::string> noneIfBlank(std::string value) {
    if (isBlank(value)) return std::nullopt;
    return value;
}

} // namespace

// ---- entering

namespace enter {

std::int32_t userNameHash(std::string_view userName) { return stringHash32(userName); }

// The hash is signed, so a hash of -5 gives "showIntroz-5". Names with equal hashes share one key
// and therefore one intro mark.
std::string introKey(std::string_view userName) { return "showIntroz" + std::to_string(userNameHash(userName)); }

SavedLocation readLocation(const ItemSerializer& state) {
    SavedLocation l;
    l.scene = state.getString("currentLevel");
    l.buildingId = noneIfBlank(state.getString("currentBuildingId"));
    l.suiteId = noneIfBlank(state.getString("currentSuiteId"));
    l.blockScene = noneIfBlank(state.getString("currentBlockScene"));
    l.buildingScene = noneIfBlank(state.getString("currentBuildingScene"));
    // The scene stays a plain string, so a whitespace-only one is reduced to empty, where the
    // other four fields become none.
    if (isBlank(l.scene)) l.scene.clear();
    return l;
}

// The intro check comes last and overrides the location. For example, a saved "BD_7" without a
// building id falls back to the home base, but a name whose intro mark is still 0 gets the intro
// scene instead. With skipRegistration the mark is neither read nor written.
std::string chooseScene(const SavedLocation& saved, std::string_view userName, bool skipRegistration,
                        engine::Prefs& prefs) {
    std::string scene = saved.scene;
    const std::string& home = InfirmaryInitializer::HOME_BASE_SCENE;
    // A saved home base scene is also replaced by the current one, so a player who saved in one
    // home base resumes in whichever is set now.
    if (InfirmaryInitializer::isHomeBaseScene(scene) || !RealEstateItem::isHomeScene(scene) ||
        (scene.starts_with("BD_") && !saved.buildingId) || (scene.starts_with("ST_") && !saved.suiteId))
        scene = home;
    if (!skipRegistration) {
        const std::string key = introKey(userName);
        if (prefs.getInt(key) == 0) {
            scene = INTRO_SCENE;
            // Marked as soon as the intro is chosen, so the next call for the same name goes to
            // the saved or home scene.
            prefs.setInt(key, 1);
        }
    }
    if (scene.empty()) scene = home;
    return scene;
}

} // namespace enter

// ---- class-wide switches

void GameStart::setOnlineMap(std::string scene) {
    if (scene.starts_with("OutDoor")) scene = ZELUtil::getOutdoorSceneName();
    // Undoes an earlier disableNetworking, so a caller that wants networking off must switch it
    // off after setting the map.
    enableNetworking = true;
    onlineMap = std::move(scene);
}

void GameStart::disableNetworking() { enableNetworking = false; }

bool GameStart::isHomeBaseInfirmary() {
    // An unset home base counts as the infirmary.
    return InfirmaryInitializer::HOME_BASE_SCENE.empty() ||
           InfirmaryInitializer::HOME_BASE_SCENE == InfirmaryInitializer::SCHOOL_INFIRMARY;
}

namespace {
void gameMessage(std::string_view text) {
    if (NetworkCore::gameMessageSink) NetworkCore::gameMessageSink(text);
    else if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage(text);
    else engine::Log::info(text);
}

// The time scale is reset before either way of loading. The NetworkCore hook, when set, replaces
// the level loader entirely.
void changeScene(const std::string& scene) {
    ZELUtil::resetTimeScale();
    if (NetworkCore::loadLevel) return NetworkCore::loadLevel(scene);
    if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) loader->loadLevel(scene);
    else engine::Log::error("no level loader to load " + scene);
}

// Picks the form from the status of the state answer: 3 asks for an e-mail, 2 for the existing
// password, 1 for a new one. Any other number opens nothing, including the 0 the caller passes
// when the status is not an integer.
void openPasswordStep(int status, UnAuthedNetwork* connection, GameStart& start, const std::string& email,
                      const std::string& name) {
    switch (status) {
    case 3:
        if (GameStart::openEmailForm) GameStart::openEmailForm(start);
        else EnterEmailForm::open();
        break;
    case 2:
        if (EnterPasswordForm* f = EnterPasswordForm::open()) f->setAccount(connection, name, email);
        break;
    case 1:
        if (CreatePasswordForm* f = CreatePasswordForm::open()) f->setAccount(connection, name);
        break;
    default:
        break;
    }
}
} // namespace

void GameStart::enterGame(const std::string& email, const std::string& name) {
    UnAuthedNetwork* c = unAuthedNetwork.get();
    if (!c) {
        engine::Log::error("entering the game without the pre-login connection");
        return;
    }
    engine::Ref<GameStart> self(this);
    c->getUserDbData(name, [self, email, name](bool timedOut, const gs::Object* userData) {
        GameStart* g = self.get();
        if (!g) return;
        // A timeout or a missing answer is reported and the same account is tried again. The state
        // request below does likewise, restarting from the user data rather than repeating only
        // itself.
        if (timedOut || !userData) {
            gameMessage("timedOut");
            return g->enterGame(email, name);
        }
        if (userData->contains("nullUser")) {
            changeScene(enter::START_SCENE);
            return;
        }
        userDbData = *userData;
        // Keeps its own object instead of the pointer, because it runs later, during the player's
        // set-up.
        playerDBPopulator = [data = *userData](PlayerAttackComponent& player) {
            PlayerAttackComponent::applyDbData(player, data);
        };
        // Input stays blocked while the requests run. It is released here when a status answer
        // opens a form, and in onStateLoaded when the bundle fails to load.
        ZELUtil::inputable = false;
        gameMessage("Logging in...");
        engine::ProtectedStore& secrets = UnAuthedNetwork::secrets();
        // A password typed into a form this run (kept in memory only), else the token the server issued.
        const std::string password = NetworkCore::hasSignInPassword()
                                         ? std::string(NetworkCore::signInPassword())
                                         : secrets.get(UnAuthedNetwork::SESSION_TOKEN_SLOT).value_or("");
        // Known to the scrub of outgoing texts from here on.
        NetworkCore::setSignInPassword(password);
        secrets.put(DEVICE_ID_SLOT, PlatformServices::getDeviceId());
        UnAuthedNetwork* conn = g->unAuthedNetwork.get();
        if (!conn) return;
        conn->requestLoadState(name, password, [self, email, name](bool out, const gs::Object* state) {
            GameStart* s = self.get();
            if (!s) return;
            if (out || !state) {
                gameMessage("timedOut");
                return s->enterGame(email, name);
            }
            if (state->contains("status")) {
                ZELUtil::inputable = true;
                openPasswordStep(state->getInt("status").value_or(0), s->unAuthedNetwork.get(), *s, email, name);
                return;
            }
            s->onStateLoaded(*state, email, name);
        });
    });
}

void GameStart::onStateLoaded(const gs::Object& state, const std::string& email, const std::string& name) {
    engine::Prefs& prefs = engine::Engine::current().prefs();
    // An account without an address (a new guest or id account) has nothing to verify; recording the empty
    // text would make e-mail the preferred sign-in.
    if (!email.empty()) PlatformServices::setVerifiedEmail(email);
    // Three cases: without the flag the stored mark is left alone, true stores it, and false
    // removes it. The services are initialised again only when a mark was really there to remove.
    if (auto adFree = state.getBool("nn")) {
        if (*adFree) {
            prefs.setString("nn", "24");
        } else if (prefs.hasKey("nn")) {
            prefs.deleteKey("nn");
            PlatformServices::init();
        }
    }
    // Without a "res" text the record stays empty, but itemSerializer is still set to a new
    // object, so nothing of an earlier account's record remains.
    auto record = std::make_shared<ItemSerializer>();
    if (const std::string* res = state.getText("res")) record->fromJson(*res);
    itemSerializer = record;
    // Reset first, so that a state without "hmbse" gets the mall and not the home base of an
    // account loaded earlier. chooseScene reads this value below.
    InfirmaryInitializer::HOME_BASE_SCENE = InfirmaryInitializer::MALL;
    if (const std::string* home = state.getText("hmbse")) InfirmaryInitializer::HOME_BASE_SCENE = *home;

    const SavedLocation saved = enter::readLocation(*record);
    // All four are overwritten even when none, which clears what an earlier account left. They
    // keep the saved values even if chooseScene then falls back to another scene.
    PlayerAttackComponent::currentBuildingId = saved.buildingId;
    PlayerAttackComponent::currentSuiteId = saved.suiteId;
    PlayerAttackComponent::currentBlockScene = saved.blockScene;
    PlayerAttackComponent::currentBuildingScene = saved.buildingScene;
    engine::Log::error("load: " + saved.scene);
    engine::Log::error("currentBuildingId: " + saved.buildingId.value_or(""));
    engine::Log::error("currentBuildingScene: " + saved.buildingScene.value_or(""));
    engine::Log::error("currentSuiteId: " + saved.suiteId.value_or(""));
    engine::Log::error("currentBlockScene: " + saved.blockScene.value_or(""));

    const std::string scene =
        enter::chooseScene(saved, name, isSkipRegistration, prefs);
    resumeGame = true;

    const std::string id = state.getText("id") ? *state.getText("id") : std::string();
    engine::Ref<GameStart> self(this);
    RemoteContent::loadBundle("subbundle", [self, scene, id, email, name](bool loaded) {
        if (!loaded) {
            engine::Log::error("subbundle not loaded; staying on the start screen");
            ZELUtil::inputable = true;
            return;
        }
        // Actor types and the pool are set up before the scene change, and only after the bundle
        // is in.
        registerActorTypes();
        ZELUtil::findOrCreate<NPCPool>();
        GameStart* g = self.get();
        // The screen may be gone by now; then only the disconnect is skipped and the game is still
        // entered.
        if (UnAuthedNetwork* c = g ? g->unAuthedNetwork.get() : nullptr) c->disconnect();
        // The account is recorded only after a successful load, so a failed bundle leaves these
        // fields as they were. They are set before the scene change so that the new scene finds
        // them filled.
        loggedInID = id;
        loggedInEmail = email;
        loggedInUserName = name;
        setOnlineMap(scene);
        // Loads onlineMap and not scene, because setOnlineMap may have swapped an "OutDoor..."
        // name for the one of the quality level.
        changeScene(onlineMap);
        PlatformServices::setAnalyticsUserId(name);
        PlatformServices::logAnalyticsLogin();
    });
}

} // namespace game

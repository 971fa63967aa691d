/*
 * Runs the game's global service object: it registers component and asset types, makes the single
 * instance from a template, finds or builds game objects by name and starts delayed calls.
 * Creation by name goes from findOrCreateObject through instantiate to loadResource, which
 * searches loaded bundles and built-in folders, and ends in copyTemplate. The loading functions
 * call registerTypes first, so that the type names written in templates and data assets are known
 * when these are read. The instance, the player, the templates and the folder lookups are cached
 * in static state that lasts until resetRun.
 */
#include "cutscenes/Execution.h"
#include "player/PlayerObject.h"
#include "core/ZELUtil.h"
#include "combat/CombatTypes.h"
#include "combat/HitReceivers.h"
#include "combat/NerdRageManager.h"
#include "combat/RageParticles.h"
#include "combat/StateBehaviours.h"
#include "combat/StunnedStars.h"
#include "world/vehicles/VehicleController.h"
#include "core/SceneController.h"
#include "economy/PresentItems.h"
#include "economy/ShopKeeper.h"
#include "economy/StorageInteraction.h"
#include "economy/TradeItemUI.h"
#include "items/ItemClasses.h"
#include "world/interaction/InteractiveObject.h"
#include "player/CameraRig.h"

#include "core/ResourceNamed.h"
#include "core/StartupScenes.h"
#include "engine/Engine.h"
#include "ui/AbstractUI.h"
#include "engine/Log.h"
#include "l10n/Localization.h"
#include "player/CharacterRoot.h"
#include "player/PlayerAttackComponent.h"
#include "quests/Quest.h"  // the player's makeover quest is one of its fields
#include "services/AdvertComponents.h"
#include "services/PlatformServices.h"
#include "quests/GenericQuestsManager.h"
#include "quests/server/NewQuestGiver.h"
#include "quests/goals/GoalScreens.h"

#include <cxxabi.h>

#include <cstdlib>

namespace game {

engine::Ref<ZELUtil> ZELUtil::instance;
// Raised by awake only from 0 and lowered by onDestroy only for the registered instance, so
// duplicates never change it.
int ZELUtil::instanceCount = 0;
engine::Ref<PlayerAttackComponent> ZELUtil::cachedPlayer;
std::map<std::string, std::string, std::less<>> ZELUtil::resourceFolderCache;
// Searched in this order, so a name present in both "ui" and "armor" resolves to the one in "ui".
const std::vector<std::string> ZELUtil::resourceFolders = {"npc", "misc", "ui", "stores", "armor", "weapons"};
bool ZELUtil::inputable = false;
int ZELUtil::previousPortalId = -1;
int ZELUtil::previousReuseableScenePortalId = -1;
std::optional<std::string> ZELUtil::previousLevel;
int ZELUtil::minTags = 10;
bool ZELUtil::doNotAnnounceEquipment = false;
bool ZELUtil::soundFXOff = false;
bool ZELUtil::ignoreMusicSwitching = false;
bool ZELUtil::sceneSpecificMusicOn = false;
int ZELUtil::sectorBundleQuality = 2;
int ZELUtil::outdoorQuality = 2;
int ZELUtil::gfxQuality = 2;
std::shared_ptr<const engine::Template> ZELUtil::templateUtil;
std::shared_ptr<ZELDevConfig> ZELUtil::templateDevConfig;

namespace {
std::shared_ptr<BadWordLists> loadedBadWords;
} // namespace

// Demangles the type name and keeps what follows the last "::". For "game::ZELUtil" the separator
// is found at index 4, so the text from index 6, "ZELUtil", is returned. If demangling fails, the
// raw type name goes through the same cut.
std::string simpleClassName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates the buffer with malloc and leaves it to the caller; freeing null
    // after a failure does nothing.
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

void ZELUtil::registerTypes() {
    // The initialiser of a function-local static runs once per process, so callers may call this
    // before every load at almost no cost. resetRun does not undo it: registrations outlive a run.
    static const bool once = [] {
        // The template carries audio sources; registering a type twice keeps the first registration.
        engine::ComponentTypes::add<engine::AudioSource>("AudioSource");
        engine::ComponentTypes::add<ZELUtil>("ZELUtil");
        engine::ComponentTypes::add<CharacterRoot>("CharacterRoot");
        engine::ComponentTypes::add<PlayerAttackComponent>("PlayerAttackComponent");
        engine::ComponentTypes::add<StunnedStars>("StunnedStars");
        engine::ComponentTypes::add<AttackComponent>("AttackComponent");
        engine::ComponentTypes::add<HurtReceiver>("HurtReceiver");
        engine::ComponentTypes::add<AnimEventReceiver>("AnimEventReceiver");
        engine::ComponentTypes::add<playSoundWhenHit>("playSoundWhenHit");
        engine::ComponentTypes::add<playSoundWhenHitNPC>("playSoundWhenHitNPC");
        engine::ComponentTypes::add<VehicleController>("VehicleController");
        registerRageTypes();
        registerCombatTypes();
        registerNerdRageTypes();
        registerStateBehaviours();
        engine::DataAssetTypes::add<ZELDevConfig>("ZELDevConfig");
        engine::DataAssetTypes::add<BadWordLists>("BadWordLists");
        registerUiTypes();
        registerItemTypes();
        registerStartupTypes();
        registerSceneTypes();
        registerCutsceneTypes();
        registerServicesTypes();
        registerInteractionTypes();
        registerCameraTypes();
        registerServerQuestTypes();
        registerGoalTypes();
        registerShopTypes();
        registerTradeTypes();
        registerStorageTypes();
        registerPresentTypes();
        return true;
    }();
    (void)once;
}

// Puts the static state back to its start values, so the numbers and flags here must agree with
// the initialisers at the top. It drops references but does not destroy the service object.
void ZELUtil::resetRun() {
    resetUiRun();
    NerdRageManager::resetRun();
    GenericQuestsManager::resetRun();
    cachedLeftJoystick.reset();
    PlatformServices::resetRun();
    // With the reference gone, a later onDestroy of the old object no longer matches the instance
    // and leaves the count of the new run alone.
    instance.reset();
    instanceCount = 0;
    cachedPlayer.reset();
    AttackComponent::characterRoom.reset();
    resourceFolderCache.clear();
    templateUtil.reset();
    templateDevConfig.reset();
    loadedBadWords.reset();
    filler.reset();
    inputable = false;
    PlayerAttackComponent::SKIP_CAM_ON = false;
    Execution::savedMusicVolume = 0;
    previousPortalId = -1;
    previousReuseableScenePortalId = -1;
    previousLevel.reset();
    minTags = 10;
    doNotAnnounceEquipment = false;
    soundFXOff = false;
    ignoreMusicSwitching = false;
    sceneSpecificMusicOn = false;
    sectorBundleQuality = outdoorQuality = gfxQuality = 2;
}

// ---- instance and configuration

std::shared_ptr<const engine::Template> ZELUtil::getPrefab() {
    registerTypes();
    // Only a successful load is kept, so a missing template is tried and logged again on the next
    // call.
    if (!templateUtil) {
        templateUtil = engine::Engine::current().resources().loadTemplate(TEMPLATE_PATH);
        if (!templateUtil)
            engine::Log::errorf("ZELUtil template {} is missing", TEMPLATE_PATH);
    }
    return templateUtil;
}

// Reads the configuration straight from the template's JSON tree, without making an object, so
// that it does not trigger awake. Returns null when the template is missing or its ZELUtil entry
// names no configuration; null is not remembered, so the next call searches again.
std::shared_ptr<ZELDevConfig> ZELUtil::getDevConfig() {
    if (templateDevConfig)
        return templateDevConfig;
    const auto tmpl = getPrefab();
    if (!tmpl)
        return nullptr;
    const auto& components = tmpl->tree.value("components", nlohmann::json::array());
    for (const auto& c : components) {
        if (!c.is_object() || c.value("type", "") != "ZELUtil" || !c.contains("fields"))
            continue;
        const auto& fields = c["fields"];
        if (fields.is_object() && fields.contains("devConfig")) {
            engine::FieldContext ctx{&engine::Engine::current(), nullptr};
            engine::FieldCodec<std::shared_ptr<ZELDevConfig>>::read(templateDevConfig, fields["devConfig"], ctx);
        }
        // The first ZELUtil entry that has fields decides, even if it holds no devConfig.
        break;
    }
    return templateDevConfig;
}

// Returns the registered instance or builds one from the template. The result can be null, so
// callers have to check it.
ZELUtil* ZELUtil::getInstance() {
    if (ZELUtil* live = instance.get())
        return live;
    const auto tmpl = getPrefab();
    if (!tmpl)
        return nullptr;
    engine::GameObject* go = engine::Engine::current().instantiate(*tmpl);
    if (!go)
        return nullptr;
    go->setName(OBJECT_NAME);
    ZELUtil* util = go->getComponent<ZELUtil>();
    // A copy that found another instance alive has already asked for its own destruction.
    if (util && !util->isDestroying() && !go->isDestroying())
        instance = util;
    // Returns the registered reference, not the new copy, because the copy may have been rejected
    // as a duplicate.
    return instance.get();
}

// The instance's own configuration goes first, then the template's. With neither, the tag is
// "android".
std::string ZELUtil::getPlatformTag() const {
    const auto config = devConfig ? devConfig : getDevConfig();
    return config && config->isAmazonVersion ? "amz" : "android";
}

void ZELUtil::awake() {
    engine::Log::info("ZELUtil instantiated");
    // A duplicate leaves before it is kept across scenes, takes audio sources or is counted, so
    // its removal needs no undoing here.
    if (instanceCount > 0) {
        engine().destroy(&gameObject());
        engine::Log::info("ZELUtil root is duplicate, destroying it");
        return;
    }
    engine().dontDestroyOnLoad(gameObject());
    const auto sources = getComponents<engine::AudioSource>();
    // Sources are told apart only by their order on the object, so reordering them in the template
    // swaps their roles. A missing one leaves its reference empty.
    effectsSource = sources.size() > 0 ? sources[0] : nullptr;
    musicSource = sources.size() > 1 ? sources[1] : nullptr;
    ambientSource = sources.size() > 2 ? sources[2] : nullptr;
    // A copy that came from a scene rather than getInstance is still the run's one instance.
    if (!instance)
        instance = this;
    engine::Log::info("ZELUtil fully initialized");
    ++instanceCount;
}

void ZELUtil::onDestroy() {
    // A duplicate going away leaves the live instance in place. Once the live one is gone the next copy is
    // the run's instance again, not a duplicate that destroys itself and leaves the game without the service.
    if (instance.get() == this) {
        instance.reset();
        if (instanceCount > 0) --instanceCount;
    }
}

bool ZELUtil::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "firebaseDone") {
        std::string ids;
        // any_cast matches the exact stored type: a std::string or a const char* is read, while
        // anything else, such as a string_view, leaves the ids empty. The message still counts as
        // handled.
        if (const auto* s = std::any_cast<std::string>(&arg))
            ids = *s;
        else if (const auto* c = std::any_cast<const char*>(&arg))
            ids = *c;
        firebaseDone(ids);
        return true;
    }
    if (message == "onNoAmazonAd") {
        onNoAmazonAd();
        return true;
    }
    return false;
}

void ZELUtil::firebaseDone(std::string_view installIds) { PlatformServices::onInstallIds(installIds); }

// Without a configuration this takes the full-screen advert branch, as for a version not flagged
// as Amazon.
void ZELUtil::onNoAmazonAd() {
    const auto config = devConfig ? devConfig : getDevConfig();
    if (config && config->isAmazonVersion)
        PlatformServices::tickMinuteGate(true);
    else
        PlatformServices::showFullScreenAd();
}

// ---- local player

PlayerAttackComponent* ZELUtil::getPlayer(bool onlyIfCached) {
    if (PlayerAttackComponent* p = cachedPlayer.get())
        return p;
    if (onlyIfCached)
        return nullptr;
    // The result is ignored; the call is made for its effect, so that a CharacterRoot object is
    // looked up or created before the player is.
    findOrCreateObject("CharacterRoot");
    PlayerAttackComponent* player = playerIn(findOrCreateObject("Player"));
    // A null result leaves the cache empty, so the next call that may create searches again.
    cachedPlayer = player;
    return player;
}

void ZELUtil::clearPlayerCache() { cachedPlayer.reset(); }

// ---- objects and templates

engine::GameObject* ZELUtil::findOrCreateObject(std::string_view name) {
    if (engine::GameObject* found = engine::Engine::current().find(name))
        return found;
    return instantiate(name);
}

namespace {
// Checks the path and its existence before loading, so probing a folder that lacks the name simply
// yields null and the search can go on.
std::shared_ptr<const engine::Template> loadBuiltIn(engine::Resources& resources, const std::string& path) {
    if (!engine::Resources::isSafePath(path) || !resources.exists(path))
        return nullptr;
    return resources.loadTemplate(path);
}
} // namespace

// With a slot, a null result has two meanings: if slot->load is set, a bundle is still loading the
// asset; if not, nothing was found. Built-in folders are read at once and returned directly even
// when a slot is given.
std::shared_ptr<const engine::Template> ZELUtil::loadResource(std::string_view name, AssetLoadSlot* slot) {
    registerTypes();
    if (LoadedBundle* main = LoadedBundles::find("mainbundle")) {
        if (!slot) {
            if (auto found = main->loadAsset(name))
                return found;
        } else if (main->contains(name)) {
            slot->load = main->loadAssetAsync(name);
            return nullptr;
        }
    }

    engine::Resources& resources = engine::Engine::current().resources();
    const std::string key(name);
    // A remembered folder replaces the scan of all folders. Names found nowhere are not
    // remembered, so each request for them scans every folder again.
    if (auto cached = resourceFolderCache.find(key); cached != resourceFolderCache.end()) {
        if (auto found = loadBuiltIn(resources, cached->second + "/" + key))
            return found;
        // The folder that had it no longer does: only the late bundle can still supply it.
    } else {
        for (const std::string& folder : resourceFolders) {
            if (auto found = loadBuiltIn(resources, folder + "/" + key)) {
                resourceFolderCache[key] = folder;
                return found;
            }
        }
    }

    if (LoadedBundle* sub = LoadedBundles::find("subbundle")) {
        if (!slot)
            return sub->loadAsset(name);
        if (sub->contains(name))
            slot->load = sub->loadAssetAsync(name);
    }
    return nullptr;
}

engine::GameObject* ZELUtil::copyTemplate(const engine::Template& tmpl, std::string_view usedName,
                                          std::string_view fullName, bool setResourceName) {
    engine::GameObject* go = engine::Engine::current().instantiate(tmpl);
    if (!go)
        return nullptr;
    if (setResourceName) {
        if (auto* item = go->getComponent<ResourceNamed>())
            item->resourceName = std::string(usedName);
    }
    go->setName(std::string(fullName));
    return go;
}

// Tries the full name first, then the name without its last word. For "Iron Sword 3" the second
// try is "Iron Sword"; if that is found, the object is named "Iron Sword 3" and its resourceName
// becomes "Iron Sword". Only one word is dropped, so "Iron" is not tried.
engine::GameObject* ZELUtil::instantiate(std::string_view name, AssetLoadSlot* slot) {
    std::string used(name);
    auto tmpl = loadResource(used, slot);
    auto asyncStarted = [slot] { return slot && slot->load; };
    // A load started into the slot counts as a hit; without this check the shorter name would be
    // tried as well and could replace it.
    if (!tmpl && !asyncStarted()) {
        const size_t blank = used.rfind(' ');
        if (blank == std::string::npos)
            return nullptr;
        used.resize(blank);
        tmpl = loadResource(used, slot);
        if (!tmpl && !asyncStarted()) {
            engine::Log::warningf("no template for {} nor for {}", name, used);
            return nullptr;
        }
    }
    if (!tmpl)
        return nullptr; // loading into the slot
    return copyTemplate(*tmpl, used, name, true);
}

// The name, callback and arguments are taken by value because the coroutine may outlive its
// caller; copies live in its frame across the wait. The callback is called once on each path, with
// null when nothing was found, and must not be empty. loadAsync meets this by wrapping the
// caller's function.
engine::Routine ZELUtil::loadAsyncRoutine(std::string name,
                                          std::function<void(engine::GameObject*, const ArgList&)> callback,
                                          ArgList args) {
    AssetLoadSlot slot;
    // An object back at once means the template came from a built-in folder, so there is nothing
    // to wait for.
    if (engine::GameObject* go = instantiate(name, &slot)) {
        callback(go, args);
        co_return;
    }
    if (slot.load) {
        co_await slot.load;
        // A finished load may still have no asset, which the callback receives as null.
        const auto asset = slot.load->asset();
        callback(asset ? copyTemplate(*asset, name, name, false) : nullptr, args);
        co_return;
    }
    callback(nullptr, args);
    co_await engine::nextFrame();
}

// ---- delayed calls

engine::Routine ZELUtil::invokeLaterRoutine(std::function<void()> onClick, float delay) {
    // A zero delay still waits for the next frame, so the function does not run inside the call
    // that scheduled it.
    if (delay != 0)
        co_await engine::seconds(delay);
    else
        co_await engine::nextFrame();
    if (onClick)
        onClick();
}

engine::RoutineHandle ZELUtil::invokeLater(std::function<void()> onClick) { return invokeLater(std::move(onClick), 0); }

engine::RoutineHandle ZELUtil::invokeLater(std::function<void()> onClick, float delay) {
    return startRoutine(invokeLaterRoutine(std::move(onClick), delay));
}

// ---- text filters

std::string ZELUtil::currentLanguageCode() { return l10n::Localization::shared().language(); }

std::string ZELUtil::wrapText(std::string_view text, int width) {
    return wrapText(text, width, currentLanguageCode());
}

// Loads the lists on first use and returns a reference into the shared object held here, so
// callers should not keep it beyond resetRun.
const BadWordLists& ZELUtil::badWords() {
    static const BadWordLists none;
    if (!loadedBadWords) {
        registerTypes();
        // Without a running engine the load is skipped and the empty lists are returned. A failure
        // is not stored, so a later call can still succeed.
        if (engine::Engine* e = engine::Engine::currentOrNull())
            loadedBadWords = e->resources().loadAsset<BadWordLists>(BAD_WORDS_PATH);
        if (!loadedBadWords) {
            engine::Log::errorf("bad-word lists {} are missing", BAD_WORDS_PATH);
            return none;
        }
    }
    return *loadedBadWords;
}

} // namespace game

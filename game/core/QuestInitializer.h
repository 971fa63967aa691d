#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Schema.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gs {
class Object;
}

namespace engine {
class Transform;
class AssetBundle;
struct AudioClip;
}

namespace game {

class PlayerAttackComponent;
class AdditiveSceneTrigger;
class NetworkCore;
class NewQuest;
class Map;
class GenericQuestsManager;

// The set-up of a scene, on its object "QuestInitializer": places the player, starts the hub, handles the
// scene's login. Subclasses replace single steps.
class QuestInitializer : public ZELObject {
public:
    static constexpr const char* OBJECT_NAME = "QuestInitializer";
    static constexpr const char* INTERACTIVE_TAG = "InteractiveObj";
    static constexpr const char* NEWBIE_NOTICE_KEY = "noNewbieProtectionHere";
    static constexpr float FALLBACK_HEIGHT = 1220.0f;
    // The value of isRWZone that forbids ranged weapons in the scene.
    static constexpr const char* NO_RANGED_WEAPONS = "X";

    // ---- settings
    bool ignoreFriend = false;
    bool ignorePreRequisites = false;
    bool isPeaceArea = false;
    bool disableNewbieProtection = false;
    bool doNotCountInvince = false;
    int maxQuestObjectsToSpawnAtOnce = 15;
    bool isWarRoom = false;
    bool enableSnow = false;
    std::vector<std::shared_ptr<const engine::AudioClip>> normalMusics;
    float normalMusicVolume = 1.0f;
    bool isMusicSwitching = false;
    std::string isRWZone = "N";
    bool isConnectedBuilding = false;
    bool isUniqueBuilding = false;
    float bottom = -15.0f;
    int minGenericQuestGivers = 1;
    int maxGenericQuestGivers = 4;
    // The quest manager template of a scene with generic quest givers; empty: the scene has none.
    std::string genericQuestsManager;
    // The scene's quest manager; a manager that wakes in the scene takes the place when it is free.
    engine::Ref<GenericQuestsManager> genericQuestsManagerInstance;
    // The scene's world map, taken at creation.
    engine::Ref<Map> map;

    // ---- run time
    engine::Ref<PlayerAttackComponent> player;
    int blockLoadTries = 0;
    engine::Ref<AdditiveSceneTrigger> landingTrigger;
    int buildingSearchTries = 0;

    // ---- class state
    static inline engine::Ref<QuestInitializer> instance;
    static inline bool ignoreFriendStatic = false;
    static inline bool invincibleCountDownOver = false;
    static inline bool isDoneInitForBlendVarSake = false;
    static inline bool isDoneInitForFallDamageSake = false;
    static inline bool noFoodAllowed = false;
    static inline std::function<void()> onSceneLoad;
    static inline std::vector<std::shared_ptr<engine::AssetBundle>> bundleToUnloadList;
    static inline bool hasLoggedInBefore = false;
    static inline bool isHandlingLogin = false;
    static void resetRun();

    // ---- engine hooks
    void awake() override;
    void start() override;
    void onDestroy() override;

    // ---- steps subclasses replace
    virtual void setCurrentLevel();
    virtual void numberInteractiveObjects();
    virtual void startNetwork();
    virtual void initPlayer();
    virtual void startInvincibleCountDown();
    virtual void onLoginReady() {}
    virtual void placePlayer();
    // A furniture-layout message of another player in the scene's room.
    virtual void onServerData(const gs::Object& message) { (void)message; }

    void initPlayer(float delay);
    bool positionPlayerToPortal(bool initialise = true);
    void onLoginSucceed();
    // A scene with a manager template fetches the quests of the player's level after login and puts up
    // its givers (as many as its maximum, fewer when the server has fewer).
    void startGenericQuests();
    void placePlayerAt(const engine::Transform& spot);

    // ---- outdoor landing
    void loadLandingBlock();
    void checkLandingBlockLoaded();
    void landAtBuilding();
    static std::string blockSceneName(int number);

    // The loaded scene's name.
    std::string loadedSceneName() const;

    template <class S>
    static void describe(S& s) {
        s.field("ignoreFriend", &QuestInitializer::ignoreFriend)
            .field("ignorePreRequisites", &QuestInitializer::ignorePreRequisites)
            .field("isPeaceArea", &QuestInitializer::isPeaceArea)
            .field("disableNewbieProtection", &QuestInitializer::disableNewbieProtection)
            .field("doNotCountInvince", &QuestInitializer::doNotCountInvince)
            .field("maxQuestObjectsToSpawnAtOnce", &QuestInitializer::maxQuestObjectsToSpawnAtOnce)
            .field("isWarRoom", &QuestInitializer::isWarRoom)
            .field("enableSnow", &QuestInitializer::enableSnow)
            .field("normalMusics", &QuestInitializer::normalMusics)
            .field("normalMusicVolume", &QuestInitializer::normalMusicVolume)
            .field("isMusicSwitching", &QuestInitializer::isMusicSwitching)
            .field("isRWZone", &QuestInitializer::isRWZone)
            .field("isConnectedBuilding", &QuestInitializer::isConnectedBuilding)
            .field("isUniqueBuilding", &QuestInitializer::isUniqueBuilding)
            .field("bottom", &QuestInitializer::bottom)
            .field("minGenericQuestGivers", &QuestInitializer::minGenericQuestGivers)
            .field("maxGenericQuestGivers", &QuestInitializer::maxGenericQuestGivers)
            .field("genericQuestsManager", &QuestInitializer::genericQuestsManager);
    }

protected:
    engine::Routine invincibleCountDown();
    // Places the player on the ground below the block's root when no door could be used.
    void dropIntoBlock();
    // The last resort of a placement that found nothing: the player must still come into play.
    void placeAtFallback(const char* why);
    void clearLandingStatics();
    void chooseMusic();
    engine::RoutineHandle countDownHandle;
    int loginListener = 0;
};

} // namespace game

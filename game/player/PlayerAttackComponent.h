#pragma once

#include <algorithm>

#include "combat/AttackComponent.h"

#include "engine/Event.h"
#include "engine/Ref.h"
#include "net/NetworkCore.h"
#include "net/QueuedActionMessages.h"
#include "items/ItemSerializer.h"

#include "engine/Routine.h"
#include "engine/world/AnimatorController.h"
#include "gswire/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
}
namespace ui {
class Image;
class Slider;
} // namespace ui

namespace game {

class PlayerInteractor;
class MyFollowTransform;
class MySpinWithMouse;
class NewQuest;
class NACManager;
class Quest;
class MyCameraRelativeControl;
class VorlikItem;
class ZELText;

// The local player's fighter, on the object "Player" under "CharacterRoot".
class PlayerAttackComponent : public AttackComponent {
public:
    int questsCreated = 0;   // quests this player has made
    // Object names of the root quests of the chains the player completed: player-made and official.
    std::vector<std::string> levelsCompleted;
    std::vector<std::string> levelsCompletedOfficial;
    // The player has passed the quest: its chain's root is in the completed list of its kind.
    bool isQuestLocked(Quest& quest) const;
    // Handed to the inventory screen the player opens; it runs a frame after that screen closes.
    std::function<void()> tutorialInventoryTrigger;
    // The inventory command: opens the inventory screen unless one is open (PlayerInventory.cpp).
    void inventory();
    // The template of the particles shown at a player in a rage duel.
    std::string nerdRageParticlePrefab;
    // The heal option of the interaction menu on another player's character (PlayerExtraOption.cpp); off
    // also hides the menu's extra option button.
    bool isExtraOptionEnabled() const { return extraOptionEnabled; }
    void setExtraOptionEnabled(bool on);
    // The player's country code from the server's settings reply; none before it came.
    static inline std::optional<std::string> country;
    // The room to join in the next scene instead of the default one; empty: the default.
    std::string expliciteRoomNameToGoTo;
    std::string clanWarLocation;
    std::string clanWarRoom;
    // Set by the hub when a lost connection made the player leave a vehicle.
    bool exitOnDisconnect = false;
    // The vehicle driven or ridden, none on foot.
    engine::Ref<engine::Component> vehicleController;
    engine::Ref<engine::Component> passengerVehicle;
    // What the follow camera looks at, and the zoom camera (its parent is the pivot); none in bare scenes.
    engine::Ref<engine::GameObject> followCameraTarget;
    engine::Ref<engine::GameObject> zoomCamera;
    engine::Ref<PlayerInteractor> interactor;
    // The touch area that turns the camera; screens hide it while they cover the world.
    engine::Ref<engine::GameObject> rotateSensor;

    // Where the player is or visits; none when not set.
    static inline std::optional<std::string> currentBuildingId;
    static inline std::optional<std::string> currentSuiteId;
    static inline std::optional<std::string> currentBlockScene;
    static inline std::optional<std::string> currentBuildingScene;
    static inline std::optional<std::string> currentSuiteScene;
    // A spot to land at outdoors instead of a door; zero when none.
    static inline glm::vec3 invitedToPos{0.0f};
    static inline bool allowMoving = true;
    static inline bool isPvP = false;
    // Set every slow tick: a hostile fighter is near (or the auto zoom is off), so the follow camera holds.
    static inline bool stopAutoZoom = false;
    static inline bool disableAutoZoom = true;
    // A camera drag runs; the first walking step ends it (at most once a second).
    static inline bool isDraggingCamera = false;

    // --- Creation, start and the frame (PlayerFrame.cpp) --------------------------------------------------
    engine::Ref<engine::Camera> playerCamera;
    int attackTut = 0, blockTut = 0, runTut = 0, photoTut = 0;
    float lastDeferredActionTime = 0, lastIdleTickTime = 0, lastSlowTickTime = 0;
    // Near-enemy radius of the slow tick's scan: within it an enemy may show its blob shadow.
    float shadowDistance = 20;
    // Taps per button trigger.
    std::map<int, int> tapCounts;
    // Vertical swim input: -2 down, 2 up, 0 none.
    float underwaterYDirection = 0;
    void awake() override;
    void onApplicationPause(bool paused) override;
    // Tells the room where the player walks, when logged in.
    void announceMove(bool force);
    // Where touch 0 ended this frame, (x, y, 0); zero otherwise.
    static glm::vec3 getTapPosition();
    // --- The four action buttons (PlayerButtons.cpp) -------------------------------------------------------
    // Held bools of the buttons and the jump trigger.
    const int btnAHash = engine::animatorHash("BTN_A"), btnBHash = engine::animatorHash("BTN_B"),
              btnCHash = engine::animatorHash("BTN_C"), btnDHash = engine::animatorHash("BTN_D"),
              jumpTriggerHash = engine::animatorHash("jumpTrigger");
    // Mirrors the animator bool of C for the touch control, also when there is no animator.
    bool cButtonHeld = false;
    static const int BTN_A_TAP_COUNT;
    // The state the player falls into when a move finds it out of energy.
    static constexpr const char* EXHAUSTED_STATE = "Hurt99";
    float tapWindow = 0.5f, spamCheckDelay = 0.35f, jumpDelay = 0.5f;
    float jumpSpeed = 45, tiredJumpSpeed = 35;
    bool jumpPending = false;
    // Swimming below the surface; at the surface B and C do not steer up and down but D jumps.
    bool underwater = false;
    // The crosshair replaces the tap targeting while a firearm is held: A then fires it.
    bool isCrosshairActive = false;
    // Also halves the camera spin and shows the HUD crosshair (PlayerHudMenu.cpp).
    void setCrosshairMode(bool on);
    void onAPressed();
    void onAReleased();
    void onBPressed();
    void onBReleased();
    void onCPressed();
    void onCReleased();
    void onDPressed();
    void onDReleased();
    // The HUD's button events arrive as messages named after the handlers.
    void bindActionButtons();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    bool canUseButton(std::string_view name) const;
    void pressButton(int triggerHash, int boolHash);
    int releaseButton(int triggerHash, int boolHash);
    bool fireButtonTrigger(int triggerHash);
    // Energy above 7 for a move; otherwise the exhausted state plays.
    bool checkEnergyForMove();
    void announceAnim(int hash, float value);
    int getTapCount(int hash) const;
    void resetTapCount(int hash) { tapCounts[hash] = 0; }
    bool isButtonCHeld() const;
    bool hasThirdAttackLevel() const;
    void performJump();

    // --- HUD bars, target panel and the fighter rules (PlayerHud.cpp) -----------------------------------
    engine::Ref<ui::Slider> healthBar, energyBar, rageBar, enemyHealthBar, enemyEnergyBar;
    engine::Ref<ZELText> enemyNameLabel, lunchMoneyLabel;
    engine::Ref<ui::Image> lowEnergyImage;
    // The settings item that probes the carrying rule; none leaves the bag never full.
    engine::Ref<VorlikItem> mySettings;
    // Hooked to the target's onDead: clears the target.
    std::function<void()> onTargetDead;
    int hitCounter = 1;
    float stunTimeCache = 0;
    bool cameraDragResetReady = true;
    void refreshHealthBar();
    void refreshEnergyBar();
    void refreshRageBar();
    void refreshLunchMoneyLabel();
    void refreshEnemyHealthBar();
    void refreshEnemyEnergyBar();
    void setEnemyPanelVisible(bool on);
    void clearTarget() { setTarget(nullptr); }
    // "stunTime" of the remote configuration, read once; 0 or missing gives 1.
    float getConfiguredStunTime();
    void setHandAttackLevel(int level) override;
    int getHandAttackLevel() const override;
    virtual void setWeaponAttackLevel(int level);
    virtual int getWeaponAttackLevel() const;
    // The carrying rule refuses the settings item of that weight.
    bool isOverCapacity(float extraWeight);
    bool exceedsCapacityWith(int weight) const override;
    void addLunchMoney(std::int32_t amount) override;
    void applyZombieLook() override;
    void becomeZombie(float seconds) override;
    void addBeatDown() override;
    bool ignoresNewbieProtection(const AttackComponent& other) const override;
    void updateEnergy(float value) override;
    void updateLife(float value) override;
    void receiveRayHit(AttackComponent* attacker, const glm::vec3& point, const glm::vec3& normal,
                       const glm::vec3& direction) override;
    void walk(const glm::vec3& direction) override;
    void stun(AttackComponent* attacker) override;
    void setTarget(AttackComponent* fighter) override;
    AttackComponent* findOpponent() override;
    bool resolveTackle(AttackComponent& other) override;
    // ---------------------------------------------------------------------------------------------------------
    // The scene the player is in (during placement still the one it came from).
    std::string currentLevel;
    int questsPassedApproval = 0;  // player-made quests the staff approved
    bool isCanAttack = false;
    // Rage within 0..100; no gain while under the no-rage effect (12) with the target within 50 units.
    void addRage(float amount);
    bool playerCameraOn = false;
    bool cameraFacesForward = false;

    // Placement: the object that moves is the character root above the player, when there is one.
    engine::Transform& movingTransform() const;
    engine::Transform& getMyTransformForMoving() const override { return movingTransform(); }
    // Heights below 2.5 are raised to 2.5.
    void setPosition(const glm::vec3& position);
    // Puts the player on a point of the ground: its controller's lowest point there, the root above it.
    void standOn(const glm::vec3& ground);
    // While a cut-scene holds the camera (SKIP_CAM_ON), switching on is ignored; switching off still works.
    static inline bool SKIP_CAM_ON = false;
    void setPlayerCameraOn(bool on);
    void setCameraFaceForward(bool on) { cameraFacesForward = on; }
    static void clearLocation();
    // Scene set-up (PlayerSceneSetup.cpp): every carried item is put on the player again; the camera
    // pivot turns to look where the player looks.
    engine::Ref<engine::GameObject> cameraPivot;
    void attachItems();
    void resetCameraPivot();
    // The scene's registry of other players' characters, found on first use and then kept.
    NACManager* getNACManager();
    // Names of the other players' characters within that distance of the player.
    std::vector<std::string> getNearbyPlayerNames(float distance);

    // The per-frame step in its fixed order: escape, one queued action of the other fighters per 0.025 s,
    // then (alive) the fighter's step, move reports, the idle and slow ticks, tap targeting, the seat.
    void update() override;
    // A prerequisite named by its chain's root object name is met when either completed list holds it.
    bool isQuestLocked(std::string_view rootName) const;
    // An active server quest is under way.
    bool isQuestRunning() const;

    // The hub on the player's own object.
    NetworkCore* getNetworkCore() const;
    void enableNetworkCore();
    // Any other player's fighter alive and hostile to this player.
    bool hasNetworkEnemy() const;
    // The equipment as the room sees it; only while logged in and not muted by the utility service.
    void publishEquipment();
    // Sets an animator flag and tells the room.
    void setAnimBoolSynced(int hash, bool value);
    // Plays the particles and every sound source of the object "RewardDoneFX" (PlayerRewardEffect.cpp).
    void playRewardEffect();
    // After a rewarded advert.
    void playRewardAdEffect();
    // Travel to the scene `level`; the going-online form leaves the current server connection first and
    // records the scene as the one to go online in. Always true.
    bool gotoLevel(const std::string& level);
    bool gotoLevel(bool goOnline, const std::string& level);
    // Travel to another player's place; scene names this build does not know are refused with a warning.
    void gotoPlayerLocation(const std::string& scene, const std::string& roomId, int portalId,
                            const glm::vec3& position);
    // Whether a scene name from another player may be travelled to.
    static bool isKnownTravelScene(std::string_view scene);
    // A quest's accept options: disconnect, jump to its scene, or start it in place.
    void onQuestAccepted(Quest& quest);
    // Every listener of a travel to another scene (quest objects and the open map add and remove
    // themselves).
    engine::Event<> goingToScene;
    void disconnectIfNetworked();
    void detachItems();
    // The scene left by the last travel.
    std::optional<std::string> previousScene;
    // Raised when an accepted quest starts in place (no travel).
    engine::Event<> onQuestStatusChange;
    static constexpr float TRAVEL_RETRY_SECONDS = 0.3f;
    static constexpr float TRAVEL_LOAD_DELAY = 1.0f;
    // The scene of the travel waiting to leave; none when no travel is pending.
    const std::optional<std::string>& pendingTravel() const { return travelLevel; }

    // --- HUD menu buttons, cameras, the referrer question and services (PlayerHudMenu.cpp, PlayerReferrer.cpp)
    // Refused while falling or with input off outside an interaction; loads the map scene when needed.
    void showMap();
    // The inbox while the phone alert is on, else the message log with the HUD text history.
    void showMessageLog();
    // The HUD camera and its event camera, the HUD's canvas camera and its raycaster.
    static void setHudCamerasOn(bool on);
    void showMapArrow(bool on);
    void scaleMapArrow(float factor);
    engine::Ref<engine::GameObject> mapArrow;
    glm::vec3 mapArrowBaseScale{0.0f};
    engine::Ref<MySpinWithMouse> spinWithMouse;
    engine::Ref<engine::GameObject> crosshair;
    bool spinResetDone = false;
    // The follow component on the camera pivot; vehicles retarget it through setFollowCameraTarget.
    engine::Ref<MyFollowTransform> followCamera;
    void setFollowCameraTarget(engine::GameObject* target);
    void askForReferrerThenMakeover();
    // Asks once who referred the player; onDone runs when answered with a known name or skipped.
    void askForReferrer(std::function<void()> onDone);
    void applyMakeover();
    int getNextQuestNumber(std::string_view group, bool official) const;
    int getNextQuestNumber(std::string_view group) const { return getNextQuestNumber(group, false); }
    int getNextOfficialQuestNumber(std::string_view group) const { return getNextQuestNumber(group, true); }
    void markQuestCompleted(Quest& quest);
    int getCompletedQuestCount() const { return int(levelsCompleted.size()); }
    NewQuest* getActiveQuest() const;
    std::optional<std::string> getActiveQuestLocation() const;
    bool isQuestHidden(Quest&) const { return false; }
    void sendChatToNearby(std::string_view text);
    void yell(std::string_view text);
    std::string getEquippedItemNames() const;
    std::string getEquipmentAttributes() const;

    // --- Attack states and the heal option (PlayerAttackStates.cpp) ---------------------------------------
    // Animator trigger ids the attack buttons set.
    static const int BTN_A_TAP, BTN_B_TAP, BTN_C_TAP, BTN_D_TAP;
    // Attack levels 1 (home base infirmary) or 2 when unset, the HUD refreshed, the player registered on the
    // first attack-state reporter and fall-tracking behaviour of its animator, the tap counts at 0.
    void start() override;
    // An attack state of the own animator began: the attack, then the room is told.
    void sendAttackAnimState(int stateHash, float normalizedTime);
    // The heal option chosen on that player: the heal goes to the room and the option is used up.
    bool healPlayer(const std::string& playerName);
    // ---------------------------------------------------------------------------------------------------------
    // --- Falls (PlayerFalls.cpp) ---------------------------------------------------------------------------
    // The movement controller on the player's object; its `character` says whether the player is grounded.
    engine::Ref<MyCameraRelativeControl> myController;
    // Finds the controller and its character, and hands the player to the fall-tracking behaviour.
    void setupFalls();
    // -------------------------------------------------------------------------------------------------

    // --- Fights with other players (PlayerFights.cpp) ---------------------------------------------------
    // The opponent's object name while a prize fight runs.
    std::optional<std::string> prizeFightOpponent;
    // A player's hit may first challenge that player to a prize fight.
    void receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) override;
    // The room sees the rage animation too.
    void playNerdRage() override;
    void startPrizeFight(AttackComponent& opponent);
    // Enters the clan war at that map and room.
    void joinWarRoom(const std::string& map, const std::string& room);


    // --- Death and the way back to the home base (PlayerDeath.cpp) ----------------------------------------
    // Reports the death and saves; the death sequence runs only once that save is answered.
    void die() override;
    // The death save's reply: a busy refusal saves again after 3 s (a bounded number of times).
    void onDeathSaved(bool timedOut, const gs::Object* reply);
    // The local player keeps its items; the death advert may follow.
    void dieDetachItems() override;
    // The player object stays: the player goes offline to the home base, whose set-up revives it.
    void destroySelf() override;
    void reportPartyQuestDeath();
    // The configured percent chance of the death advert: 0 when unset, 100 when the value is unreadable.
    static int deathAdChance();
    static constexpr float DEATH_AD_DELAY = 1.0f;
    static constexpr int DEATH_SAVE_BUSY_LIMIT = 5;
    int deathSaveBusyCount = 0;
    // The prize-fight timer (PlayerFights.cpp).
    static constexpr float PRIZE_FIGHT_TICK_SECONDS = 30.0f;
    engine::RoutineHandle prizeFightTimer{};
    engine::Routine prizeFightTimerRoutine();
    // --- Swimming and diving (PlayerSwim.cpp) -------------------------------------------------------------
    float waterSurfaceY = 0;
    float underwaterEnergyLoseAmount = 1;
    std::uint8_t underwaterLifeLosePercentage = 10;
    engine::RoutineHandle underwaterCoroutine{};
    // Probe points on the character; none reads the player's own height.
    engine::Ref<engine::GameObject> swimDetector, underwaterDetector;
    void enterWater(const glm::vec3& point);
    // With false the player leaves water.
    void setSwimming(bool swimming, bool withSound = false);
    void setUnderwater(bool on);
    bool isSwimmingAtSurface() const { return isSwimming && !underwater; }
    bool isUnderwater() const { return underwater; }
    float getSwimDetectorY() const;
    float getUnderwaterDetectorY() const;
    float getWaterSurfaceY() const { return waterSurfaceY; }
    engine::Routine drainUnderwater();
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    bool isBagFull() override { return isOverCapacity(-50); }

    // --- Queued action messages and state saves (PlayerStateSave.cpp) -------------------------------
    static constexpr double SAVE_RETRY_SECONDS = 1;
    // Set once the done notice (code 74) went; once per run.
    static inline bool actionMessagesDoneSent = false;
    // The account's user data as the server answered it: staff level, approved quests and clan membership.
    static void applyDbData(PlayerAttackComponent& player, const gs::Object& userData);
    // Fetches the user data again (repeated on a time-out), applies and publishes it, then the callback.
    void loadPlayerDataFromDB(std::function<void()> callback);

    // --- Queued action messages (PlayerActionMessages.cpp) -------------------------------------------
    // Called once when a fetch finds the queue empty, then cleared.
    std::function<void()> onGotActionMessages;
    // A fetch or its processing is under way.
    bool actionMessagesRequested = false;
    // Ids of applied messages, no repeats, kept until a save that carried them is accepted.
    std::vector<std::int64_t> pendingActionMessageIds;
    // Ends the prize fight's count-down (a won or lost fight).
    void stopPrizeFightTimer();

    // Fetches the queued action messages unless a fetch is outstanding.
    void fetchActionMessages();
    // The answer of a fetch.
    void onActionMessages(const gs::Object& answer);
    // Applies message index of the answer; each message goes on to the next from its own completion, and
    // after the last the applied ids are saved and the server asked again.
    void processActionMessage(std::shared_ptr<const gs::Object> answer, int index);
    void markActionMessageApplied(std::int64_t id);
    void sendActionMessagesDoneOnce();
    // 1: one more of everything (money, stacks, stats); anything else: one less.
    void applyTestClientMessage(int mode);
    void winPrizeFight(AttackComponent* opponent);
    void losePrizeFight(ResponseCallback callback);

    // Saves the state at that scene (none: no place) in pieces once the hub is logged in and idle (retried
    // every second). The callback gets (false, answer) once per accepted save, or once an answer holding
    // "busy" = true when another state save had started meanwhile; a timed-out upload is made again with a
    // fresh record. With delay, a burst of saves coalesces into the last one; the others never call back.
    void save(std::optional<std::string> levelToSaveAt, ResponseCallback callback, bool delay);
    void save(std::optional<std::string> levelToSaveAt, ResponseCallback callback) {
        save(std::move(levelToSaveAt), std::move(callback), false);
    }
    void saveAt(std::optional<std::string> levelToSaveAt, ResponseCallback callback) {
        save(std::move(levelToSaveAt), std::move(callback), false);
    }
    // The record a save at that scene sends, in the server's key order; placeholders stand for the lists
    // that equal the last accepted ones. `lists` receives the real list texts (ignored, friends, quests,
    // official quests).
    struct ListTexts {
        std::string ignoredPlayers, friendsList, levelsCompleted, levelsCompletedOfficial;
    };
    ItemSerializer buildStateRecord(const std::optional<std::string>& levelToSaveAt, ListTexts* lists = nullptr) const;
    static bool isBusyAnswer(const gs::Object& answer);
    static constexpr float BUSY_RETRY_SECONDS = 3.0f;
    // Ids a pass met but could not apply, warned about once each.
    std::vector<std::int64_t> skippedActionMessageIds;
    // Whether the running pass applied or deleted anything (else it ends without asking again).
    bool actionMessagesProgressed = false;
    // The closing save of a pass, again after 3 s while another save holds the hub.
    void saveAppliedActionMessages(std::shared_ptr<const gs::Object> answer, int index);
    // Deletes the message on the server, then goes on with the next.
    void deleteActionMessageThenNext(std::shared_ptr<const gs::Object> answer, int index, std::int64_t id);
    // The callback of a message that waits for a save: busy repeats that message after 3 s.
    ResponseCallback savedThenDelete(std::shared_ptr<const gs::Object> answer, int index, std::int64_t id,
                                     const char* busyWarning);
    void applyItemMessage(std::shared_ptr<const gs::Object> answer, int index, const QueuedActionMessage& message);
    static std::string ignoredPlayersText(const std::vector<std::string>& names);
    static std::string completedQuestsText(const std::vector<std::string>& entries);
    static std::string friendsText(const std::vector<std::string>& names);

    static constexpr const char* CURRENT_GAME_LEVEL = "currentLevel";
    static constexpr const char* LEVELS_COMPLETED = "levelsCompleted";
    static constexpr const char* LEVELS_COMPLETED_OFFICIAL = "levelsCompleted_official";
    static constexpr const char* FRIENDS_LIST = "friendsList";
    static constexpr const char* SAVED_ITEM_LIST = "savedItemList";
    static constexpr const char* SAVED_EQUIPPED_LIST = "savedEquippedList";
    static constexpr const char* CHARACTER_SETTINGS = "characterSettings";
    static constexpr const char* IGNORED_UNCHANGED = "_zelIgnoredPlayersKey_";
    static constexpr const char* QUESTS_UNCHANGED = "_zelQuestComKey_";
    static constexpr const char* OFFICIAL_QUESTS_UNCHANGED = "_zelQuestComOffclKey_";
    static constexpr const char* FRIENDS_UNCHANGED = "_zelFriendListKey_";

    std::int64_t saveCount = 0;
    std::optional<std::vector<std::int64_t>> sentActionMessageIds;
    int delayedSaveCount = 0;
    // The list texts of the last record the server accepted; none before the run's first.
    std::optional<std::string> lastSavedIgnoredPlayers, lastSavedFriendsList, lastSavedLevelsCompleted,
        lastSavedLevelsCompletedOfficial;
    static inline bool deviceInfoLogged = false;

    // --- Saved lists and values (written by the save, set by the load) -------------------------------
    std::vector<std::string> ignoredPlayers;
    std::vector<std::string> friendsList;
    // The inventory's grid order document, as the inventory screen wrote it.
    std::string inventoryOrderJson;
    // Kept as the server gave it and saved back unchanged.
    std::string nextQuestGiverLocations;
    std::string referrer;
    std::int64_t lastNameTagPurchaseTime = 0;
    // The six quick slots and the saved unlock flags.
    std::vector<engine::Ref<VorlikItem>> slots = std::vector<engine::Ref<VorlikItem>>(6);
    bool slot1 = false, slot2 = false, slot3 = false, slot4 = false, slot5 = false, slot6 = false;
    // --- Quick use of the slots (PlayerSlots.cpp) ----------------------------------------------------------
    // False while a slot's use cools down.
    bool slotReady[6] = {true, true, true, true, true, true};
    void onSlot1Clicked() { onSlotClicked(0); }
    void onSlot2Clicked() { onSlotClicked(1); }
    void onSlot3Clicked() { onSlotClicked(2); }
    void onSlot4Clicked() { onSlotClicked(3); }
    void onSlot5Clicked() { onSlotClicked(4); }
    void onSlot6Clicked() { onSlotClicked(5); }
    void onSlotClicked(int index);
    void useSlotItem(VorlikItem& item, int index);
    // An empty slot: the slot upgrades for it let the player choose its item.
    void useSlotUpgrade(int index);
    // Highlights the shown rage moves the player can afford now.
    void refreshRageSlots();
    // Seconds a slot waits after a use.
    static float slotCooldown(int index) { return index < 3 ? 4.75f - float(index) : 4.75f; }
    // The HUD's slot button messages; false for any other message.
    bool onSlotMessage(std::string_view message);

    // --- Resuming the saved state (PlayerStateLoad.cpp) -------------------------------------------------
    // Applies GameStart::itemSerializer; the start step calls it once when the start screen flags a resumed
    // game.
    void load();
    // Clamps energy, life and strength to their level caps.
    void applyLevelCaps();
    // Input on, then the notice that the character must be configured.
    void askToConfigureCharacter();
    // The avatar-room quest a configuration notice leads to; none until the room exists.
    engine::Ref<Quest> makeover;

    // --- Friends, ignore list and clan (PlayerFriends.cpp) ---------------------------------------------
    // The friends list, kept sorted; the inbox lists this very object.
    std::vector<std::string>& getFriendsList() { return friendsList; }
    // False for every name while the player is in a clan war.
    bool isFriend(std::string_view name) const;
    // Adds the name and saves at the loaded scene ("friendAdded" shown when notify); false, with the callback
    // called at once without an answer, when the list holds the name already (even during a clan war).
    bool addFriend(const std::string& name, bool notify, ResponseCallback callback);
    // Removes the name and saves; false, with the callback called at once, when the list lacks it.
    bool deleteFriend(const std::string& name, ResponseCallback callback);
    // A friend by name, or a member or the leader of the player's party.
    bool isFriendOf(const AttackComponent& other) const override;
    bool isIgnored(std::string_view name) const;
    void addIgnored(const std::string& name);
    // Ask first; the list reaches the server with the next save.
    void setIgnore(const std::string& name);
    void stopIgnore(const std::string& name);
    void setClan(const std::string& clanName);
    // Leaves the clan locally: roles off, the badge dropped, then a save and the new state published.
    void clearClan();
    // Leaves the clan on the server, then locally whatever the answer (a time-out included).
    void quitClan(std::function<void()> callback);
    // The party the queued party data put the player in; none when in no party.
    std::optional<std::string> partLeader;
    std::optional<std::vector<std::string>> partyMembers;

    template <class S>
    static void describe(S& s) {
        s.template inherit<AttackComponent>()
            .field("nickName", &PlayerAttackComponent::nickName)
            .field("nerdRageParticlePrefab", &PlayerAttackComponent::nerdRageParticlePrefab)
            .field("makeover", &PlayerAttackComponent::makeover);
    }

private:
    void slowTick(bool idleTick);
    // The slow tick's gathering of the enemies around, kept between ticks: it comes back often to hundreds.
    std::vector<engine::GameObject*> nearbyEnemies;
    void tapTargeting();
    std::function<void()> targetOwnOnDead;
    PaddedInt handAttackLevel{"0"};
    PaddedInt weaponAttackLevel{"0"};
    bool extraOptionEnabled = false;
    engine::Ref<NACManager> nacManager;
    engine::Routine doSave(std::optional<std::string> levelToSaveAt, ResponseCallback callback, bool delay);
    // One travel at a time: a newer request replaces the waiting one; older retries see a new ticket.
    std::optional<std::string> travelLevel;
    int travelTicket = 0;
    bool travelLoading = false;  // the load step is scheduled; a newer request only changes the scene
    // An accepted quest takes the player offline when its trip leaves: the screens the trip waits for keep
    // their server until then.
    bool travelGoesOffline = false;
    void leaveSceneStep();
    void requestTravel(const std::string& level, bool goesOffline);
    void tryTravel(int ticket);
    void travelLoadStep(int ticket);
    void onSaveReply(const std::optional<std::string>& levelToSaveAt, const ResponseCallback& callback,
                     const ListTexts& lists, bool timedOut, const gs::Object* answer);
    void reportDeviceOnce();
};

} // namespace game

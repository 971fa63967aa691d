#pragma once
// The hub's feature operations: one per server feature (stores, auction, storage, crafting, presents,
// upgrades, housing, quests and goals, NPCs and loot, rewards, account checks, the fun wheel). Each takes
// one of three shapes, built once here: a tracked request that sends itself again every time its time-out
// runs out, a tracked request that leaves the time-out to its caller, and a one-way notice.
// NetworkCore derives from this class; the families live in NetworkCore<Family>.cpp.

#include "gswire/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class NetworkCore;
class VorlikItem;
class EquipmentItem;

using ResponseCallback = std::function<void(bool timedOut, const gs::Object* answer)>;

// What the goal answers carry ("id" present only when there is a goal).
struct GoalInfo {
    std::int32_t id = 0;
    std::string title;
    std::string desc;
    std::vector<std::string> rewardList;
    std::vector<std::int32_t> rewardCountList;
    std::int64_t progress = 0;   // started goal only
    std::int64_t goalValue = 0;  // started goal only
};

class NetworkFeatures {
public:
    enum class Transport { Tcp, Udp };

    // ---- the three shapes -----------------------------------------------------------------------------
    // One call of a tracked operation: how to build its request, what to do with the answer, and how to
    // repeat it. Held for the call (the answer holder) and released once its answer was handled.
    struct TrackedCall {
        // Made anew for every send, so shared state is read then; none when it can no longer be built (an
        // item it names is gone), which ends the chain.
        std::function<std::optional<gs::Object>()> build;
        ResponseCallback callback;                       // the caller's; may be empty
        std::function<void(const gs::Object&)> onAnswer;  // the operation's own work, before the callback
        std::function<void()> resend;                    // none: the same call again
        std::function<void()> onDropped;                 // the chain ended without an answer
        std::function<void()> onTimedOut;                // a time-out ran out; the request goes out again
        bool onlyLoggedIn = false;
        // The request changes server state: it carries a request id ("rq", long, after the table's fields)
        // kept over every repetition, so the server applies it once however often it arrives.
        bool appliesOnce = false;
        bool sendWhenLoggedOut = true;
        bool sendIfPending = false;
        std::int64_t requestId = 0;
    };
    static constexpr std::string_view REQUEST_ID_KEY = "rq";

    // Tracked with resend: the caller's callback sees answers, or no answer (timed out true) once when the
    // request is refused (its code still pending, or logged out). Returns the object it built when
    // its pending entry was registered (none when logged out, refused or already pending).
    std::optional<gs::Object> requestWithResend(TrackedCall call);
    // Tracked without resend: the caller's callback gets the answer or, after 10 s, the time-out.
    void requestWithoutResend(const gs::Object& request, ResponseCallback callback);
    // One-way notice; lost when it cannot be sent.
    void notify(const gs::Object& request, Transport transport, bool onlyLoggedIn);

    // Item fields several families share.
    static std::optional<std::string> serialOf(const VorlikItem& item);
    static std::string itemNameOf(const VorlikItem& item);   // the scene object's name: the kind of item
    static std::string classNameOf(const VorlikItem& item);  // "clz"
    // Puts "clz" and, for an outfit, "cfc".
    static void putClassAndConflicts(gs::Object& request, const VorlikItem& item);

    // ---- economy ----------------------------------------------------------------------------------------
    void getDynStoreList(std::string storeId, std::int32_t index, ResponseCallback callback);
    // A dynamic store's offer names its store ("storeId"), so the server charges the offer's price and not
    // the catalog's a fixed store's purchase of the same item pays.
    void buyFromStore(std::string itemId, std::int32_t count, ResponseCallback callback,
                      std::optional<std::string> dynamicStoreId = std::nullopt);
    void sellToStore(VorlikItem* itemToSell, std::int32_t count, ResponseCallback callback);
    void doSellToStore(VorlikItem* item, std::int32_t count, ResponseCallback callback);
    void getAuctionItems(std::string type, std::optional<std::string> searchString, std::int32_t auctionSortBy,
                         std::int32_t pageNumber, bool noCache, bool flip, std::optional<std::string> typePrefix,
                         ResponseCallback callback);
    void getAuctionItems(std::string type, std::int32_t auctionSortBy, std::int32_t pageNumber, bool noCache,
                         bool flip, std::optional<std::string> typePrefix, ResponseCallback callback);
    void getAuctionItems(std::string type, std::string searchString, std::int32_t auctionSortBy,
                         std::int32_t pageNumber, ResponseCallback callback);
    void getAuctionItems(std::string type, std::int32_t auctionSortBy, std::int32_t pageNumber,
                         ResponseCallback callback);
    void doSellToAuction(VorlikItem* item, std::string currency, std::int32_t price, std::int32_t priceAfterTax,
                         std::int32_t count, ResponseCallback callback);
    void sellToAuction(VorlikItem* shownItem, VorlikItem* item, std::string currency, std::int32_t price,
                       std::int32_t priceAfterTax, std::int32_t count, ResponseCallback callback);
    void buyFromAuction(std::string itemId, ResponseCallback callback);
    void moveToStorage(VorlikItem* item, std::int32_t count, ResponseCallback callback);
    void moveToStorage(VorlikItem* shownItem, VorlikItem* item, std::int32_t count, ResponseCallback callback);
    void getItemFromStorage(std::string itemId, ResponseCallback callback);
    void craftItem(std::string itemName, VorlikItem* item, ResponseCallback callback);
    void usePresent(std::string sn, std::string sn2, ResponseCallback callback);
    void openPresent(std::string sn);
    void wrapPresent(std::string p, std::string p2, std::string itemSn, std::int32_t count);

    // The serial made for an item that has none: player name, ",", a random UUID, ",", item name.
    static std::string makeSerial(std::string_view playerName, std::string_view itemName);

    // ---- character and item upgrades ---------------------------------------------------------------------
    void levelUp(ResponseCallback callback);
    void upTier(ResponseCallback callback);
    void upMaxLife(ResponseCallback callback);
    void upMaxEnergy(ResponseCallback callback);
    void upStrength(ResponseCallback callback);
    void upWeaponDamage(std::string sn, ResponseCallback callback);
    void upEquipmentMaxLife(std::string sn, ResponseCallback callback);
    void upLauncherDamage(std::string sn, ResponseCallback callback);
    void upPetTraining(std::string sn, ResponseCallback callback);
    void upArmorDefense(std::string sn, ResponseCallback callback);
    void upWeaponClash(std::string sn, ResponseCallback callback);
    void upWeaponMaxDamage(std::string sn, ResponseCallback callback);
    void upLootBlocked(std::string sn, ResponseCallback callback);
    void increaseItemLevel(EquipmentItem* item);
    void decreaseItemLevel(EquipmentItem* item);
    void cloneItemForUserLevel(EquipmentItem* item, ResponseCallback callback);
    void addLife(float amount);

    // ---- housing and location ------------------------------------------------------------------------------
    void getBuilding(std::string buildingId, ResponseCallback callback);
    void getSuite(std::string suiteId, ResponseCallback callback);
    void setBuilding(std::string id, std::string buildingScene, std::string blockScene, std::int32_t canBuy);
    void setSuite(std::string id, std::string suiteScene, std::string buildingId);
    void buyHouse(std::string id);
    void validateREOwner(std::string id, std::string sn, ResponseCallback callback);
    void getFurniture(ResponseCallback callback);
    void updateFurniture(std::string_view furnituresString);
    void setBlockScene();

    // ---- quests and goals ----------------------------------------------------------------------------------
    void getQuest(std::string sceneName, std::string track, ResponseCallback callback);
    void startQuest(std::string id);
    void getQuestReward(std::string quest, ResponseCallback callback);
    // The lunch money a scene quest asks before it is given: the server takes its own fee for the quest,
    // once however often the request repeats, and answers "status" and "paid".
    void payQuestFee(std::string quest, std::int32_t price, ResponseCallback callback);
    void requestQuests(bool approved, std::int32_t level, std::int32_t startingId, std::int32_t startingIdOfficial,
                       ResponseCallback callback);
    void submitQuest(bool isOfficial, std::string questName, std::string storyText, std::string location,
                     std::int32_t level, std::int32_t boyCount, std::int32_t girlCount, std::int32_t zombieCount,
                     std::int32_t manCount, std::int32_t womanCount, std::string characterSettings,
                     ResponseCallback callback);
    void checkQuestName(std::string questName, ResponseCallback callback);
    void approveQuest(std::int32_t level, std::int32_t id, ResponseCallback callback);
    void deleteQuest(bool isOfficial, std::int32_t level, std::int32_t id, ResponseCallback callback);
    void markJunkQuest(std::int32_t level, std::int32_t id, ResponseCallback callback);
    void getGoal(bool isForceUI);
    void getStartedGoal(ResponseCallback callback);
    void getAvailableGoal(std::int32_t page, bool isForceUI);
    void startGoal(std::int32_t id);
    void giveUpGoal();
    void onGiveUpGoalAnswer(bool timedOut, const gs::Object* answer);
    static GoalInfo readGoal(const gs::Object& answer, bool started);

    bool goalScreenShown = false;

    // ---- NPC, spawn, loot and combat notices -----------------------------------------------------------
    void requestAi(std::int32_t id, std::string objN, std::int32_t lvl, float x, float y, float z, bool isQuestDrop);
    void requestNewAiTarget(std::string id, std::string aiName);
    void announceAiHurtAnim(std::string id, std::string aiName);
    void announceAiHit(std::string id, std::string aiName, float damage);
    void checkNpcOutOfRange(std::int32_t id, float x, float y, float z);
    void fetchSpawnData(std::string id, ResponseCallback callback);
    void setNpcLoot(std::string npc, float x, float y, float z, std::string killer, std::int32_t npcLvl,
                    bool isQuestDrop);
    void pickupLoot(std::string lootName);
    void getPvpLoot(std::int32_t id);
    void announceAttackedEnemy(std::string target);
    // The local player's own death names its current opponent when that is another player's character.
    void announceDeath(std::string playerName);
    void announceOwnDeath();
    void announceDamage(std::string attacker, std::string target, float amount, float value);

    float lastAttackedEnemyTime = 0;

    // ---- account, reward, fun wheel -------------------------------------------------------------------------
    void checkUserNameCaseSensitive(std::string name, ResponseCallback callback);
    void checkUserNameCaseInsensitive(std::string name, ResponseCallback callback);
    void changePassword(std::string password, ResponseCallback callback);
    void signInWithEmail(std::string email, ResponseCallback callback);
    void adReward(std::string lootName, std::int32_t count, std::int32_t random);
    void startFunWheel(ResponseCallback callback);
    void claimFunWheel();
    void pingTournamentWaitingScreen(ResponseCallback callback);

protected:
    NetworkFeatures() = default;
    ~NetworkFeatures() = default;

private:
    // The NPC range check, sent again and again: kept between sends.
    gs::Object npcRangeCheck;
    NetworkCore& hub();
    const NetworkCore& hub() const;
    // A tracked-with-resend request of only "a" and the given text field (most of the families' members).
    void simpleRequest(std::int16_t code, std::optional<std::pair<std::string, std::string>> textField,
                       ResponseCallback callback, bool appliesOnce);
};

} // namespace game

#pragma once
// The network hub: the component on the local player's object through which every request and message to
// the game server goes. This header is shared by the hub's parts; each part lives in its own .cpp
// (NetworkCoreRequests.cpp the request path, NetworkCoreConnection.cpp the connection life cycle,
// NetworkCoreLogin.cpp login and rooms, NetworkCoreMovement.cpp the position heartbeat).
//
// Every std::function hook of the hub, the start screen, the services and the player, in one place.
//
// Seams with a working default: unset, the shipped client does the real thing; tests and tools put their
// own in place.
//   NetworkCore::gameMessageSink, gameMessageArgSink, messageLogSink   the live ZELUtil's message log
//   NetworkCore::networkingEnabled                                       GameStart::enableNetworking
//   NetworkCore::loadLevel                                               LevelLoader (the loader scene)
//   NetworkCore::isUniqueBuilding                                        the scene's QuestInitializer
//   NetworkCore::quitMessageSink, RemoteContent::quitMessageHook         ZELUtil's blocking box, OK quits
//   NetworkCore::confirmationSink                                        ZELUtil's confirmation
//   NetworkCore::remotePlayerLookup                                      getOrCreateRemotePlayer (NACManager)
//   NetworkCore::statPumpFactor                                          a uniform random factor
//   GameStart::phone                                                     platformPhone(), the PlatformServices
//   GameStart::showMessageHook, showConfirmationHook, forms::showMessageHook,
//   SettingsCheck::showMessage, showConfirmation                         ZELUtil's blocking boxes
//   SettingsCheck::openStorePage                                         PlatformServices::openStorePage
//   GameStart::startGameHook                                             GameStart::enterGame
//   GameStart::openUserNameForm, openEmailForm                           EnterUserNameForm, EnterEmailForm
// Set by their owners in the shipped client:
//   GameStart::playerDBPopulator (GameStart::enterGame, with the user data), NewsFeed::onClosed (the start
//   screen), onLoginSucceed of a hub (the start screen and the scene's set-up),
//   NetworkCore::isFriendPlayer (the local player's friends
//   list, set when it wakes). QuestInitializer::onSceneLoad is an optional step at the end
//   of a scene's creation that nothing needs yet.

#include "net/ActionCodes.h"
#include "net/NetworkFeatures.h"
#include "net/NetworkSocial.h"

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "gameserver/Client.h"
#include "gswire/Value.h"

#include "engine/Json.h"
#include "engine/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {
class Transform;
}

namespace game {

class AttackComponent;
class NetworkAttackComponent;
class PlayerAttackComponent;

// Called exactly once per registered request: (false, answer) when the answer arrives, (true, nullptr)
// when the time-out runs out first. The answer is only valid during the call; copy what you keep.
using ResponseCallback = std::function<void(bool timedOut, const gs::Object* answer)>;

// One outstanding request; at most one per action code.
struct PendingRequest {
    ResponseCallback callback;
    std::int16_t actionCode = 0;
    bool answered = false;
    bool quietTimeout = false;  // the caller tries again and speaks for itself
};

class NetworkCore : public engine::Component, public ActionCodes, public NetworkFeatures, public NetworkSocial {
public:
    using MessageHandler = std::function<void(const gs::Object& message)>;

    static constexpr int REQUEST_TIMEOUT_SECONDS = 10;
    static constexpr std::string_view ROOM_EXTENSION = "c";
    static constexpr std::string_view ZONE_EXTENSION = "z";

    // Process-wide state, shared by the hub and the pre-login hub.
    static inline bool isLoggedIn = false;  // the world hub is in a room
    static inline bool disableUDP = false;  // datagrams off for the rest of the run
    static inline bool isConnecting = false;   // a connection attempt is running
    static inline bool isNetworkMode = false;  // the game is played through the game server
    static constexpr std::string_view ZONE = "qor";
    static inline std::optional<std::string> address;           // the game server's host, once known
    static inline std::int32_t connectionGeneration = 0;        // advanced by every disconnect
    static inline std::int32_t connectionTimeoutRetries = 0;    // retries the connection time-out started
    static inline bool keepAliveOn = false;                     // the keep-alive loop may run
    // The login tokens by name, read from the developer configuration on first use; "z" is sent at every
    // login and replaced by the session token the server issues. Never logged.
    static std::map<std::string, gs::Bytes>& clientTokens();
    static void setSessionToken(gs::Bytes token);

    static constexpr double CONNECTION_TIMEOUT_SECONDS = 10;
    static constexpr double RETRY_PAUSE_SECONDS = 1;
    static constexpr double ADDRESS_RETRY_SECONDS = 1;
    static constexpr double KEEP_ALIVE_SECONDS = 3;
    static constexpr float MOVE_INTERVAL_SECONDS = 0.33f;
    static constexpr int HEARTBEAT_FORCED_TICKS = 5;

    // Services owned elsewhere that the hub reaches; the app points them at their owners at start-up.
    // Unset, game messages go to the live ZELUtil's message log (else the engine log), networking follows `GameStart::enableNetworking`, levels
    // load through the loader scene (`LevelLoader`) and the scene's set-up says whether its building is unique.
    static inline std::function<void(std::string_view key)> gameMessageSink;  // the message log
    static inline std::function<void(std::string_view key, std::string_view argument)> gameMessageArgSink;
    static inline std::function<bool()> networkingEnabled;                    // the master switch
    static inline std::function<void(std::string_view scene)> loadLevel;      // through the loader scene
    static inline std::function<bool()> isUniqueBuilding;                     // the scene's set-up says so

    // Forgets the class state of the run (tests, a new engine).
    static void resetRun();

    // The room the hub was last in, kept after it is left.
    struct RoomCopy {
        std::int32_t id = 0;
        std::string name;
    };

    engine::Event<> onLoginSucceed;  // the first room join of a connection; each scene set-up listens
    bool hubDestroyed = false;
    engine::Ref<PlayerAttackComponent> player;
    engine::Transform* playerTransform = nullptr;
    bool droppedDuringFight = false;
    std::optional<RoomCopy> lastJoinedRoom;
    float lastMoveTime = 0;
    // The port every new hub starts with (a run against a server on another port sets it first).
    static inline std::int32_t defaultTcpPort = 9933;
    std::int32_t tcpPort = defaultTcpPort;  // the stream connection and the datagrams
    std::int32_t httpPort = 7777;
    std::int32_t httpsPort = 8443;

    std::string playerName;       // the login name, also written into broadcast headers
    std::unique_ptr<gs::Client> client;
    gs::RoomPtr currentRoom;      // none outside a room

    // --- Request path -------------------------------------------------------------------------------
    // Sends params (its "a" is the action code) and registers a pending entry whose callback gets the
    // answer or the time-out. Returns true when a new entry was registered, so the callback will be called
    // exactly once; false when the request was refused (logged out without sendWhenLoggedOut, no action
    // code, or the code already pending; with sendIfPending a duplicate is still sent, but its callback is
    // never called, so false as well). The second argument has no effect.
    bool sendRequest(const gs::Object& params, int ignored, ResponseCallback callback, bool sendWhenLoggedOut,
                     int timeoutSeconds, bool sendIfPending);
    bool sendRequest(const gs::Object& params, int ignored, ResponseCallback callback);
    // The pending request of that code times out without the "requestTimedOut" box.
    void quietTimeoutOf(std::int16_t code);

    // To the current room ("c", as a datagram when asked and datagrams are on) or, outside a room, to the
    // zone ("z", never a datagram). True when the message was handed to the client. send(params) is the
    // overridable one that sendRequest uses; a subclass overriding it adds `using NetworkCore::send;`.
    virtual bool send(const gs::Object& params);
    virtual bool send(const gs::Object& params, bool useUdp);

    // A new message holding the broadcast header: "a", "g" = true, "t", "playerName".
    gs::Object createBroadcast(std::int16_t actionCode, std::int16_t targetKind) const;

    // The time-out routine of a pending entry (not yet started).
    engine::Routine startRequestTimeout(std::shared_ptr<PendingRequest> pending, int timeoutSeconds);

    // Extension responses: one message, or a batch of them under "q", each handed on in order.
    void onExtensionResponse(const gs::Event& event);
    // One message: the answer of a pending request, or else an unsolicited message for its code's handler.
    void onPluginMessage(const gs::Object& message);

    // Handler of unsolicited messages with that code (one per code; an empty handler removes it).
    void setMessageHandler(std::int16_t actionCode, MessageHandler handler);

    bool hasPendingRequest(std::int16_t actionCode) const { return pendingRequests.contains(actionCode); }
    std::size_t pendingRequestCount() const { return pendingRequests.size(); }

    static std::string bytesToString(std::span<const std::uint8_t> bytes);
    static gs::Bytes stringToBytes(std::string_view text);

    // --- Connection -----------------------------------------------------------------------------------
    void awake() override;     // the server address
    void onEnable() override;  // starts networking once the address is known
    void onDestroy() override;
    // The client's queued events are processed once a frame, on the main thread.
    void update() override;

    void connect();
    // Leaves the online world: a new generation, no retry.
    void disconnect();
    // Drops to offline for a second, then the hub is enabled again and connects anew.
    void retryConnection();
    void reEnable();
    void dropClient();
    void startNetworking();
    void waitForAddress();
    engine::Routine fetchServerAddress();
    void connectionTimeoutCounter(std::int32_t generation);
    void keepAlive();
    void scheduleKeepAlive();

    void onConnection(const gs::Event& event);
    void onConnectionLost(const gs::Event& event);
    void onPingPong(const gs::Event& event);

    // Overridable steps.
    virtual void onDisconnected() {}
    virtual void onConnectionRetry();
    virtual void bindPlayer();
    virtual std::string getUserName() const;
    virtual std::string getExtensionName() const { return "ZELMMOMainPlugin"; }

    // --- Login and rooms -------------------------------------------------------------------------------
    virtual void login();
    virtual void onLogin(const gs::Event& event);
    void onLoginError(const gs::Event& event);
    void onUdpInit(const gs::Event& event);
    void onRoomJoin(const gs::Event& event);
    void onRoomJoinError(const gs::Event& event);
    // The room of the current scene.
    std::string defaultRoomName();
    void joinDefaultRoom();
    void joinRoom(const std::string& roomName);
    void onRoomJoined();
    const std::optional<RoomCopy>& getLastJoinedRoom() const { return lastJoinedRoom; }
    // "_" and the main hall's dimension for the player's beat-downs, or the empty text.
    std::string getMainhallDimensionBasedOnLevel() const;

    // --- Position heartbeat ------------------------------------------------------------------------------
    // A movement message; without force at most one per 0.33 s.
    void sendMove(bool force);
    engine::Routine positionHeartbeat();

    // --- Steps of the room join that other parts of the hub carry out --------------------------------------
    virtual void removeAllPlayers();   // NetworkCoreProximity.cpp
    virtual void announceArrival();    // NetworkCoreRelays.cpp
    virtual void publishPlayerState(); // NetworkCoreUserVars.cpp
    virtual void publishEquipment();
    virtual void announceAnimBool(int hash, bool value);
    virtual void requestQueuedActionData();  // NetworkCoreParty.cpp
    // After a room join: puts the player back into the seat of the vehicle it sat in (NetworkCoreAccount.cpp).
    virtual void startVehicleAvailabilityCheck();
    engine::Routine CheckVehicleAvailability();
    virtual void checkPlayerStateLater();
    // --- Player state in pieces, queued action messages, settings (NetworkCoreState.cpp) ----------------
    static constexpr int DEFAULT_CHUNK_SIZE = 1000;  // when "chunkSize" is missing or not positive
    static constexpr double PIECE_PAUSE_SECONDS = 0.5;
    // The blocking message that pauses the game and quits when closed; unset, the utility service's box.
    static inline std::function<void(std::string_view key)> quitMessageSink;

    bool saveStateInProgress = false;
    bool loadStateInProgress = false;

    // UTF-16 units per piece, from the remote "chunkSize"; a value below 1 is not kept.
    int getChunkSize();
    // Pieces of at most unitsPerPiece UTF-16 units (one more where a cut would split a surrogate pair);
    // an empty text gives one empty piece.
    static std::vector<std::string> cutIntoPieces(std::string_view text, int unitsPerPiece);
    // False while a save runs (nothing sent). The callback gets (false, last answer) once every piece is
    // stored, or (true, nullptr) when a piece timed out.
    bool requestSaveState(std::string stateText, ResponseCallback callback, std::vector<std::int64_t> handledMessageIds);
    // Loads the saved state piece by piece; the callback gets (false, answer) once: an error answer with
    // "status", or the last answer with "res" holding the whole text. False (nothing sent, callback never
    // called) while another load runs.
    bool requestLoadState(std::string userId, std::string password, ResponseCallback callback);

    // Asked again on every time-out, so the callback only ever gets answers.
    void getActionMessages(ResponseCallback callback);
    void sendActionMessagesDone();
    void getSpecialActionMessages();
    bool getSettings(ResponseCallback callback);
    static std::string getClientVersion() { return "15"; }
    bool getUserDbData(std::string_view userName, ResponseCallback callback);
    // A server tracking notice, only while logged in with tracking on; true when sent.
    bool track(std::string_view text);

    // --- User variables (NetworkCoreUserVars.cpp) -----------------------------------------------------------

    void publishPlayerState(const PlayerAttackComponent& p);
    void publishHealth(const AttackComponent& p);
    void publishEquipment(const std::string& itemNames, const std::string& attributesJson,
                          const std::optional<std::string>& vehicle);
    void setInteraction(const std::string& objectId, const std::string& action);
    void clearInteraction();
    void publishRageMode(int mode);
    void publishSwimState(bool entered, const glm::vec3& point);
    void publishUnderwater(bool under);
    void publishVehicleRide(bool riding, std::int32_t vehicleId, const std::string& seat);
    void publishVehicleDrive(bool driving, std::int32_t vehicleId, const std::string& driverId);
    void ensurePlayerStatePublished();

    void onUserVariablesUpdate(const gs::Event& event);
    // One variable of a player: applied to that player's character when there is one.
    void handleUserVariable(const std::string& playerName, const std::string& varName, const gs::Value* value);
    void handleUserVariable(NetworkAttackComponent& character, const std::string& varName, const gs::Value& value);
    void applyUserVariables(const gs::User& user);

    // --- Other players' characters (NetworkCoreProximity.cpp) ---------------------------------------------
    // The local player's friends list; unset, no friends list is known.
    static inline std::function<bool(std::string_view name)> isFriendPlayer;
    // Whether the local player ignores that name (nobody without a player).
    bool ignores(std::string_view name) const;
    static constexpr const char* NETWORK_PLAYER_TEMPLATE = "networkPlayer";
    static constexpr float REMOTE_PING_DELAY_SECONDS = 3.0f;

    bool otherPlayersHidden = false;
    NetworkAttackComponent* getOrCreateRemotePlayer(const std::string& name, bool applyVariables);
    NetworkAttackComponent* createOtherPlayer(const std::string& name);
    void onProximityListUpdate(const gs::Event& event);
    void hideOtherPlayers();
    void showOtherPlayers();
    // Stamps the character's ping start and sends it "/zelPing".
    void pingPlayer(NetworkAttackComponent& remotePlayer);
    // A private command to a user of the room, while logged in.
    void sendCommand(const std::string& recipientName, const std::string& text);
    // The sender the server attests for the relayed message being handled (none outside a relay), and
    // whether the message's own "playerName", when it has one, names that sender.
    const std::string* relaySender() const { return currentRelaySender ? &*currentRelaySender : nullptr; }
    std::optional<std::string> attestedSender(const gs::Object& message) const;
    // Whether an NPC broadcast comes from another client: by the attested sender of a relay (none when the
    // body names someone else), by its "playerName" when the server itself sent it.
    bool isOthersNpcBroadcast(const gs::Object& message) const;

    // --- MMO items (NetworkCoreMMOItems.cpp) ---------------------------------------------------------------
    static gs::Object buildMmoItemRequest(bool create, std::int32_t id, const std::string& templateName,
                                          const glm::vec3& position, const glm::quat& rotation,
                                          const gs::Object* extraVariables);
    void updateMmoItem(std::int32_t id, const glm::vec3& position, const glm::quat& rotation,
                       const gs::Object* extraVariables, bool useUdp);
    void createMMOItem(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                       std::optional<gs::Object> extraVariables, ResponseCallback callback);
    void deleteMMOItem(std::int32_t id, ResponseCallback callback);
    // Developer tool: asks the server for a test car at the position.
    void createVehicleTest(const glm::vec3& position);
    void onMMOItemVariablesUpdate(const gs::Event& event);
    void addMmoItems(const std::vector<gs::MMOItemPtr>& items);
    void removeMmoItems(const std::vector<gs::MMOItemPtr>& items);
    // Riders that waited for this vehicle take their seats.
    void seatWaitingRiders(std::int32_t vehicleId);

    // --- Room relays (NetworkCoreRelays.cpp) ---------------------------------------------------------------
    void announceIShotYou(const std::string& targetName, std::optional<std::int32_t> shooterNpcId);
    void sendBecomeHostile(const std::string& to);
    void sendHit(const std::string& to);
    void sendTackle(const std::string& to);
    void initCageFight(const std::string& to);
    void announceRagePoints(const std::string& playerName, std::int32_t points);
    void sendRageHandshake(const std::string& attackerName, const std::string& targetName);
    void announceRageParticle(const std::string& playerName);
    // Nothing without a target; an NPC target travels as its id in decimal text.
    void announceRageEffect(const std::string& sourceName, const std::optional<std::string>& targetName,
                            std::optional<std::int32_t> targetNpcId, std::int32_t effect, const std::string& particles,
                            float time, float multiplier);
    void announceStatPumpAnimation();
    void announceBecomeZombie(float seconds);
    void announceHeal(const std::string& playerName);
    void announceEnemy(const std::string& playerName, const std::string& enemyName);
    void announceTarget(const glm::vec3& point);
    void announceLookAt(const glm::vec3& point);
    void announceBulletHitPoint(const glm::vec3& point);
    void announceAnimState(int stateHash, float normalizedTime);
    void announceAnimStateOf(int stateHash, float normalizedTime, const std::string& playerName);
    void announceAnim(int hash, float value);
    void announceAiHealth(std::int32_t id, float health, float maxHealth, const glm::vec3& point,
                          const std::optional<std::string>& attackerName, std::int32_t attackerNpcId);
    void announceAiDie(std::int32_t id, const glm::vec3& point, const std::optional<std::string>& killer);
    void announceNpcAnim(std::int32_t id, int stateHash, const glm::vec3& point);
    void announceNpcReinforcement(const glm::vec3& point, std::int32_t npcType, const std::string& targetName,
                                  std::int32_t targetNpcId);
    void announceNetworkedNpc(const std::string& objectName, std::int32_t id, std::int32_t level,
                              const glm::vec3& position, const glm::quat& rotation, bool fighting, bool questDrop);
    void announceArrival(float x, float y, float z);
    // The player's clan for the arrival, when it carries the name tags and money a rejoin costs (none else).
    std::optional<std::string> arrivalClan() const;
    bool clanRejoinRequested = false;
    // --- Unsolicited server messages (NetworkCoreDispatch.cpp) ------------------------------------------
    // Installs the handler of every unsolicited code; the real connection does this when it registers.
    void installServerMessageHandlers();
    // The NPC rows, answered by the NPC pool (NetworkCoreDispatch.cpp).
    void installNpcPoolRows();
    // The rows that act on other players' characters and on the local player they fight (NetworkCoreRemoteRows.cpp).
    void installRemotePlayerRows();
    // The AI-enemy, NPC-animation and remaining room rows (NetworkCoreAiRows.cpp).
    void installAiMiscRows();
    // Stands in for the remote-player registry where set (tools and tests); unset, the rows use
    // getOrCreateRemotePlayer.
    static inline std::function<AttackComponent*(std::string_view name, bool create)> remotePlayerLookup;
    bool statPumpActive = false;
    // The heal effects whose one heal this client has taken already.
    std::vector<engine::Ref<engine::Component>> healsTaken;
    float lastRageParticleTime = 0;
    // The two-second throttle of the rage particle; stamps the time when it lets one through.
    bool canShowRageParticle();
    void showRageParticle(std::string_view playerName);
    void sendRageAcceptStatus(std::string_view attackerName, std::string_view targetName, bool accepted);
    // The player this client challenged to a cage fight; only that player's reply moves the player.
    std::optional<std::string> cageFightChallengeTo;

    // --- Fights between two players (NetworkCoreFights.cpp) ---------------------------------------------
    // One-way messages: none waits for an answer.
    void startStatPump(const std::string& initiator);
    void answerStatPumpInit(const std::string& otherPlayer, bool succeeded);
    // Opens the next swipe of a running stat pump (waiting while the previous panel is still open).
    void swipeMatch(const std::string& initiator, const std::string& target);
    // "speed" = the local fighter's strength x the signed swipe value.
    void swipeStatPump(const std::string& initiator, const std::string& target, float value);
    void startPrizeFightWith(const std::string& op);
    void replyCageFight(const std::string& challenger);
    static constexpr float SWIPE_RETRY_SECONDS = 0.1f;
    static constexpr float CAGE_PULL_SECONDS = 1.0f;
    // The whole factor of a failed opening swipe, from low (inclusive) to high (exclusive); unset, uniform.
    static inline std::function<int(int low, int high)> statPumpFactor;
    // The local player is in a server quest (one that is accepted, not only offered): no clan war, no trip home.
    static bool isQuestActive();
    // A yes/no question; unset, the utility service's confirmation box.
    static inline std::function<void(std::vector<std::string> texts, std::function<void()> onYes)> confirmationSink;

    // --- Private, administrator and public messages (NetworkCoreMessages.cpp) -----------------------------
    static constexpr std::string_view ADMIN_SENDER = "{Server.Admin}";
    static constexpr std::size_t MAX_PRIVATE_TEXT_UNITS = 650;
    static constexpr float SAY_RANGE = 15.0f;
    static constexpr float YELL_RANGE = 2000.0f;
    static constexpr double STATE_REPLY_THROTTLE_SECONDS = 3;
    // One line for the message log; unset, the live utility service's log shows it.
    struct LogLine {
        enum class Kind { Player, Speech, Server, Box } kind;
        std::string sender, text;
        std::optional<std::string> argument;
        bool isPublic = false;
    };
    static inline std::function<void(const LogLine&)> messageLogSink;
    // Fixed game time of the last answer to each state request; never answered counts as long ago, so the
    // first request of a run is answered even within its first seconds.
    double lastCharacterSettingsReply = -1e9;
    double lastEquipmentSettingsReply = -1e9;
    // The player this client challenged to a prize fight and who has not answered yet; a peer's
    // "/startPrizeFightMode" counts only from that player.
    std::optional<std::string> prizeFightChallengeTo;
    // The first `units` UTF-16 units of the text, never ending inside a surrogate pair.
    static std::string cutToUnits(std::string_view text, std::size_t units);
    void sendPrivateMessage(std::string_view recipientName, std::string_view text, std::optional<gs::Object> params);
    void sendChatToNearby(std::string_view text, bool say);
    void pingServer(std::string_view text);
    // Private messages of other users; the administrator's only through onAdminMessage.
    void onPrivateMessage(const gs::Event& event);
    void onAdminMessage(const gs::Event& event);
    void onPublicMessage(const gs::Event& event);

protected:
    std::optional<std::string> currentRelaySender;
    // NPC position and animation announcements, sent again and again: kept between sends.
    gs::Object npcAnnouncement;
    gs::Object npcAnimAnnouncement;
    // A line of the in-game message log (a localisation key).
    void showGameMessage(std::string_view key);
    void showGameMessage(std::string_view key, std::string_view argument);
    static bool isNetworkingOn();
    static std::string currentSceneName();
    PlayerAttackComponent* playerOrNull() const;
    void registerHandlers(gs::Client& c);
    void unregisterHandlers(gs::Client& c);

    // Clients dropped during their own event dispatch; freed at the next frame, outside it.
    std::vector<std::unique_ptr<gs::Client>> retiredClients;
    std::vector<std::pair<gs::EventKind, gs::ListenerId>> listenerIds;
    // Each connect arms one time-out; only the latest attempt's may start a retry.
    std::uint32_t connectAttempt = 0;

    std::unordered_map<std::int16_t, std::shared_ptr<PendingRequest>> pendingRequests;
    std::unordered_map<std::int16_t, MessageHandler> messageHandlers;

    struct SaveJob;
    engine::Routine saveState(std::shared_ptr<SaveJob> job, std::size_t n);
    engine::Routine loadState(std::string userId, std::string password, int n, ResponseCallback callback,
                              std::string dataSoFar);
    void sendLoadPiece(std::string userId, std::string password, int n, ResponseCallback callback,
                       std::string dataSoFar);
    void showQuitMessage(std::string_view key);
    void runAdminText(const std::string& text, const std::optional<gs::Object>& params);
    bool runCommand(const std::string& text, const std::string& sender, const std::optional<gs::Object>& params,
                    bool fromServer = false);
    void logLine(LogLine line);
    double fixedNow() const;
    AttackComponent* characterOf(const std::string& name, bool create = false);
    // Stat-pump steps of the dispatcher.
    void openStatPumpChallenge(AttackComponent& challenger, const std::string& challengerName);
    // The attacker hits the local player at attack level 5 with that strength, its weapon's damage and
    // maximum damage mapped by weaponValue; the attacker's values are restored afterwards.
    void takeStatPumpHit(AttackComponent& attacker, float strength, const std::function<float(float)>& weaponValue);
    void placeInCage(AttackComponent& opponent, const glm::vec3& point);
    void onClanWarRequest(const std::string& sender, const std::optional<gs::Object>& params);
    bool isBusyForClanWar() const;
    int chunkSize = 0;
};

} // namespace game

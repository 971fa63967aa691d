/*
 * Keeps the hub's link to the game server: chooses an address, opens a client, routes its events
 * to member handlers and starts again after a failure. Enabling the hub is what sets this going:
 * onEnable connects if an address is known and otherwise polls for one. A retry switches the hub
 * off and lets a delayed call switch it on, so it passes through onEnable again. A client that is
 * given up loses its listeners before it is closed, or its last events would start a second retry.
 * Delayed steps look the hub up when they fire and check whether they still apply.
 */
#include "net/NetworkCore.h"

#include "combat/NerdRageManager.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/web/WebServices.h"
#include "net/GameStart.h"
#include "net/ServerAddress.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "world/interaction/Interactor.h"

#include <exception>

namespace game {

namespace {

// Delayed steps run as delayed calls of the utility service, which outlives the hub's object; without it
// (no template) they run on the hub itself.
void later(NetworkCore& hub, std::function<void()> step, double delay) {
    if (ZELUtil* util = ZELUtil::getInstance()) {
        util->invokeLater(std::move(step), static_cast<float>(delay));
    } else {
        // Only one of the two branches moves from step, so neither can pass on an emptied
        // function.
        hub.startRoutine(ZELUtil::invokeLaterRoutine(std::move(step), static_cast<float>(delay)));
    }
}

// Accepts both letter cases and gives 0 to 15, so 'c' and 'C' both yield 12; a character outside
// the hex digits yields no value.
std::optional<std::uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

constexpr std::size_t CLIENT_TOKEN_BYTES = 13;

// Takes the whole text or nothing: 26 digits are required, and that even length is what keeps
// hex[i + 1] in range. The first digit of a pair is the high half, so "a3" becomes 10 << 4 | 3 =
// 163.
std::optional<gs::Bytes> parseToken(std::string_view hex) {
    if (hex.size() != CLIENT_TOKEN_BYTES * 2) return std::nullopt;
    gs::Bytes bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        auto hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (!hi || !lo) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*hi << 4 | *lo));
    }
    return bytes;
}

// Without a value the configuration has not been read yet; an empty map means it was read and gave
// no usable token, and is not read again.
std::optional<std::map<std::string, gs::Bytes>> tokens;

// A save piece awaiting its answer on a connection given up gets none (the server drops a session's pieces
// with it): the save ends as unanswered at once instead of by its time-out, which would hold up a trip and
// every save behind it; the save's own retry sends it again from the next room.
void endSaveOfDroppedConnection(std::unordered_map<std::int16_t, std::shared_ptr<PendingRequest>>& pendingRequests) {
    auto it = pendingRequests.find(ActionCodes::ACTION_SAVE_STATE);
    if (it == pendingRequests.end()) return;
    // This copy keeps the request alive after the erase below. The entry leaves the map before the
    // callback runs, so a callback that starts another save under the same code does not have its
    // new entry erased here.
    std::shared_ptr<PendingRequest> pending = it->second;
    pending->answered = true;
    pendingRequests.erase(it);
    if (pending->callback) pending->callback(true, nullptr);
}

} // namespace

// ---- class state

std::map<std::string, gs::Bytes>& NetworkCore::clientTokens() {
    // The map is created before the configuration is looked up, so the read is tried once per run
    // even when there is no configuration. The returned reference holds until resetRun empties the
    // optional.
    if (!tokens) {
        tokens.emplace();
        if (auto config = ZELUtil::getDevConfig()) {
            for (const auto& [name, hex] : config->clientTokens) {
                // One bad entry costs only itself; the remaining names are still loaded.
                if (auto bytes = parseToken(hex)) {
                    (*tokens)[name] = std::move(*bytes);
                } else {
                    engine::Log::warning("client token " + name + " is not 13 bytes of hex; left out");
                }
            }
        }
    }
    return *tokens;
}

// An empty token leaves the stored one in place. Going through clientTokens() loads the
// configuration first, so a later load cannot overwrite the token set here.
void NetworkCore::setSessionToken(gs::Bytes token) {
    if (token.empty()) return;
    clientTokens()["z"] = std::move(token);
}

// Clearing the address makes the next awake choose one afresh, and clearing the tokens makes the
// next clientTokens() read the configuration again, without the session token set meanwhile.
void NetworkCore::resetRun() {
    isLoggedIn = false;
    disableUDP = false;
    isConnecting = false;
    isNetworkMode = false;
    address.reset();
    connectionGeneration = 0;
    connectionTimeoutRetries = 0;
    keepAliveOn = false;
    tokens.reset();
    clearSignInPassword();
}

// A networkingEnabled function, when one is set, decides alone; the GameStart flag counts only
// without it.
bool NetworkCore::isNetworkingOn() {
    return networkingEnabled ? networkingEnabled() : GameStart::enableNetworking;
}

// Empty when there is no engine or no active scene, so it can be called during shutdown.
std::string NetworkCore::currentSceneName() {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene ? scene->name() : std::string();
}

// The player bound to this hub comes first, then the one ZELUtil knows. Both may be missing, so
// callers test the result.
PlayerAttackComponent* NetworkCore::playerOrNull() const {
    if (PlayerAttackComponent* p = player.get()) return p;
    return ZELUtil::getPlayer(true);
}

// ---- hooks

void NetworkCore::awake() {
    const auto config = ZELUtil::getDevConfig();
    const bool testServer = config && config->isTestServer;
    // An empty text means the source is not set and passes silently; only a text that is present
    // but unusable is worth a warning.
    auto take = [](std::string_view text, std::string_view what) -> std::optional<std::string> {
        auto parsed = parseServerAddress(text);
        if (!parsed && !text.empty()) engine::Log::warning("server address from " + std::string(what) + " is not a host; ignored");
        return parsed;
    };

    // Later sources outrank earlier ones: the build's host, then the remote configuration, then
    // the override. A source replaces the choice only if it parses, so a malformed remote value
    // leaves the build's host standing. A test server skips the remote value altogether.
    std::optional<std::string> chosen;
    if (config) chosen = take(testServer ? config->testServerHost : config->liveServerHost, "the build");
    if (!testServer) {
        if (auto url = RemoteContent::getConfigUrlValue()) {
            if (auto parsed = take(*url, "the remote configuration")) chosen = parsed;
        }
    }
    if (config && config->isOverrideServerIp) {
        if (auto parsed = take(config->overrideServerIp, "the override")) chosen = parsed;
    }
    // With no usable source the shared address keeps what it held, which may be one fetched
    // earlier.
    if (chosen) address = chosen;
}

// Runs for the first start and again after each reEnable, so whatever a reconnect needs has to be
// set up from here.
void NetworkCore::onEnable() {
    engine::Log::info("Start Network Core");
    if (address) {
        startNetworking();
    } else {
        waitForAddress();
    }
}

void NetworkCore::onDestroy() {
    // Delayed steps can still find the hub after this; reEnable, waitForAddress and the connection
    // time-out test the flag so that they do not bring the connection back.
    hubDestroyed = true;
    if (client) client->disconnect();
}

void NetworkCore::update() {
    // Clients parked earlier are freed here, outside their own event handling. A handler run by
    // processEvents may park the current client, whose object then has to survive until that call
    // has returned.
    retiredClients.clear();
    if (client) client->processEvents();
}

// ---- address

void NetworkCore::waitForAddress() {
    // A hub switched off meanwhile starts over from its next enable.
    if (hubDestroyed || !isActiveAndEnabled()) return;
    if (address) {
        startNetworking();
        return;
    }
    const auto config = ZELUtil::getDevConfig();
    if (!engine::WebServices::currentOrNull() || !config || config->serverAddressFileUrl.empty()) {
        // Nothing to ask: the address can only come from configuration, so waiting is pointless.
        engine::Log::warning("no server address and no address file to fetch it from");
        return;
    }
    // Each round starts a download and looks again after the pause, whether or not the download
    // has ended. Slow downloads can therefore overlap, and the first good answer is the one kept.
    startRoutine(fetchServerAddress());
    later(*this, [hub = engine::Ref<NetworkCore>(this)] {
        if (NetworkCore* h = hub.get()) h->waitForAddress();
    }, ADDRESS_RETRY_SECONDS);
}

// Only stores the address. The connection is started by the next waitForAddress round, which finds
// it set.
engine::Routine NetworkCore::fetchServerAddress() {
    engine::WebServices* web = engine::WebServices::currentOrNull();
    const auto config = ZELUtil::getDevConfig();
    if (!web || !config || config->serverAddressFileUrl.empty()) co_return;
    auto request = web->get(config->serverAddressFileUrl);
    co_await request;
    if (!request->succeeded()) {
        engine::Log::warning("server address download failed: " + request->error());
        co_return;
    }
    if (address) co_return;  // an earlier download got there first
    auto parsed = parseServerAddress(request->text());
    if (!parsed) {
        engine::Log::warning("the server address file holds no host name or address");
        co_return;
    }
    address = std::move(parsed);
}

// ---- connecting

void NetworkCore::startNetworking() {
    playerName = getUserName();
    // Has to be set before connect(), which returns at once outside network mode; retryConnection
    // and disconnect both clear it.
    isNetworkMode = true;
    isConnecting = true;
    bindPlayer();
    connect();
}

// The hub's own object may carry no player component; player is then null and playerOrNull falls
// back to ZELUtil.
void NetworkCore::bindPlayer() {
    player = getComponent<PlayerAttackComponent>();
    playerTransform = &transform();
    if (PlayerAttackComponent* p = player.get()) p->nickName = getUserName();
}

std::string NetworkCore::getUserName() const { return GameStart::loggedInUserName; }

void NetworkCore::connect() {
    if (!isNetworkMode || !isNetworkingOn()) return;
    if (client && client->isConnected()) {
        // The connection-lost event that follows starts the reconnect.
        client->disconnect();
        return;
    }
    if (!address) {
        engine::Log::warning("no server address to connect to");
        return;
    }
    isLoggedIn = false;
    isConnecting = true;
    engine::Log::info("Now connecting...");
    // Armed before the client exists, so an attempt that never reports an event still ends in a
    // retry. The generation passed along lets disconnect() cancel it.
    connectionTimeoutCounter(connectionGeneration);

    if (client) {
        // An attempt still under way is given up for the new one.
        unregisterHandlers(*client);
        client->killConnection();
        retiredClients.push_back(std::move(client));
        endSaveOfDroppedConnection(pendingRequests);
    }
    gs::Config config;
    config.host = *address;
    config.udpHost = *address;
    config.port = static_cast<std::uint16_t>(tcpPort);
    config.udpPort = static_cast<std::uint16_t>(tcpPort);
    config.httpsPort = static_cast<std::uint16_t>(httpsPort);
    config.httpPort = static_cast<std::uint16_t>(httpPort);
    config.useTunnelling = false;
    config.zone = std::string(ZONE);
    config.debug = false;
    client = std::make_unique<gs::Client>(config, [](gs::LogLevel level, std::string_view text) {
        if (level == gs::LogLevel::Warning) engine::Log::warning(text);
        else if (level == gs::LogLevel::Error) engine::Log::error(text);
    });
    // The handlers are in place before connect(), so no early event is missed.
    registerHandlers(*client);
    client->connect();
}

void NetworkCore::registerHandlers(gs::Client& c) {
    auto on = [&](gs::EventKind kind, void (NetworkCore::*handler)(const gs::Event&)) {
        // The kind is kept beside the id because removal needs both. The list describes one client
        // at a time, so the previous client must be unregistered before this one is registered.
        listenerIds.emplace_back(kind, c.addEventListener(kind, [this, handler](const gs::Event& e) { (this->*handler)(e); }));
    };
    listenerIds.clear();
    on(gs::EventKind::Connection, &NetworkCore::onConnection);
    on(gs::EventKind::ConnectionLost, &NetworkCore::onConnectionLost);
    on(gs::EventKind::Login, &NetworkCore::onLogin);
    on(gs::EventKind::LoginError, &NetworkCore::onLoginError);
    on(gs::EventKind::PingPong, &NetworkCore::onPingPong);
    on(gs::EventKind::ExtensionResponse, &NetworkCore::onExtensionResponse);
    on(gs::EventKind::RoomJoin, &NetworkCore::onRoomJoin);
    on(gs::EventKind::RoomJoinError, &NetworkCore::onRoomJoinError);
    on(gs::EventKind::UdpInit, &NetworkCore::onUdpInit);
    on(gs::EventKind::UserVariablesUpdate, &NetworkCore::onUserVariablesUpdate);
    on(gs::EventKind::ProximityListUpdate, &NetworkCore::onProximityListUpdate);
    on(gs::EventKind::MMOItemVariablesUpdate, &NetworkCore::onMMOItemVariablesUpdate);
    on(gs::EventKind::PrivateMessage, &NetworkCore::onPrivateMessage);
    on(gs::EventKind::AdminMessage, &NetworkCore::onAdminMessage);
    on(gs::EventKind::PublicMessage, &NetworkCore::onPublicMessage);
    installServerMessageHandlers();
}

void NetworkCore::unregisterHandlers(gs::Client& c) {
    for (const auto& [kind, id] : listenerIds) c.removeEventListener(kind, id);
    listenerIds.clear();
}

// Two counters decide whether a time-out still counts. The generation changes with a deliberate
// disconnect(), the attempt number with each connect(): if attempt 3 is replaced by attempt 4, the
// timer of 3 finds 3 != 4 and does nothing.
void NetworkCore::connectionTimeoutCounter(std::int32_t generation) {
    const std::uint32_t attempt = ++connectAttempt;
    later(*this, [hub = engine::Ref<NetworkCore>(this), generation, attempt] {
        if (generation != connectionGeneration) {
            engine::Log::info("connection timed out... ");
            engine::Log::infof("the connection timeout counter is stale, aborting the retry... num={} but latest num: {}",
                               generation, connectionGeneration);
            return;
        }
        NetworkCore* h = hub.get();
        // A later attempt armed its own time-out; retries must not pile up.
        if (!h || attempt != h->connectAttempt) return;
        engine::Log::info("connection timed out... ");
        // A connection whose login the zone answered has got through, in a room or on its way to one. The
        // hub's own client is asked: the shared logged-in flag is set only at the room join and may be another
        // hub's, so it would give up a live connection whose room join is slow, or keep a stalled attempt.
        const bool through = h->client && h->client->isConnected() && h->client->isLoggedIn();
        if (isNetworkingOn() && !h->hubDestroyed && !through) {
            ++connectionTimeoutRetries;
            h->retryConnection();
        }
    }, CONNECTION_TIMEOUT_SECONDS);
}

void NetworkCore::onConnection(const gs::Event& event) {
    if (event.success) {
        engine::Log::info("Connection established successfully");
        engine::Log::infof("client version {}, connection mode {}", gs::Client::version(), client->connectionMode());
        currentRoom = nullptr;
        login();
        return;
    }
    NerdRageManager::StopNerdRage();
    engine::Log::info("Connection failed; is the server running at all?");
    dropClient();
    retryConnection();
}

void NetworkCore::onConnectionLost(const gs::Event& event) {
    engine::Log::info("Connection was lost; reason is: " + event.reason);
    if (PlayerAttackComponent* p = playerOrNull()) {
        // Noted while the player's fight state can still be read, before the teardown below.
        if (p->hasNetworkEnemy()) droppedDuringFight = true;
        PlayerInteractor* interactor = p->interactor.get();
        // Every held action ends with the connection; a car seat is left quietly, as there is no one to tell.
        if (interactor && interactor->isInteracting()) {
            // Set before exitInteractionMode(), so the flag is already up while the exit runs.
            if (p->vehicleController || p->passengerVehicle) p->exitOnDisconnect = true;
            interactor->exitInteractionMode();
        }
    }
    isLoggedIn = false;
    if (isNetworkMode && isNetworkingOn()) {
        isConnecting = true;
        dropClient();
        retryConnection();
    }
}

void NetworkCore::onPingPong(const gs::Event& event) {
    engine::Log::infof("Measured lag is: {}ms", event.lagValue);
}

// ---- retry, drop, disconnect

void NetworkCore::retryConnection() {
    showGameMessage("retryConnection");
    engine::Log::info("retryConnection...");
    isConnecting = true;
    onConnectionRetry();
    isNetworkMode = false;
    setEnabled(false);
    later(*this, [hub = engine::Ref<NetworkCore>(this)] {
        if (NetworkCore* h = hub.get()) h->reEnable();
    }, RETRY_PAUSE_SECONDS);
    isLoggedIn = false;
}

void NetworkCore::reEnable() {
    if (!hubDestroyed) setEnabled(true);
}

void NetworkCore::onConnectionRetry() {
    later(*this, [hub = engine::Ref<NetworkCore>(this)] {
        if (NetworkCore* h = hub.get()) h->removeAllPlayers();
    }, 0);
}

void NetworkCore::dropClient() {
    if (!client) return;
    // Without this the disconnect below could call onConnectionLost, which would drop and retry a
    // second time.
    unregisterHandlers(*client);
    isLoggedIn = false;
    // A failing disconnect must not stop the teardown: the client still has to be killed and
    // parked.
    try {
        client->disconnect();
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("disconnect failed: ") + e.what());
    }
    client->killConnection();
    currentRoom = nullptr;
    // This may run inside the client's own event dispatch: it is freed next frame.
    retiredClients.push_back(std::move(client));
    // Comes last, when client is already null, so the save's callback cannot send on the
    // connection just given up.
    endSaveOfDroppedConnection(pendingRequests);
}

// The deliberate way out, in contrast to retryConnection: the new generation makes pending
// time-outs stale, no reEnable is scheduled, and isConnecting ends false.
void NetworkCore::disconnect() {
    PlatformServices::logEvent("exitRm_" + currentSceneName());
    ++connectionGeneration;
    engine::Log::info("Disconnecting...");
    removeAllPlayers();
    dropClient();
    isLoggedIn = false;
    isNetworkMode = false;
    onDisconnected();
    setEnabled(false);
    isConnecting = false;
    showGameMessage("disconnecting");
}

// ---- keep-alive

void NetworkCore::keepAlive() {
    if (!keepAliveOn) return;
    if (client) {
        try {
            client->sendExtensionRequest("test", gs::Object{}, nullptr, false);
        } catch (const std::exception& e) {
            engine::Log::error(std::string("keep-alive failed: ") + e.what());
        }
    }
    scheduleKeepAlive();
}

void NetworkCore::scheduleKeepAlive() {
    later(*this, [hub = engine::Ref<NetworkCore>(this)] {
        if (NetworkCore* h = hub.get()) h->keepAlive();
    }, KEEP_ALIVE_SECONDS);
}

} // namespace game

// Private, administrator and public messages: chat lines, commands between clients and the server
// administrator's commands. The sender is always the user the game-server client names, never a text
// inside the message.

#include "net/NetworkCore.h"

#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "social/MessageLogUI.h"
#include "ui/MessageUI.h"
#include "ui/PopupHandle.h"
#include "world/interaction/Interactor.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

#include <sstream>

namespace game {

namespace {

// substr() shortens the count to the text's length, so a text shorter than the prefix simply
// compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

// Without a player there is no ignore list, and nobody is ignored.
bool NetworkCore::ignores(std::string_view name) const {
    const PlayerAttackComponent* p = playerOrNull();
    return p && p->isIgnored(name);
}

// Cuts UTF-8 text to a limit counted in UTF-16 units, without splitting a character. An "a"
// followed by an emoji costs 1 + 2 units: with a limit of 2 only "a" is kept, with 3 both are.
std::string NetworkCore::cutToUnits(std::string_view text, std::size_t units) {
    std::size_t used = 0, i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The length is read from the lead byte. A byte that cannot begin a character counts as
        // one, so the loop moves on even in malformed text.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        const std::size_t cost = len == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
        if (used + cost > units) break;
        used += cost;
        i += len;
    }
    // A sequence broken off at the end of the text can carry i past its size, hence the bound.
    return std::string(text.substr(0, i < text.size() ? i : text.size()));
}

AttackComponent* NetworkCore::characterOf(const std::string& name, bool create) {
    if (remotePlayerLookup) return remotePlayerLookup(name, create);
    return getOrCreateRemotePlayer(name, create);
}

double NetworkCore::fixedNow() const { return engine::Engine::current().fixedTime(); }

// Every chat or server line passes through here. A sink that is set takes the line whole and the
// utility service is not used; with neither, the line is lost.
void NetworkCore::logLine(LogLine line) {
    if (messageLogSink) {
        messageLogSink(line);
        return;
    }
    ZELUtil* util = ZELUtil::instance.get();
    if (!util) return;
    // A view into the line's own argument, valid only during this call. The delayed box below
    // therefore captures the line itself.
    const auto arg = line.argument ? std::optional<std::string_view>(*line.argument) : std::nullopt;
    switch (line.kind) {
    case LogLine::Kind::Player: util->logPlayerMessage(line.sender, line.text, arg, line.isPublic); break;
    case LogLine::Kind::Speech: util->logSpeech(line.sender, line.text); break;
    case LogLine::Kind::Server: util->logServerMessage(line.text, arg); break;
    case LogLine::Kind::Box: {
        const std::string title = line.sender;
        engine::Ref<ZELUtil> u(util);
        util->invokeLater([u, line, title] {
            if (!u) return;
            PopupRef popup = u->showMessage({line.text}, nullptr, true, false, line.argument);
            popup.setTitle(title);
        });
        break;
    }
    }
}

// Drops the message silently when outside a room or when no user of that name is known. The text
// is cut before sending; params are passed on uncut.
void NetworkCore::sendPrivateMessage(std::string_view recipientName, std::string_view text, std::optional<gs::Object> params) {
    if (!isLoggedIn || !client) return;
    const gs::UserPtr user = client->userManager().userByName(recipientName);
    if (!user) return;
    client->sendPrivateMessage(cutToUnits(text, MAX_PRIVATE_TEXT_UNITS), user->id(), std::move(params));
}

// Sends one private message to each player in range. Saying uses SAY_RANGE and yelling YELL_RANGE,
// and yelling also sets "notPriv", which the receiver reads in onPrivateMessage() to mark the line
// as public.
void NetworkCore::sendChatToNearby(std::string_view text, bool say) {
    if (!isLoggedIn) return;
    PlayerAttackComponent* p = playerOrNull();
    const std::vector<std::string> names =
        p ? p->getNearbyPlayerNames(say ? SAY_RANGE : YELL_RANGE) : std::vector<std::string>{};
    if (names.empty()) {
        showGameMessage("noNearbyPeople");
        return;
    }
    gs::Object params;
    params.putBool("notPriv", !say);
    for (const std::string& name : names) sendPrivateMessage(name, text, params);
}

void NetworkCore::pingServer(std::string_view text) {
    gs::Object m;
    m.putShort("a", ACTION_PING_SERVER).putText("spng", std::string(text));
    send(m);
}

void NetworkCore::onAdminMessage(const gs::Event& event) {
    // The client raises this event only for the server's own messages: the one place the table runs.
    runAdminText(event.message, event.params);
}

void NetworkCore::onPrivateMessage(const gs::Event& event) {
    if (!event.sender) return;
    std::string sender = event.sender->name();
    if (sender == playerName) return;  // the echo of an own message
    // The server's own word: it sends as no user (the administrator's id), naming a player under "from".
    const bool fromServer = event.sender->id() < 0 && sender == ADMIN_SENDER;
    const std::optional<gs::Object>& params = event.params;
    if (params) {
        if (const std::string* from = params->getText("from"); from && *from != ADMIN_SENDER) sender = *from;
    }
    // A user named like the administrator is still a user: the administrator's commands come only
    // through the administrator event.
    if (runCommand(event.message, sender, params, fromServer)) return;
    // An unknown command is swallowed here instead of appearing as chat.
    if (startsWith(event.message, "/")) return;

    const bool notPriv = params && params->getBool("notPriv").value_or(false);
    // A box blocks the player's input: a peer may not freeze the player, only the server may ask for one.
    const bool box = fromServer && params && params->getBool("box").value_or(false);
    std::optional<std::string> argument;
    if (params) {
        if (const std::string* s = params->getText("str")) argument = *s;
    }
    if (!notPriv && ignores(sender)) return;
    logLine({box ? LogLine::Kind::Box : LogLine::Kind::Player, sender, event.message, argument, notPriv});
}

void NetworkCore::onPublicMessage(const gs::Event& event) {
    if (!event.sender) return;
    const std::string& sender = event.sender->name();
    if (sender == playerName || (ignores(sender))) return;
    logLine({LogLine::Kind::Speech, sender, event.message, std::nullopt, false});
}

// Texts with a backslash are commands, and all others become server lines in the log. A backslash
// text that matches no branch is dropped without a trace, since the last branch excludes it.
void NetworkCore::runAdminText(const std::string& text, const std::optional<gs::Object>& params) {
    PlayerAttackComponent* p = playerOrNull();
    // Takes 7.5 percent of the maximum life, not of what is left. With a maximum of 200 a hit
    // costs 15, so a player at 10 ends at zero or below and is killed.
    auto hurt = [p] {
        if (!p) return;
        p->updateLife(p->getLife() + p->getMaxLife() * -0.075f);
        if (p->getLife() <= 0) p->kill();
    };
    if (text == "\\shutItDownMan!") {
        showQuitMessage("serverMaintenance");
    } else if (startsWith(text, "\\reloadBundle!")) {
        std::istringstream words(text);
        std::string first, bundle;
        // The first word is the command itself and the second the bundle; further words are
        // ignored. Without a blank after the command the whole text lands in the first word, and
        // nothing is reloaded.
        words >> first >> bundle;
        if (bundle.empty()) return;  // names no bundle
        // Only a bundle of the content's own table; a name from outside is never a path.
        if (!RemoteContent::hasBundle(bundle)) {
            engine::Log::warning("reload of an unknown bundle ignored: " + bundle);
            return;
        }
        RemoteContent::reloadBundle(bundle);
    } else if (text == "\\reloadSettings!") {
        getSettings(nullptr);
    } else if (text == "\\noAd!") {
        engine::Engine::current().prefs().setString("nn", "24");  // the ad-free mark the state load also writes
    } else if (text == "\\die!") {
        if (isLoggedIn && p && !p->isInPeaceArea) p->kill();
    } else if (startsWith(text, "\\spng")) {
        pingServer(text);
    } else if (startsWith(text, "\\hurt!")) {
        hurt();
    } else if (startsWith(text, "\\hll!")) {
        if (p) {
            p->updateLife(p->getMaxLife());
            p->updateEnergy(p->getMaxEnergy());
        }
    } else if (startsWith(text, "\\bomb!")) {
        // Does the same damage as the hurt command, but only in a room and outside a peace area.
        if (isLoggedIn && p && !p->isInPeaceArea) hurt();
    } else if (!startsWith(text, "\\")) {
        std::optional<std::string> argument;
        if (params) {
            if (const std::string* s = params->getText("str")) argument = *s;
        }
        logLine({LogLine::Kind::Server, std::string(ADMIN_SENDER), text, argument, false});
    }
}

// Returns true for every command it knows, even if it was throttled or refused, so that the caller
// does not go on to treat it as chat. False means only that the text is no known command.
bool NetworkCore::runCommand(const std::string& text, const std::string& sender, const std::optional<gs::Object>& params,
                             bool fromServer) {
    const double now = fixedNow();
    if (text == "/requestCharacterSettings") {
        // The time is shared by all askers: many players asking at once cause one publication.
        // With a throttle of 5 seconds, a reply at 100 holds back others until after 105.
        // Equipment has a time of its own, so the two do not block each other.
        if (lastCharacterSettingsReply < now - STATE_REPLY_THROTTLE_SECONDS) {
            lastCharacterSettingsReply = now;
            publishPlayerState();
        }
    } else if (text == "/requestEquipmentSettings") {
        if (lastEquipmentSettingsReply < now - STATE_REPLY_THROTTLE_SECONDS) {
            lastEquipmentSettingsReply = now;
            if (PlayerAttackComponent* p = playerOrNull()) p->publishEquipment();
        }
    } else if (text == "/startPrizeFightMode") {
        // Starts a fight on the server's word, or as the answer of the challenge this client sent to that
        // very player; never on a peer's say-so alone.
        const bool answersChallenge = prizeFightChallengeTo && *prizeFightChallengeTo == sender;
        if (!fromServer && !answersChallenge) return true;
        // A challenge is used up by its first answer; a repeated one from the same player then
        // starts nothing.
        prizeFightChallengeTo.reset();
        PlayerAttackComponent* p = playerOrNull();
        AttackComponent* c = characterOf(sender);
        if (p && c) p->startPrizeFight(*c);
    } else if (text == "/zelPing") {
        sendCommand(sender, "/zelPingRe");
    } else if (text == "/zelPingRe") {
        // The round trip in seconds of fixed time: started at 12.0 and answered at 12.25 gives
        // 0.25. The cast also passes over a missing character.
        if (auto* c = dynamic_cast<NetworkAttackComponent*>(characterOf(sender)))
            c->ping = static_cast<float>(now) - c->startPingTime;
    } else if (text == "/frndPing") {
        // A friendship only the sender still keeps is removed; a clan war makes nobody a friend. Without a
        // known friends list nobody can be told apart, so nobody is removed.
        PlayerAttackComponent* p = playerOrNull();
        const bool inWar = p && p->isInClanWar;
        if (!inWar && isFriendPlayer && !isFriendPlayer(sender)) unFriend(sender, nullptr);
    } else if (text == "/warReq") {
        onClanWarRequest(sender, params);
    } else {
        return false;
    }
    return true;
}

bool NetworkCore::isQuestActive() {
    const PlayerAttackComponent* p = ZELUtil::getPlayer();
    return p && p->getActiveQuest();
}

// Having no player counts as busy. A quest, a prize fight or a network enemy each decides the
// matter before any screen is looked at.
bool NetworkCore::isBusyForClanWar() const {
    PlayerAttackComponent* p = playerOrNull();
    if (!p) return true;
    if (p->getActiveQuest() || p->isInPrizeFightMode || p->hasNetworkEnemy()) return true;
    if (!ZELUtil::instance) return false;  // no screens without the utility service
    const bool interacting = p->interactor && p->interactor->isInteracting();
    return !ZELUtil::isScreenOpen<MessageLogUI>() && !ZELUtil::isNoScreenOpen() && !interacting;
}

// Handles a challenge from another clan. Players who lead no clan stay silent, while a leader who
// cannot accept sends a refusal. Otherwise a confirmation is shown, and only a yes asks the server
// to invite the participants; its answer either leads into the war room or is reported to both
// sides.
void NetworkCore::onClanWarRequest(const std::string& sender, const std::optional<gs::Object>& params) {
    PlayerAttackComponent* p = playerOrNull();
    if (!p || !(p->isClanLeader || p->isCoLeader)) return;
    // A clan name made up only of blanks counts as no clan.
    const std::size_t first = p->clan.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    // Tested before the general busy check, so the challenger hears the more exact reason.
    if (p->isInClanWar) {
        sendCommand(sender, "Sorry.  I have already accepted a war.");
        return;
    }
    if (isBusyForClanWar()) {
        sendCommand(sender, "Sorry.  I am busy.");
        return;
    }
    const std::string* clanText = params ? params->getText("clan") : nullptr;
    const std::string* mapText = params ? params->getText("map") : nullptr;
    const std::string challengerClan = clanText ? *clanText : std::string();
    // A missing map stays distinct from an empty one for the invitation; only the text shown falls
    // back to an empty name.
    const std::optional<std::string> map = mapText ? std::optional<std::string>(*mapText) : std::nullopt;
    std::vector<std::string> texts = {
        MessageUI::translateWithArg("warRequest1", challengerClan) + "\n[F5B800]At: " + MessageUI::translate(map.value_or("")) + "[-]",
        MessageUI::translate("clanRules1"), MessageUI::translate("clanRules2")};

    engine::Ref<NetworkCore> self(this);
    auto onYes = [self, sender, challengerClan, map] {
        // The player is looked up again when the answer is given, since the dialog may stay open
        // long enough for the earlier pointer to become invalid.
        PlayerAttackComponent* me = self ? self->playerOrNull() : nullptr;
        if (!me) return;
        self->inviteClanWarParticipants(sender, challengerClan, me->clan, map, [self, sender](bool timedOut, const gs::Object* answer) {
            if (timedOut || !answer || !self) return;
            std::optional<std::int32_t> err = answer->getInt("err");
            // The error may come as an int or as a short; the short is read only if there is no
            // int.
            if (!err && answer->getShort("err")) err = *answer->getShort("err");
            if (!err) {
                const std::string* loc = answer->getText("loc");
                const auto where = loc ? readWarLocation(*loc) : std::nullopt;
                PlayerAttackComponent* me = self->playerOrNull();
                // A location that is missing or cannot be read leads to no join.
                if (where && me) me->joinWarRoom(where->first, where->second);
                return;
            }
            // Row err - 1 holds the local text and the one for the challenger. The clan-specific
            // pairs are mirrored because "your" and "enemy" change sides: error 2 shows
            // "enemyClanIsInAWar" here and sends "yourClanIsInAWar" to the other leader.
            static constexpr std::pair<std::string_view, std::string_view> KEYS[] = {
                {"alreadyInAWar", "alreadyInAWar"},
                {"enemyClanIsInAWar", "yourClanIsInAWar"},
                {"yourClanIsInAWar", "enemyClanIsInAWar"},
                {"enNotEnoughClanMembers", "notEnoughClanMembersOn"},
                {"notEnoughClanMembersOn", "enNotEnoughClanMembers"},
                {"somethingWentWrong", "somethingWentWrong"}};
            // Keeps the index inside the six rows: 0 or 7 is ignored without a message. A new row
            // needs this bound raised with it.
            if (*err < 1 || *err > 6) return;
            const auto& [local, toChallenger] = KEYS[*err - 1];
            self->showGameMessage(local);
            self->sendCommand(sender, MessageUI::translate(toChallenger));
        });
    };
    // The texts and the handler are moved into whichever receiver exists. With neither a sink nor
    // the utility service, the request ends without an answer to the challenger.
    if (confirmationSink) {
        confirmationSink(std::move(texts), std::move(onYes));
    } else if (ZELUtil* util = ZELUtil::instance.get()) {
        util->showConfirmation(texts, std::move(onYes), nullptr);
    }
}

} // namespace game

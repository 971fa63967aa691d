// The profile screen: what the server says of one player, the look of that player's character, and the
// actions on that player (statistics, clan, mute, report) or on the own about text.

#include "social/PlayerInfoUI.h"

#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "net/NetworkCore.h"
#include "player/CharacterSettingsModel.h"
#include "player/PlayerAttackComponent.h"
#include "social/ClanBadgeUI.h"
#include "social/PlayerStatsUI.h"
#include "ui/MessageUI.h"
#include "ui/RichTextTools.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>

namespace game {

namespace {

// Does nothing for an empty reference, so callers need not check whether a widget was found.
void show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* o = object.get()) o->setActive(on);
}
void show(ZELText* label, bool on) {
    if (label) label->gameObject().setActive(on);
}
void setText(const engine::Ref<ZELText>& label, const std::string& text) {
    if (ZELText* t = label.get()) t->setText(text);
}
// What a player wrote, shown as written.
void setPlayerText(const engine::Ref<ZELText>& label, const std::string& text) {
    if (ZELText* t = label.get()) t->setLiteralText(ZELUtil::neutralizeMarkup(text, true));
}
// An empty string counts as blank too: find_first_not_of finds no character in it and returns
// npos.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

// Null when there is no local player. It is looked up afresh for each use, so a late callback does
// not hold on to an old pointer.
NetworkCore* playerHub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    return p ? p->getNetworkCore() : nullptr;
}

// Asks with a single text and no action for a refusal. Without a ZELUtil instance nothing is asked
// and yes does not run.
void confirm(const std::string& text, ZELUtil::Callback yes) {
    if (ZELUtil* util = ZELUtil::getInstance())
        util->showConfirmation(std::vector<std::string>{text}, std::move(yes), nullptr).setBlocking(true);
}

} // namespace

void PlayerInfoUI::bindWidgets() {
    engine::GameObject& root = gameObject();
    nameLabel = findNamedUnder<ZELText>(root, "InfoPlayerNameLabel");
    aboutText = findNamedUnder<ZELText>(root, "AboutValue");
    clanText = findNamedUnder<ZELText>(root, "ClanValue");
    beatdownsText = findNamedUnder<ZELText>(root, "BeatdownsValue");
    levelText = findNamedUnder<ZELText>(root, "LevelValue");
    strengthText = findNamedUnder<ZELText>(root, "StrengthValue");
    energyText = findNamedUnder<ZELText>(root, "EnergyValue");
    lifeText = findNamedUnder<ZELText>(root, "LifeValue");
    pingCaption = findNamedUnder<ZELText>(root, "PingLabel");
    pingValue = findNamedUnder<ZELText>(root, "PingValue");
    // Looks the button up by its component but keeps its game object, because this screen only
    // shows or hides it; a name without a button gives an empty reference.
    auto button = [&](std::string_view name) {
        ui::Button* b = findNamedUnder<ui::Button>(root, name);
        return engine::Ref<engine::GameObject>(b ? &b->gameObject() : nullptr);
    };
    editButton = button("EditMyDetailButton");
    clanButton = button("ClanDetailButton");
    reportButton = button("BanButton");
    muteButton = button("MuteButton");
    characterPreview = findNamedUnder<CharacterSettingsModel>(root, "PlayerProfileImage");
}

void PlayerInfoUI::start() {
    // Has to come first: the steps below that fill or hide widgets go through these references and
    // silently skip an unbound one.
    bindWidgets();
    // The preview and the clan button stay hidden until onPlayerInfo has something to put in them,
    // which does not happen for a deleted player.
    if (CharacterSettingsModel* preview = characterPreview.get()) preview->gameObject().setActive(false);
    show(clanButton, false);
    setPlayerText(nameLabel, playerName);
    if (ping != 0) {
        // Seconds become whole milliseconds, cut off and not rounded: 0.25 is shown as 250.
        setText(pingValue, std::to_string(static_cast<int>(ping * 1000)));
    } else {
        show(pingValue.get(), false);
        show(pingCaption.get(), false);
    }
    // Holds the actions back until the answer callback below opens them again, with or without an
    // answer object.
    setInputable(false);
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    // On the own profile report and mute go and edit stays; for another player, or when no local
    // player is found, only edit goes.
    if (me && playerName == me->nickName) {
        show(reportButton, false);
        show(muteButton, false);
    } else {
        show(editButton, false);
    }
    NetworkCore* hub = playerHub();
    if (!hub) return;
    // The answer can come after the screen has gone, so the callback holds a reference it can
    // check instead of a bare this.
    hub->getPlayerInfo(playerName, [self = engine::Ref<PlayerInfoUI>(this)](bool, const gs::Object* answer) {
        PlayerInfoUI* screen = self.get();
        if (!screen || screen->destroyed) return;
        screen->setInputable(true);
        if (answer) screen->onPlayerInfo(*answer);
    });
}

void PlayerInfoUI::onPlayerInfo(const gs::Object& answer) {
    const std::string* bio = answer.getText("bio");
    // An answer without a bio is taken as a deleted player: the name gets the suffix and nothing
    // else is filled in. An empty bio is still a normal profile.
    if (!bio) {
        if (ZELText* label = nameLabel.get()) label->setLiteralText(label->text() + " (Deleted)");
        return;
    }
    setPlayerText(aboutText, *bio);
    const std::string* clanName = answer.getText("clan");
    // Kept for onClanClicked; a missing clan becomes an empty string, which isBlank below treats
    // as no clan.
    clan = clanName ? *clanName : std::string();
    setText(beatdownsText, std::to_string(answer.getInt("beatdowns").value_or(0)));

    std::string level = std::to_string(answer.getInt("level").value_or(0));
    // The tier is added only from 1 up: level 40 with tier 2 reads "40 (", the translated word and
    // "2)", while tier 0 or a missing one leaves "40".
    if (const std::int32_t tier = answer.getInt("tier").value_or(0); tier >= 1)
        level += " (" + MessageUI::translate("eliteTier") + " " + std::to_string(tier) + ")";
    setText(levelText, level);
    setText(strengthText, std::to_string(answer.getInt("strength").value_or(0)));
    setText(energyText, std::to_string(answer.getInt("energy").value_or(0)));
    setText(lifeText, std::to_string(answer.getInt("life").value_or(0)));

    if (isBlank(clan)) {
        setText(clanText, "n/a");
    } else {
        std::string marks;
        if (answer.getBool("isClanLeader").value_or(false)) marks += " [0070E0]Lead[-]";
        if (answer.getBool("isCoLeader").value_or(false)) marks += " [5CADFF]Co-Lead[-]";
        if (answer.getBool("isClanAdmin").value_or(false)) marks += " [99CCFF]Admin[-]";
        // Only the clan name is neutralized; the marks are joined on afterwards so that their own
        // markup is kept.
        if (ZELText* t = clanText.get()) t->setLiteralText(ZELUtil::neutralizeMarkup(clan) + marks);
        show(clanButton, true);
    }

    if (CharacterSettingsModel* preview = characterPreview.get()) {
        preview->gameObject().setActive(true);
        const std::string* look = answer.getText("characterSettings");
        preview->setCharacterSettings(look ? *look : std::string());
        preview->loadCharacterSettings();
        if (const std::string* worn = answer.getText("equippedList")) preview->loadEquipedItemsFromString(*worn);
        // Comes last, so that the recursion also reaches the objects that loading the look and the
        // items has added by then.
        RichTextTools::setLayerRecursively(preview->transform(), PREVIEW_LAYER);
    }
    ui::Canvas::forceUpdateCanvases(engine());
    // Runs the enable step again, so the screen takes its place and translation with the new contents.
    gameObject().setActive(false);
    gameObject().setActive(true);
}

// ---- buttons

void PlayerInfoUI::onMoreClicked() {
    if (!isInputable()) return;
    // PlayerStatsUI asks the server for this name in its own start(), so the name has to be set
    // right after the screen is created.
    if (PlayerStatsUI* stats = ZELUtil::findOrCreate<PlayerStatsUI>()) stats->setPlayerName(playerName);
}

void PlayerInfoUI::onClanClicked() {
    if (!isInputable()) return;
    if (ClanBadgeUI* view = ZELUtil::findOrCreate<ClanBadgeUI>()) view->setClan(clan);
}

void PlayerInfoUI::onEditClicked() {
    if (!isInputable()) return;
    ZELUtil::findOrCreateObject("InfoInputBox");
}

void PlayerInfoUI::onMuteClicked() {
    if (!isInputable()) return;
    // The name is copied into the callback because the screen may be gone when the player agrees;
    // the hub is likewise fetched only then.
    confirm(MessageUI::translateWithArg("sureToIgnorePlayer", playerName), [name = playerName] {
        if (NetworkCore* hub = playerHub()) hub->mutePlayer(name);
        if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("playerIgnored", name);
    });
}

void PlayerInfoUI::onBanClicked() {
    if (!isInputable()) return;
    const std::string name = playerName;
    // Three questions in a row, each asked from the yes of the one before. Only the third yes
    // sends the report, and a refusal at any step ends the chain.
    confirm("banGuyPmt1", [name] {
        confirm("banGuyPmt2", [name] {
            confirm("banGuyPmt3", [name] {
                if (NetworkCore* hub = playerHub()) hub->reportToxic(name);
            });
        });
    });
}

bool PlayerInfoUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    // Messages are matched by their whole name. The close branch has no isInputable() test in
    // front of it, unlike the five actions, and an unknown message goes on to the base class.
    if (message == "onMoreClicked") onMoreClicked();
    else if (message == "onClanClicked") onClanClicked();
    else if (message == "onEditClicked") onEditClicked();
    else if (message == "onMuteClicked") onMuteClicked();
    else if (message == "onBanClicked") onBanClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game

/*
 * Keeps a name tag turned to the camera, builds its marked-up text from the character it belongs
 * to, and handles taps on it. start finds the widgets once; refreshLabel and setHighlighted then
 * work through those references and skip parts the template lacks. Brightness runs on a timer: a
 * highlight schedules the return to faint, and the highlighted flag decides what the next tap
 * does.
 */
#include "ui/PlayerNameLabel.h"

#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "social/PlayerInfoUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "ui/Toolkit.h"

#include <charconv>


namespace game {

namespace {

template <class T>
engine::Ref<T> childPart(engine::Transform& root, std::string_view path) {
    engine::Transform* t = root.find(path);
    return engine::Ref<T>(t ? t->gameObject().getComponent<T>() : nullptr);
}

template <class W>
void setAlpha(const engine::Ref<W>& widget, float alpha) {
    if (W* w = widget.get()) w->setAlpha(alpha);
}

template <class W>
void setOn(const engine::Ref<W>& widget, bool on) {
    if (W* w = widget.get()) w->gameObject().setActive(on);
}

} // namespace

void PlayerNameLabel::describe(engine::Schema<PlayerNameLabel>& s) { s.field("thePlayer", &PlayerNameLabel::thePlayer); }

// The character found is kept in thePlayer, so the root is searched again only while that
// reference is empty.
EnemyAttackComponent* PlayerNameLabel::character() {
    if (EnemyAttackComponent* c = thePlayer.get()) return c;
    // Without a template link, the character at the root of the tag.
    thePlayer = engine::Ref<EnemyAttackComponent>(transform().root().gameObject().getComponent<EnemyAttackComponent>());
    return thePlayer.get();
}

bool PlayerNameLabel::bothInPrizeFight() {
    const EnemyAttackComponent* c = character();
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    return c && me && c->isInPrizeFightMode && me->isInPrizeFightMode;
}

void PlayerNameLabel::start() {
    if (engine::GameObject* cam = engine().find("PlayerCamera")) cameraObject = engine::Ref<engine::GameObject>(cam);
    nameLabel = childPart<ui::UILabel>(transform(), "PlayerNameLabel");
    if (engine::Transform* button = transform().find("InfoButton")) {
        infoButton = engine::Ref<engine::GameObject>(&button->gameObject());
        icon = childPart<ui::UISprite>(*button, "Icon");
        buttonLabel = childPart<ui::UILabel>(*button, "Label");
        background = childPart<ui::UISprite>(*button, "Background");
        background2 = childPart<ui::UISprite>(*button, "Background2");
    }
    refreshLabel();
    setHighlighted(true);
}

void PlayerNameLabel::onEnable() {
    // Before start has found the label there is nothing to light up; start does the first
    // highlight itself.
    if (nameLabel) setHighlighted(true);
}

void PlayerNameLabel::update() {
    if (engine::GameObject* cam = cameraObject.get()) transform().lookAt(cam->transform());
}

void PlayerNameLabel::refreshLabel() {
    EnemyAttackComponent* c = character();
    if (!c) return;
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    const std::string& name = c->gameObject().name();
    // The name and clan are the other player's own texts: shown as written, never as our colour codes. Made
    // in a kept buffer: the slow tick asks again and again for a label that rarely changes.
    thread_local std::string made;
    made.clear();
    if (bothInPrizeFight()) {
        // In a shared prize fight the call to attack replaces level, name and clan.
        made += "[[FF6633]ATTACK!!![-]]\n";
    } else {
        char level[16];
        // to_chars writes no terminator, so end bounds the digits. A hostile "Kit" of level 12
        // with a non-zero tier and clan "Red", both texts passing unchanged, gives
        // "[08A0FF][12+][-][FF0000]Kit[-] [[FF3366]Red[-]]".
        const auto end = std::to_chars(level, level + sizeof level, c->getLevel()).ptr;
        made.append("[08A0FF][").append(level, end).append(c->getTier() != 0 ? "+" : "").append("][-]");
        if (me && me->isPrizeFighter && c->isPrizeFighter) made += "[[FF6633]Prize: 10 Name Tags[-]]\n";
        // Friendship is tested first, so a friend who is also hostile still gets the friend
        // colour.
        made += me && me->isFriend(name) ? FRIEND_COLOUR : c->isEnemyWithPlayer ? HOSTILE_COLOUR : PEACEFUL_COLOUR;
        made += ZELUtil::neutralizeMarkup(name);
        made += "[-]";
        if (!c->clan.empty()) {
            made += " [[FF3366]";
            made += ZELUtil::neutralizeMarkup(c->clan);
            made += "[-]]";
        }
    }
    if (made != text) text = made;
    // Compared with the label's own text, not just the last one built, so a text changed elsewhere
    // is replaced and an equal one costs no setText.
    if (ui::UILabel* label = nameLabel.get(); label && label->text() != text) label->setText(text);
    const bool staff = c->adminLevel == -5;
    if (staff) {
        setOn(background, false);
        setOn(background2, true);
        setOn(buttonLabel, false);
        setOn(icon, true);
    } else {
        setOn(icon, false);
        setOn(background, true);
        setOn(background2, false);
    }
}

void PlayerNameLabel::setHighlighted(bool on) {
    if (!nameLabel) return;
    // A shared prize fight turns even a timed fade into a new highlight, which schedules the next,
    // so the tag stays bright until a return falls due after the fight.
    if (bothInPrizeFight()) on = true;
    if (on) {
        setAlpha(nameLabel, 0.85f);
        setAlpha(icon, 0.75f);
        setAlpha(buttonLabel, 0.75f);
        setAlpha(background, 0.75f);
        setAlpha(background2, 0.75f);
        // Each highlight schedules its own return; an earlier one is not cancelled.
        if (ZELUtil* util = ZELUtil::getInstance())
            util->invokeLater([self = engine::Ref<PlayerNameLabel>(this)] {
                // The tag may be destroyed before the delay ends; the handle then reads null.
                if (PlayerNameLabel* l = self.get()) l->setHighlighted(false);
            }, highlightSeconds);
    } else {
        setAlpha(nameLabel, 0.11f);
        setAlpha(icon, 0.11f);
        setAlpha(buttonLabel, 0.41f);
        setAlpha(background, 0.11f);
        setAlpha(background2, 0.11f);
    }
    highlighted = on;
}

void PlayerNameLabel::onInfoClicked() {
    // A faint tag uses up the tap to light itself, so opening the information takes a second tap
    // while it is bright.
    if (!highlighted) return setHighlighted(true);
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    if (!me || me->updateAggressive()) return;
    auto* remote = dynamic_cast<NetworkAttackComponent*>(character());
    if (!remote) return;  // only other players have information to show
    if (NetworkCore* hub = me->getNetworkCore()) hub->pingPlayer(*remote);
    // remote->ping is read right after the request, so the panel gets whatever value the field
    // holds at that moment.
    if (PlayerInfoUI* info = ZELUtil::findOrCreate<PlayerInfoUI>())
        info->setPlayerNameAndPing(remote->gameObject().name(), remote->ping);
}

} // namespace game

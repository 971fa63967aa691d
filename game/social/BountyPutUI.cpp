// Placing a bounty and going after one.

#include "social/BountyPutUI.h"

#include "core/ZELUtil.h"
#include "economy/AuctionBuyUI.h"
#include "economy/ComputerUI.h"
#include "economy/NamedWidgets.h"
#include "economy/PickedItemCopy.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "social/DuelInfoUI.h"
#include "social/PlayerInfoUI.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"
#include "ui/ScreenAnswer.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <ui/Controls.h>

#include <cmath>

namespace game {

namespace {

// Gives null without a player; both senders then stop before they lock their screen.
NetworkCore* playerHub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    return p ? p->getNetworkCore() : nullptr;
}

void tell(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

// Cuts white space at the ends and keeps it inside: "  a b " has first 2 and last 4, so three
// characters, "a b", remain. A text of blanks only comes back empty, which is how a blank target
// is refused.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

std::string inputText(const engine::Ref<ui::InputField>& input) { return input ? input->text() : std::string(); }

// What a reason shows: the player's own words, never markup or a key.
std::string reasonText(const std::string& text) { return ZELUtil::neutralizeMarkup(text, true); }

} // namespace

// ---- placing

void BountyPutUI::setItem(VorlikItem& item) {
    // Two items are kept apart: the picked one, asked at submit whether it can be sold, and the
    // copy that is shown and sent. A failed copy leaves displayItem as it was; start() and the
    // submit both stop when it is empty.
    chosenItem = &item;
    if (VorlikItem* shown = copyPickedItem(*this, item)) displayItem = shown;
}

void BountyPutUI::start() {
    engine::GameObject& root = gameObject();
    itemValue = findNamedUnder<ZELText>(root, "ItemValue");
    statsValue = findNamedUnder<ZELText>(root, "StatsValue");
    countInput = findNamedUnder<ui::InputField>(root, "CountInput");
    reasonInput = findNamedUnder<ui::InputField>(root, "ReasonInput");
    targetInput = findNamedUnder<ui::InputField>(root, "TargetInput");
    VorlikItem* shown = displayItem.get();
    if (!shown) {
        engine::Log::warning("bounty screen without an item");
        return;
    }
    if (ZELText* t = itemValue.get()) t->setText(shown->getDisplayName());
    if (ZELText* t = statsValue.get()) t->setText(shown->getInfoText());
    if (ui::InputField* count = countInput.get()) {
        // Only a stack lets the player choose a number. It begins at 0, which the submit refuses,
        // so an amount has to be typed; a single item is fixed at 1.
        if (dynamic_cast<GroupedItem*>(shown)) {
            count->setText("0");
        } else {
            count->setText("1");
            count->interactable = false;
        }
    }
    showItemPreviews(*this, *shown);
}

void BountyPutUI::update() {
    ZELText* stats = statsValue.get();
    const VorlikItem* shown = displayItem.get();
    if (!stats || !shown) return;
    // Rebuilt on each update so the preview follows the typing. The reason is neutralized before
    // the colour tag and its closing [-] go around it; the other way round, the screen's own tags
    // would be neutralized too.
    stats->setLiteralText(std::string(REASON_COLOUR) + reasonText(inputText(reasonInput)) + "[-]\n\n" +
                          shown->getInfoText());
}

// The first check that fails ends the submit, most of them with a message; a count that is not a
// whole number ends it silently. Nothing is stored or sent until all checks have passed and the
// player has confirmed.
void BountyPutUI::onSubmitClicked() {
    if (!isInputable() || ComputerUI::isEconomyOff()) return;
    VorlikItem* chosen = chosenItem.get();
    VorlikItem* shown = displayItem.get();
    if (!chosen || !shown) return;
    if (std::optional<std::string> why = chosen->checkCanSell()) return tell(*why);
    const std::optional<std::int32_t> count = parseWholeNumber(inputText(countInput));
    if (!count) return;
    const std::string why = trimmed(inputText(reasonInput));
    const std::string whom = trimmed(inputText(targetInput));
    if (whom.empty()) return tell("noSuchPlayerEasy");
    if (why.size() < MIN_REASON || ZELUtil::utf16Length(why) > MAX_REASON) return tell("reasonTooShort");
    // The opening bracket is refused as well because it starts a markup tag, like the colour tags
    // of this screen.
    if (!ZELUtil::isAllowedText(why) || why.find('[') != std::string::npos) return tell("alphaNumOnly");
    if (ZELUtil::containsBadWords(why)) return tell("noSwearing");
    const auto* stack = dynamic_cast<const GroupedItem*>(shown);
    // With a stack of 10, a count of 12 stops here, 0 stops at the next check and 10 passes.
    if (stack && stack->getCount() < *count) return tell("youDontHaveThatManyToStore");
    if (*count < 1) return tell("enterCount");
    // send() runs later, from the confirmation, and reads these members instead of the input
    // fields, so what was checked is what goes out.
    countToSell = stack ? *count : 1;
    target = whom;
    reason = why;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation("confirmCreateBounty",
                           [self = engine::Ref<BountyPutUI>(this)] {
                               if (BountyPutUI* screen = self.get()) screen->send();
                           },
                           nullptr)
        .setBlocking(true);
}

void BountyPutUI::send() {
    NetworkCore* hub = playerHub();
    VorlikItem* shown = displayItem.get();
    // Looked up afresh, since player, item and screen can all have changed while the confirmation
    // was open.
    if (!hub || !shown || destroyed) return;
    // Locks the screen until the answer is in, so that a second click cannot place the same bounty
    // twice.
    setInputable(false);
    hub->createBounty(*shown, countToSell, target, reason, [self = engine::Ref<BountyPutUI>(this)](bool, const gs::Object* answer) {
        BountyPutUI* screen = self.get();
        if (!screen || screen->destroyed) return;
        // Unlocks before looking at the answer; a request that brings none would otherwise leave
        // the screen locked.
        screen->setInputable(true);
        if (answer) screen->onCreateAnswered(*answer);
    });
}

void BountyPutUI::onCreateAnswered(const gs::Object& answer) {
    setInputable(true);
    // Only 1 closes the screen; the known refusals keep it open with the texts in place. A missing
    // status reads as 0 and ends in the default, without a message.
    switch (answer.getInt("status").value_or(0)) {
    case 1:
        closeAndReOpenPreviousUI();
        return tell("bountyCreated");
    case -1: return tell("somethingWrong");
    case -2: return tell("bountyExists");
    case -3: return tell("noSuchPlayerEasy");
    case -4: return tell("valueTooLow");
    case -5: return tell("userOffline");
    default: return;
    }
}

bool BountyPutUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSubmitClicked") onSubmitClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

// ---- details

void BountyGetUI::setBounty(VorlikItem* rewardCopy, std::string targetName, std::string why, std::string placer,
                            ComputerUI* computer) {
    // Has to run before start(), which writes the texts into the labels once. The buttons later
    // use the same target and seller for the profiles and the trip.
    reward = rewardCopy;
    target = std::move(targetName);
    reason = std::move(why);
    seller = std::move(placer);
    computerUI = computer;
}

void BountyGetUI::start() {
    engine::GameObject& root = gameObject();
    itemValue = findNamedUnder<ZELText>(root, "ItemValue");
    statsValue = findNamedUnder<ZELText>(root, "StatsValue");
    targetValue = findNamedUnder<ZELText>(root, "TargetInput");
    sellerValue = findNamedUnder<ZELText>(root, "SellerValue");
    if (ZELText* t = sellerValue.get()) t->setLiteralText(ZELUtil::neutralizeMarkup(seller));
    if (ZELText* t = targetValue.get()) t->setLiteralText(ZELUtil::neutralizeMarkup(target));
    VorlikItem* item = reward.get();
    std::string name, info;
    // Without a reward the name and info stay empty, but target, placer and reason are still
    // shown.
    if (item) {
        name = stackTexts(*item).first + item->getDisplayName();
        info = item->getInfoText();
    }
    if (ZELText* t = itemValue.get()) t->setLiteralText(name);
    if (ZELText* t = statsValue.get())
        t->setLiteralText(std::string(BountyPutUI::REASON_COLOUR) + MessageUI::translate("bountyReason") + ": " +
                          reasonText(reason) + "[-]\n\n" + info);
    if (item) showItemPreviews(*this, *item);
}

void BountyGetUI::onInfoClicked() {
    if (!isInputable()) return;
    if (auto* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(target);
}

void BountyGetUI::onInfoClicked2() {
    if (!isInputable()) return;
    if (auto* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(seller);
}

void BountyGetUI::onSubmitClicked() {
    if (!isInputable()) return;
    NetworkCore* hub = playerHub();
    if (!hub) return;
    setInputable(false);
    hub->gotoBounty(target, answerToScreen(*this, &BountyGetUI::onGotoAnswered));
}

void BountyGetUI::onGotoAnswered(const gs::Object& answer) {
    setInputable(true);
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player) return;
    // Tested when the answer arrives, not at the click, because a quest or fight may have begun
    // while the request was under way. One of the four is enough to cancel the trip.
    if (player->getActiveQuest() || player->hasNetworkEnemy() || player->isInClanWar || player->isInPrizeFightMode)
        return tell("cannotLeaveFight");
    const std::string* status = answer.getText("status");
    if (!status) return;
    // The status is a text here: "1" means go, and anything else is itself the key of the message
    // to show.
    if (*status != "1") return tell(*status);
    // The place comes from the server: a scene this build knows, a plain room and a finite point only.
    const std::string* map = answer.getText("map");
    const std::string* dim = answer.getText("dim");
    const std::vector<float>* pos = answer.getFloatArray("pos");
    glm::vec3 at{0, 0, 0};
    bool placeOk = map && dim && PlayerAttackComponent::isKnownTravelScene(*map) && DuelInfoUI::isPlainRoomName(*dim);
    // The point is optional: without "pos" it stays at 0, 0, 0. If "pos" is there, it must hold
    // exactly three finite numbers, so two values or a NaN refuse the whole trip.
    if (placeOk && answer.contains("pos")) {
        placeOk = pos && pos->size() == 3 && std::isfinite((*pos)[0]) && std::isfinite((*pos)[1]) &&
                  std::isfinite((*pos)[2]);
        if (placeOk) at = {(*pos)[0], (*pos)[1], (*pos)[2]};
    }
    if (!placeOk) {
        engine::Log::warning("bounty place refused");
        return tell("somethingWrong");
    }
    // If the ComputerUI that was handed over is still alive, it is unlocked and closed in place of
    // this screen; otherwise this screen closes itself.
    if (ComputerUI* computer = computerUI.get(); computer && !computer->destroyed) {
        computer->setInputable(true);
        computer->closeAndReOpenPreviousUI();
    } else {
        closeAndReOpenPreviousUI();
    }
    // Both pointers were proven non-null by placeOk. They point into the answer, so they must be
    // used before this handler returns.
    player->gotoPlayerLocation(*map, *dim, -1, at);
}

bool BountyGetUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSubmitClicked") onSubmitClicked();
    else if (message == "onInfoClicked") onInfoClicked();
    else if (message == "onInfoClicked2") onInfoClicked2();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game

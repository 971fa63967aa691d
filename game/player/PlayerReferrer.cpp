// Asking a new player who referred them: a list screen with one input row; a known name becomes the
// referrer and gets a friend request.

#include "player/PlayerAttackComponent.h"

#include "core/Trimmed.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "quests/Quest.h"
#include "services/PlatformServices.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "ui/MessageUI.h"

#include <engine/Engine.h>
#include <engine/Log.h>

#include <memory>

namespace game {

void PlayerAttackComponent::askForReferrerThenMakeover() {
    // The callback may run long after this call, once the player has typed a name and the server
    // has answered. It therefore holds a Ref and looks the player up again; if that yields null,
    // the makeover step is skipped.
    engine::Ref<PlayerAttackComponent> self(this);
    askForReferrer([self] {
        if (PlayerAttackComponent* p = self.get()) p->applyMakeover();
    });
}

void PlayerAttackComponent::applyMakeover() {
    if (Quest* quest = makeover.get()) onQuestAccepted(*quest);
}

void PlayerAttackComponent::askForReferrer(std::function<void()> onDone) {
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    // A missing list must not block what follows the question, so onDone runs at once, just as if
    // the player had skipped it.
    if (!list) {
        engine::Log::warning("GenericListUI is missing");
        if (onDone) onDone();
        return;
    }
    // The close handler and the Done handler both need the same callback, so it sits behind one
    // shared pointer that each lambda copies. The function inside may be empty, which is why it is
    // tested before each call.
    auto done = std::make_shared<std::function<void()>>(std::move(onDone));
    list->disablePaging = true;
    list->setTitle(MessageUI::translateWithArg("referrerQuestion", std::nullopt));
    // The input row does not exist yet. getItems stores it here when the list builds its rows, and
    // the Done handler reads the typed text through the same holder.
    auto input = std::make_shared<engine::Ref<InputAndPreviewListItem>>();
    list->getItems = [input](GenericListUI::ItemsCallback rows, int, GenericListUI* screen) {
        std::vector<GenericListItem*> out;
        if (auto* label = ZELUtil::instantiate<LabelListItem>(LabelListItem::TEMPLATE)) {
            label->setText(MessageUI::translateWithArg("referrerQuestion2", std::nullopt));
            label->gameObject().setName("0");
            label->setOwnerUI(screen);
            out.push_back(label);
        }
        if (auto* row = ZELUtil::instantiate<InputAndPreviewListItem>(InputAndPreviewListItem::TEMPLATE)) {
            row->setOwnerUI(screen);
            *input = row;
            out.push_back(row);
        }
        if (rows) rows(out);
    };
    const engine::Ref<GenericListUI> screenRef(list);
    const engine::Ref<PlayerAttackComponent> self(this);
    // Closing the list (its own close step runs first) skips the question.
    list->onCloseClickedEvent = [done] {
        if (*done) (*done)();
        PlatformServices::logEvent("skipped askForReferrer");
    };
    // Done has three outcomes: an empty name closes the list and goes on, a known name is stored
    // and goes on, and an unknown name leaves the list open for another try.
    list->setActionButton("Done", [screenRef, self, input, done] {
        GenericListUI* screen = screenRef.get();
        PlayerAttackComponent* player = self.get();
        if (!screen || !player) return;
        const InputAndPreviewListItem* row = input->get();
        // If no row was ever built, the name is an empty string and takes the skip path below.
        const std::string name = trimmed(row ? row->getInputText() : std::string());
        if (name.empty()) {
            screen->closeAndReOpenPreviousUI();
            if (*done) (*done)();
            PlatformServices::logEvent("skipped askForReferrer");
            return;
        }
        NetworkCore* hub = player->getNetworkCore();
        if (!hub) return;
        // Input stays off while the name check is under way. The reply turns it back on before
        // looking at the answer, so a time-out also leaves a usable list.
        screen->setInputable(false);
        hub->checkUserNameCaseSensitive(name, [screenRef, self, name, done](bool timedOut, const gs::Object* answer) {
            GenericListUI* screen = screenRef.get();
            if (screen) screen->setInputable(true);
            // Without an answer nothing is known about the name: the list stays open and onDone
            // has not run, so the player can press Done again or close the list.
            if (timedOut || !answer) return;
            PlayerAttackComponent* player = self.get();
            if (answer->getBool("exist").value_or(false) && player) {
                // The state record carries this field: buildStateRecord writes it as "referrer"
                // and load() reads it back.
                player->referrer = name;
                if (NetworkCore* hub = player->getNetworkCore()) hub->sendFriendRequest(name, nullptr);
                if (screen) screen->closeAndReOpenPreviousUI();
                if (*done) (*done)();
                PlatformServices::logEvent("referred");
                return;
            }
            if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("noSuchPlayer", true);
            PlatformServices::logEvent("failed askForReferrer");
        });
    });
}

} // namespace game

// The fight statistics screen: one answer fills the table of wins, losses and ranks and dresses the preview.

#include "social/PlayerStatsUI.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "economy/NamedWidgets.h"
#include "net/NetworkCore.h"
#include "player/CharacterSettingsModel.h"
#include "player/PlayerAttackComponent.h"
#include "ui/RichTextTools.h"
#include "ui/ZELText.h"

#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Transform.h>

namespace game {

namespace {
// Searches depth first below root, without testing root itself. The first match wins: a grandchild
// under the first child is found before a second child of the same name. Gives null when nothing
// matches.
engine::GameObject* objectNamed(engine::GameObject& root, std::string_view name) {
    for (engine::Transform* child : root.transform().children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (engine::GameObject* found = objectNamed(child->gameObject(), name)) return found;
    }
    return nullptr;
}
} // namespace

void PlayerStatsUI::bindWidgets() {
    engine::GameObject& root = gameObject();
    nameLabel = findNamedUnder<ZELText>(root, "StatsPlayerNameLabel");
    // Label i belongs to element i of the server's array, so VALUE_LABELS must keep the order of
    // the answer.
    for (std::size_t i = 0; i < COUNT_VALUES; ++i) valueLabels[i] = findNamedUnder<ZELText>(root, VALUE_LABELS[i]);
    preview = findNamedUnder<CharacterSettingsModel>(root, "PlayerProfileImage2");
    auto object = [&](std::string_view name) { return engine::Ref<engine::GameObject>(objectNamed(root, name)); };
    // A rank object that is already set is kept; only empty references are searched for.
    if (!regularRank) regularRank = object("regularRank");
    if (!prizeFightRank) prizeFightRank = object("prizeFightRank");
    if (!bountyRank) bountyRank = object("bountyRank");
    if (!duelRank) duelRank = object("duelRank");
    if (!tournamentRank) tournamentRank = object("tournamentRank");
}

engine::GameObject* PlayerStatsUI::rankObject(std::size_t i) const {
    // These elements hold ranks. The numbers follow VALUE_LABELS, where 6 is "RankValue" and 11 is
    // "RankValueDuel", so a change of that order has to be made here too.
    switch (i) {
    case 6: return regularRank.get();
    case 7: return prizeFightRank.get();
    case 8: return bountyRank.get();
    case 11: return duelRank.get();
    case 14: return tournamentRank.get();
    default: return nullptr;
    }
}

void PlayerStatsUI::start() {
    bindWidgets();
    if (CharacterSettingsModel* p = preview.get()) p->gameObject().setActive(false);
    if (ZELText* l = nameLabel.get()) l->setLiteralText(ZELUtil::neutralizeMarkup(playerName, true));
    // Input stays off until the answer callback runs, which turns it on even when no answer object
    // came.
    setInputable(false);
    PlayerAttackComponent* me = ZELUtil::getPlayer();
    NetworkCore* hub = me ? me->getNetworkCore() : nullptr;
    if (!hub) return;
    hub->getPlayerInfo(playerName, [self = engine::Ref<PlayerStatsUI>(this)](bool, const gs::Object* answer) {
        PlayerStatsUI* screen = self.get();
        // The request can outlast the screen, hence the reference and the test of destroyed.
        if (!screen || screen->destroyed) return;
        screen->setInputable(true);
        if (answer) screen->onPlayerInfo(*answer);
    });
}

std::optional<std::array<std::int64_t, PlayerStatsUI::COUNT_VALUES>> PlayerStatsUI::readCounts(const gs::Object& answer) {
    const std::vector<std::int64_t>* values = answer.getLongArray("killDieCounts");
    // The size has to be exact: the copy below fills a fixed array and would run past its end with
    // a longer answer, while a shorter one would leave false zeros.
    if (!values || values->size() != COUNT_VALUES) {
        engine::Log::warning("fight statistics without their fifteen counts");
        return std::nullopt;
    }
    std::array<std::int64_t, COUNT_VALUES> out{};
    std::copy(values->begin(), values->end(), out.begin());
    return out;
}

void PlayerStatsUI::onPlayerInfo(const gs::Object& answer) {
    setInputable(true);
    // Without valid counts the table keeps what it shows, and the preview is still dressed.
    if (const auto counts = readCounts(answer)) {
        for (std::size_t i = 0; i < COUNT_VALUES; ++i) {
            const std::int64_t value = (*counts)[i];
            ZELText* label = valueLabels[i].get();
            engine::GameObject* rank = rankObject(i);
            // No rank object means a plain number: element 0 with 12 is shown as "12". The same
            // goes for a rank element whose object was not found.
            if (!rank) {
                if (label) label->setText(std::to_string(value));
            } else if (value >= 1) {
                // Ranks start at 1: element 6 with the value 3 shows "#3", while 0 or less hides
                // the whole rank object.
                rank->setActive(true);
                if (label) label->setText("#" + std::to_string(value));
            } else {
                rank->setActive(false);
            }
        }
    }
    if (CharacterSettingsModel* p = preview.get()) {
        p->gameObject().setActive(true);
        const std::string* look = answer.getText("characterSettings");
        p->setCharacterSettings(look ? *look : std::string());
        p->loadCharacterSettings();
        if (const std::string* worn = answer.getText("equippedList")) p->loadEquipedItemsFromString(*worn);
        // Comes after the items are loaded, so the recursion reaches what was added to the preview
        // by then.
        RichTextTools::setLayerRecursively(p->transform(), PREVIEW_LAYER);
    }
}

void PlayerStatsUI::showOpponents(const char* prefix) {
    if (!isInputable()) return;
    engine::GameObject& holder = engine().createObject("ComputerUI_Stats");
    // Switched off before ComputerUI is added, so the component sits on an inactive object from
    // the start.
    holder.setActive(false);
    auto& computer = holder.addComponent<ComputerUI>();
    // Set before the call that asks for the opponents. The prefix tells the fight kinds apart, and
    // regular fights use an empty one.
    computer.killStatPrefix = std::string(prefix);
    computer.onIndiKillStatsClicked(playerName);
}

void PlayerStatsUI::onMoreClicked() { showOpponents(""); }
void PlayerStatsUI::onMoreClickedPrize() { showOpponents("prize_"); }
void PlayerStatsUI::onMoreClickedBounty() { showOpponents("bounty_"); }
void PlayerStatsUI::onMoreClickedDuel() { showOpponents("duel_"); }
void PlayerStatsUI::onMoreClickedTourn() { showOpponents("trnmt_"); }

bool PlayerStatsUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    // A new button needs a row here. The whole name is compared, so "onMoreClicked" does not also
    // catch "onMoreClickedDuel".
    static const std::pair<std::string_view, void (PlayerStatsUI::*)()> HANDLERS[] = {
        {"onMoreClicked", &PlayerStatsUI::onMoreClicked},
        {"onMoreClickedPrize", &PlayerStatsUI::onMoreClickedPrize},
        {"onMoreClickedBounty", &PlayerStatsUI::onMoreClickedBounty},
        {"onMoreClickedDuel", &PlayerStatsUI::onMoreClickedDuel},
        {"onMoreClickedTourn", &PlayerStatsUI::onMoreClickedTourn},
    };
    for (const auto& [name, handler] : HANDLERS)
        if (message == name) {
            (this->*handler)();
            return true;
        }
    if (message == "onCloseClicked") {
        closeAndReOpenPreviousUI();
        return true;
    }
    return AbstractUI::onMessage(message, arg);
}

} // namespace game

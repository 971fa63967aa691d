#pragma once

#include "ui/AbstractUI.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace gs {
class Object;
}

namespace game {

class CharacterSettingsModel;
class ZELText;

// A player's fight statistics (object and template "PlayerStatsUI"), opened by name: wins, losses and
// rank of each fight kind from one server answer, with the player's dressed preview.
class PlayerStatsUI : public AbstractUI {
public:
    static constexpr std::size_t COUNT_VALUES = 15;
    static constexpr int PREVIEW_LAYER = 13;
    // The label of each "killDieCounts" element, in order.
    static constexpr std::array<const char*, COUNT_VALUES> VALUE_LABELS = {
        "WinsValue",       "LossValue",       "WinsValuePrize", "LossValuePrize", "WinsValueBounty",
        "LossValueBounty", "RankValue",       "RankValuePrize", "RankValueBounty", "WinsValueDuel",
        "LossValueDuel",   "RankValueDuel",   "WinsValueTourn", "LossValueTourn", "RankValueTourn"};

    std::string playerName;
    engine::Ref<CharacterSettingsModel> preview;
    engine::Ref<ZELText> nameLabel;
    std::array<engine::Ref<ZELText>, COUNT_VALUES> valueLabels;
    engine::Ref<engine::GameObject> regularRank, duelRank, prizeFightRank, bountyRank, tournamentRank;

    void setPlayerName(std::string name) { playerName = std::move(name); }
    void start() override;
    void onPlayerInfo(const gs::Object& answer);
    // That player's opponents of one fight kind, on a computer that is never shown.
    void onMoreClicked();
    void onMoreClickedPrize();
    void onMoreClickedBounty();
    void onMoreClickedDuel();
    void onMoreClickedTourn();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    // The fifteen counts of an answer; none (with a warning) when the array is missing or of another size.
    static std::optional<std::array<std::int64_t, COUNT_VALUES>> readCounts(const gs::Object& answer);

    static void describe(engine::Schema<PlayerStatsUI>& s) { describeScreen(s); }

private:
    void bindWidgets();
    // The rank object shown with element i, none for win and loss elements.
    engine::GameObject* rankObject(std::size_t i) const;
    void showOpponents(const char* prefix);
};

} // namespace game

#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gs {
class Object;
}

namespace game {

class CharacterSettingsModel;
class ComputerUI;
class GenericListUI;
class InputAndPreviewListItem;
class ZELText;

// One running duel, opened from the computer's duel list: both fighters with level and look, the VIP
// tokens bet on each, betting, watching in the rink and the fighters' profiles.
class DuelInfoUI : public AbstractUI {
public:
    static constexpr std::int32_t MIN_BET = 100;
    static constexpr const char* RINK_SCENE = "FightRink";
    static constexpr const char* PREVIEW_LAYER = "ui";
    static constexpr const char* BETS_SUFFIX = " VIP Tokens";

    std::string playerA, playerB, sessionId;
    engine::Ref<ComputerUI> computerUI;

    engine::Ref<ZELText> levelA, levelB, nameA, nameB, betsA, betsB;
    engine::Ref<CharacterSettingsModel> previewA, previewB;

    // The open betting dialogue.
    engine::Ref<GenericListUI> bettingList;
    engine::Ref<InputAndPreviewListItem> bettingInput;
    std::string bettingOn;

    void setDuel(std::string a, std::string b, std::string id, ComputerUI* computer);

    void start() override;
    void onPlayerAInfo(const gs::Object& answer);
    void onPlayerBInfo(const gs::Object& answer);
    void refreshBets();
    void onBetsReceived(const gs::Object& answer);

    void onWatchClicked();
    void onDimensionReceived(const gs::Object& answer);
    void onBetClicked();
    void onBetClicked2();
    void showBettingUI(const std::string& fighter);
    void onBettingSubmit();
    void onMoreClicked();
    void onMoreClicked2();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    // Room names that come from the server: plain names only, never paths or markup.
    static bool isPlainRoomName(std::string_view room);

    static void describe(engine::Schema<DuelInfoUI>& s) { describeScreen(s); }

private:
    void bindWidgets();
    // Level and dressed preview of one side; false when the account is gone.
    bool fillSide(const gs::Object& answer, ZELText* name, ZELText* level, CharacterSettingsModel* preview);
};

} // namespace game

#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>

#include <string>

namespace gs {
class Object;
}

namespace game {

class CharacterSettingsModel;
class ZELText;

// The player profile screen (object and template "PlayerInfoUI"), found or created by name: an opener sets
// the name (and the lag last measured to that player) in the same frame, and the screen asks the server
// for the rest when it starts.
class PlayerInfoUI : public AbstractUI {
public:
    static constexpr int PREVIEW_LAYER = 13;

    std::string playerName;
    // The clan of the server's answer, for the clan button.
    std::string clan;
    // Seconds; 0: not measured.
    float ping = 0;

    engine::Ref<ZELText> nameLabel, aboutText, clanText, beatdownsText, levelText, strengthText, energyText,
        lifeText, pingCaption, pingValue;
    engine::Ref<engine::GameObject> editButton, clanButton, reportButton, muteButton;
    engine::Ref<CharacterSettingsModel> characterPreview;

    void setPlayerName(std::string name) { playerName = std::move(name); }
    void setPlayerNameAndPing(const std::string& name, float seconds) {
        playerName = name;
        ping = seconds;
    }

    void start() override;
    void onPlayerInfo(const gs::Object& answer);

    void onMoreClicked();
    void onClanClicked();
    void onEditClicked();
    void onMuteClicked();
    void onBanClicked();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<PlayerInfoUI>& s) { describeScreen(s); }

private:
    void bindWidgets();
};

} // namespace game

#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"
#include "ui/Toolkit.h"

#include <string>


namespace game {

class EnemyAttackComponent;

// The name tag over another player's character: level, prize line, the name in the colour of its side,
// the clan, and an information button. It fades 3 s after each highlight; a tap on a faint tag highlights
// it, a tap on a highlighted one opens the player's information.
class PlayerNameLabel : public ZELObject {
public:
    static constexpr const char* FRIEND_COLOUR = "[75EB00]";
    static constexpr const char* HOSTILE_COLOUR = "[FF0000]";
    static constexpr const char* PEACEFUL_COLOUR = "[FFFFFF]";
    static inline float highlightSeconds = 3;

    engine::Ref<EnemyAttackComponent> thePlayer;
    engine::Ref<engine::GameObject> cameraObject;
    engine::Ref<ui::UILabel> nameLabel, buttonLabel;
    engine::Ref<ui::UISprite> icon, background, background2;
    engine::Ref<engine::GameObject> infoButton;
    // The text the label shows.
    std::string text;
    bool highlighted = false;

    void start() override;
    void update() override;
    void onEnable() override;
    // Rebuilds the text and the staff mark from the character's state.
    void refreshLabel();
    // Strongly shown (and faint again after highlightSeconds), or faintly.
    void setHighlighted(bool on);
    void onInfoClicked();

    static void describe(engine::Schema<PlayerNameLabel>& s);

private:
    EnemyAttackComponent* character();
    bool bothInPrizeFight();
};

} // namespace game

#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace gs {
class Object;
}
namespace ui {
class InputField;
}

namespace game {

class ComputerUI;
class VorlikItem;
class ZELText;

// Placing a bounty: one of the player's items (or some of a stack) as the reward, a target and a reason.
class BountyPutUI : public AbstractUI {
public:
    static constexpr std::size_t MIN_REASON = 5;
    static constexpr std::size_t MAX_REASON = 500;
    static constexpr const char* REASON_COLOUR = "[F5A9BC]";

    engine::Ref<VorlikItem> chosenItem;
    engine::Ref<VorlikItem> displayItem;
    engine::Ref<ZELText> itemValue, statsValue;
    engine::Ref<ui::InputField> countInput, reasonInput, targetInput;

    // The submission waiting for its answer.
    std::int32_t countToSell = 0;
    std::string target, reason;

    // Called right after the screen was found or made, before it starts.
    void setItem(VorlikItem& item);

    void start() override;
    void update() override;
    void onSubmitClicked();
    void onCreateAnswered(const gs::Object& answer);
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<BountyPutUI>& s) { describeScreen(s); }

private:
    void send();
};

// A bounty's details: the reward, the target, the reason and who placed it; the hunter's way to the target.
class BountyGetUI : public AbstractUI {
public:
    engine::Ref<VorlikItem> reward;
    std::string target, reason, seller;
    engine::Ref<ComputerUI> computerUI;
    engine::Ref<ZELText> itemValue, statsValue, targetValue, sellerValue;

    void setBounty(VorlikItem* rewardCopy, std::string targetName, std::string why, std::string placer,
                   ComputerUI* computer);

    void start() override;
    void onSubmitClicked();
    void onGotoAnswered(const gs::Object& answer);
    void onInfoClicked();
    void onInfoClicked2();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<BountyGetUI>& s) { describeScreen(s); }
};

} // namespace game

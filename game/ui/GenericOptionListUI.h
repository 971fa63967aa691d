#pragma once

#include "ui/GenericListUI.h"

#include <functional>
#include <string_view>

namespace game {

// A popup menu: a header, a close button and a column of option buttons that its opener's provider puts
// into the button body at the start step.
class GenericOptionListUI : public AbstractUI {
public:
    using OptionProvider = std::function<void(engine::Transform& buttonBody)>;
    using Callback = std::function<void()>;

    static constexpr const char* BODY_PATH = "Panel/ButtonContainer/ButtonBody";
    static constexpr const char* HEADER_PATH = "Panel/ButtonContainer/Header/HeaderText";
    static constexpr const char* CLOSE_PATH = "Panel/ButtonContainer/Header/CloseButton";

    engine::Ref<engine::GameObject> buttonBody;
    Callback onCloseClickedEvent;
    Callback onOverrideCloseClickedEvent;
    OptionProvider getItems;
    bool disableCloseButton = false;
    engine::Ref<ZELText> headerText;
    engine::Ref<ui::Button> closeButton;

    void setTitle(std::string_view text);
    void onCloseClicked();
    // The standard close, then the close event, whether or not the close was refused.
    void closeAndReOpenPreviousUI() override;

    void awake() override;
    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<GenericOptionListUI>& s) {
        describeScreen(s);
        s.field("disableCloseButton", &GenericOptionListUI::disableCloseButton);
    }
};

// One option of the menu: the engine button on its own object.
class GenericOptionListButton : public GenericListItem {
public:
    static constexpr const char* TEMPLATE = "GenericOptionListButton";
    engine::Ref<ui::Button> button;

    void attachTo(engine::Transform& parent);
    void setLabel(std::string_view text, std::function<void()> action);

    void awake() override;
    static void describe(engine::Schema<GenericOptionListButton>& s) { describeRow(s); }
};

} // namespace game

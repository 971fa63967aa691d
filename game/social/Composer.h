#pragma once
// Writing an offline message (a new one, a reply under the quoted letter, or a clan shout-out), and the box
// in which the player edits the own about text.

#include "ui/AbstractUI.h"

#include <engine/Ref.h>

#include <optional>
#include <string>

namespace ui {
class InputField;
}

namespace game {

class PlayerAttackComponent;
class ZELText;

class Composer : public AbstractUI {
public:
    static constexpr std::size_t MAX_BODY_UNITS = 15000;
    static constexpr std::size_t MIN_TEXT_UNITS = 2;
    static constexpr const char* TRAIL_SEPARATOR = "\n\n--------------\n\n";

    std::string toId;
    bool isClanMsg = false;
    engine::Ref<ui::InputField> subjectInput, bodyInput;
    engine::Ref<ZELText> previewLabel, previewValue;
    engine::Ref<engine::GameObject> sendButton;
    std::optional<std::string> quotedBody;
    bool isNewMessage = true;
    engine::Ref<PlayerAttackComponent> player;

    void setRecipient(std::string to, std::optional<std::string> subject, std::optional<std::string> quoted,
                      bool newMessage);
    void onSendClicked();
    void onCancelClicked();
    // The body as sent: the trimmed text and the quoted trail, cut to the cap.
    std::string buildBody() const;

    void awake() override;
    void start() override;
    void update() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<Composer>& s) { describeScreen(s); }

private:
    void bind();
    void setSendLabel(const std::string& text);
    std::string trail() const;
    bool bound = false;
};

// The about text of the own profile; saving it also leaves the profile.
class InfoInputBox : public AbstractUI {
public:
    engine::Ref<ui::InputField> input;

    void start() override;
    void onSaveClicked();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<InfoInputBox>& s) { describeScreen(s); }
};

} // namespace game

#pragma once

#include "ui/AbstractUI.h"

#include "engine/Ref.h"

#include <functional>
#include <string>

namespace ui { class UILabel; }

namespace game {

// The screen in which a giver speaks: a title, a text, accept and a decline that can be hidden, and a junk
// button while its opener offers that. It knows nothing of quests; its opener sets the texts and actions.
class QuestWindow : public AbstractUI {
public:
    static constexpr const char* OBJECT_NAME = "QuestWindow";
    static constexpr const char* TEMPLATE = "QuestWindow";
    static constexpr const char* TITLE_LABEL = "QuestWindowQuestName";
    static constexpr const char* TEXT_LABEL = "QuestWindowQuestText";
    static constexpr const char* DECLINE_BUTTON = "QuestWindowDeclineButton";
    // Shown only while an opener offers the junk action.
    static constexpr const char* JUNK_BUTTON = "QuestWindowJunkButton";

    std::function<void()> onAccept;
    std::function<void()> onDecline;
    std::function<void()> onSpam;
    static constexpr const char* DEFAULT_DECLINE_TEXT = "Not Now";
    std::string declineButtonText = DEFAULT_DECLINE_TEXT;
    std::string title;
    std::string text;
    engine::Ref<ui::UILabel> titleLabel;
    engine::Ref<ui::UILabel> textLabel;
    engine::Ref<engine::GameObject> declineButton;
    engine::Ref<engine::GameObject> junkButton;

    // The open window, else one made from its template; none when the template is missing.
    static QuestWindow* findOrOpen();

    void setTitle(const std::string& value);
    void setDeclineButtonText(const std::string& value);
    void setText(const std::string& value);
    const std::string& getText() const { return text; }
    void toggleDeclineButton(bool on, float delay);
    void onAcceptClicked();
    void onDeclineClicked();
    // Sets the junk action (none: no junk button).
    void setOnSpam(std::function<void()> action);
    void onSpamClicked();
    void close();

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<QuestWindow>& s) {
        describeScreen(s);
        s.field("declineButtonText", &QuestWindow::declineButtonText);
    }
};

} // namespace game

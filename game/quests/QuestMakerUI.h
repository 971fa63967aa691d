#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gs {
class Object;
}
namespace ui {
class UICamera;
class UIInput;
class UILabel;
class UIPopupList;
} // namespace ui

namespace game {

class PlayerAttackComponent;
class QuestMaker;

// The screen where the player writes a quest for others: it checks the form, has the server check the
// name, submits, and only then spends the item that opened it.
class QuestMakerUI : public AbstractUI {
public:
    static constexpr const char* CAMERA = "QuestMakerUICamera";
    static constexpr const char* NO_LOCATION = "Select One";
    static constexpr std::size_t MIN_NAME = 4;
    static constexpr std::size_t MIN_STORY = 100;
    static constexpr std::size_t MAX_STORY = 5000;
    static constexpr double PREVIEW_WIDTH = 0.6;
    static constexpr std::array<int, 5> MIN_ENEMIES{2, 2, 3, 4, 5};
    static constexpr std::array<int, 19> MAX_ENEMIES{3, 4, 4, 5, 6, 7, 8, 9, 10, 15, 17, 20, 24, 30, 34, 38, 42, 45, 50};

    engine::Ref<QuestMaker> makerItem;
    engine::Ref<ui::UIInput> questNameInput;
    engine::Ref<ui::UIInput> levelInput;
    engine::Ref<ui::UIPopupList> boyCountPopup, girlCountPopup, zombieCountPopup, manCountPopup, womanCountPopup;
    engine::Ref<ui::UIPopupList> locationPopup;
    engine::Ref<ui::UIInput> storyTextInput;
    engine::Ref<ui::UILabel> previewLabel;
    engine::Ref<ui::UICamera> makerCamera;
    engine::Ref<PlayerAttackComponent> player;
    // A hint that shapes the form; the server decides who writes official quests.
    bool isOfficial = false;
    int level = 1;
    std::vector<std::string> allowedLevels;
    std::string storyText;

    // Levels below 1 have no entry: they are refused by the level check.
    int getMinEnemies() const { return tableAt(MIN_ENEMIES); }
    int getMaxEnemies() const { return tableAt(MAX_ENEMIES); }

    void onSaveClicked();
    void onCancelClicked() { closeAndReOpenPreviousUI(); }
    void confirmSubmit();
    void onNameAnswer(bool timedOut, const gs::Object* answer);
    void onSubmitted(bool timedOut, const gs::Object* answer);
    void onSubmittedClosed(bool ignored);
    // A new quest was accepted: one quest maker is spent.
    void onQuestSaved();
    // The story as the form holds it: brackets as blanks, trimmed.
    std::string cleanStory() const;
    std::string questName() const;

    void start() override;
    void update() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<QuestMakerUI>& s) { describeScreen(s); }

private:
    template <std::size_t N>
    int tableAt(const std::array<int, N>& table) const {
        const int at = std::clamp(level - 1, 0, static_cast<int>(N) - 1);
        return table[static_cast<std::size_t>(at)];
    }
    std::string location() const;
    int count(const engine::Ref<ui::UIPopupList>& popup) const;
    void fail(const std::string& key, std::optional<std::string> argument = std::nullopt, bool pause = false);
    void resume(const std::string& key);
    void setCameraOn(bool on);
    std::string levelsText() const;
};

} // namespace game

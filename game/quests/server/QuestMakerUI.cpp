/*
 * Runs the form in which a player writes a quest and sends it to the server. start finds the
 * widgets by name and picks a level, and update rebuilds the coloured story text and its preview
 * from the input. Saving goes through onSaveClicked, a confirmation, confirmSubmit, onNameAnswer
 * and onSubmitted, one server round trip for the name and one for the quest. The form is locked
 * from confirmSubmit on, and each way out of the later steps has to unlock it.
 */
#include "quests/QuestMakerUI.h"

#include "core/ZELUtil.h"
#include "items/SpecialItems.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "net/UnAuthedNetwork.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Random.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

#include <charconv>

namespace game {

namespace {

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The whole text must be the number: "12" gives 12, while "12a", "+5", an empty text and a value
// too large for int give nothing.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Blank entries are dropped, so "1, 5,,10" becomes "1", "5" and "10". A comma at the end leads to
// one more pass with an empty part, which is skipped.
std::vector<std::string> splitLevels(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t cut = text.find(',', start);
        std::string part = trim(std::string_view(text).substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (!part.empty()) out.push_back(std::move(part));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    return out;
}

// A missing object or component gives an empty reference, which is why the widgets are tested
// before each use.
template <class T>
engine::Ref<T> named(engine::Engine& engine, const char* name) {
    engine::GameObject* object = engine.find(name);
    return engine::Ref<T>(object ? object->getComponentInChildren<T>(true) : nullptr);
}

// Square brackets mark colour codes in the text that update builds, so typed ones become spaces
// and cannot be taken for such a code.
std::string withoutBrackets(std::string text) {
    for (char& c : text)
        if (c == '[' || c == ']') c = ' ';
    return text;
}

} // namespace

void QuestMakerUI::start() {
    AbstractUI::start();
    player = ZELUtil::getPlayer();
    allowedLevels = splitLevels(UnAuthedNetwork::questGiverLevels);
    const PlayerAttackComponent* p = player.get();
    isOfficial = p && (p->adminLevel == -1 || p->adminLevel == -5);
    if (!isOfficial && !allowedLevels.empty()) {
        // The upper bound is exclusive, so the result is a valid index. An entry that is no number
        // leaves level as it was.
        const int at = engine().random().range(0, static_cast<int>(allowedLevels.size()));
        level = wholeNumber(allowedLevels[static_cast<std::size_t>(at)]).value_or(level);
    }
    questNameInput = named<ui::UIInput>(engine(), "questNameInput");
    levelInput = named<ui::UIInput>(engine(), "levelInput");
    boyCountPopup = named<ui::UIPopupList>(engine(), "boyCountPopup");
    girlCountPopup = named<ui::UIPopupList>(engine(), "girlCountPopup");
    zombieCountPopup = named<ui::UIPopupList>(engine(), "zombieCountPopup");
    manCountPopup = named<ui::UIPopupList>(engine(), "manCountPopup");
    womanCountPopup = named<ui::UIPopupList>(engine(), "womanCountPopup");
    locationPopup = named<ui::UIPopupList>(engine(), "locationPopup");
    storyTextInput = named<ui::UIInput>(engine(), "storyTextInput");
    previewLabel = named<ui::UILabel>(engine(), "previewValue");
    makerCamera = named<ui::UICamera>(engine(), CAMERA);
    if (ui::UILabel* preview = previewLabel.get()) preview->maxLineWidth = ZELUtil::toUiUnits(transform(), PREVIEW_WIDTH);
    if (ui::UIInput* input = levelInput.get()) input->setValue(std::to_string(level));
}

void QuestMakerUI::update() {
    const ui::UIInput* story = storyTextInput.get();
    // A blank input leaves the last storyText and preview standing.
    if (!story || trim(story->value()).empty()) return;
    storyText = "[00ff00]" + GameStart::loggedInUserName + "==>[-] " +
                (isOfficial ? "([F5B800]Official Quest[-])  " : "([7094FF]Made by player[-])  ") + cleanStory();
    if (ui::UILabel* preview = previewLabel.get()) {
        std::string shown = storyText;
        // The sent text keeps "==>" as its separator and only the preview shows a colon. The loop
        // ends because the colon cannot form a new "==>".
        for (std::size_t at; (at = shown.find("==>")) != std::string::npos;) shown.replace(at, 3, ":");
        preview->setText(shown);
    }
}

std::string QuestMakerUI::cleanStory() const {
    const ui::UIInput* story = storyTextInput.get();
    return story ? trim(withoutBrackets(story->value())) : std::string();
}

std::string QuestMakerUI::questName() const {
    const ui::UIInput* name = questNameInput.get();
    return name ? trim(name->value()) : std::string();
}

std::string QuestMakerUI::location() const {
    const ui::UIPopupList* popup = locationPopup.get();
    return popup ? popup->value() : std::string();
}

// A missing list or a choice that is no number counts as 0 enemies.
int QuestMakerUI::count(const engine::Ref<ui::UIPopupList>& popup) const {
    const ui::UIPopupList* list = popup.get();
    return list ? wholeNumber(trim(list->value())).value_or(0) : 0;
}

std::string QuestMakerUI::levelsText() const {
    std::string out;
    for (const std::string& l : allowedLevels) out += (out.empty() ? "" : ", ") + l;
    return out;
}

void QuestMakerUI::fail(const std::string& key, std::optional<std::string> argument, bool pause) {
    if (ZELUtil* util = ZELUtil::getInstance())
        util->showMessage(std::vector<std::string>{key}, nullptr, true, pause, std::move(argument));
}

// The checks run in order and the first failure shows its message and leaves; nothing is sent
// before the player confirms.
void QuestMakerUI::onSaveClicked() {
    if (!isInputable()) return;
    const std::string name = questName();
    if (name.size() < MIN_NAME) return fail("badQuestName");
    if (!ZELUtil::isAllowedText(name)) return fail("alphaNumOnly");

    const std::string levelText = levelInput ? trim(levelInput->value()) : std::string();
    const std::optional<int> parsed = wholeNumber(levelText);
    if (!parsed) {
        // The unreadable entry is replaced in the input only; the level field keeps its last
        // accepted value.
        if (ui::UIInput* input = levelInput.get()) input->setValue("0");
        return fail("levelRangeError", levelsText(), true);
    }
    // Levels are compared as text, so "05" does not match a listed "5" although both parse to 5.
    const bool listed = std::find(allowedLevels.begin(), allowedLevels.end(), levelText) != allowedLevels.end();
    // Below 1 the enemy tables have no entry, whoever writes the quest.
    if ((!isOfficial && !listed) || *parsed < 1) return fail("levelRangeError", levelsText(), true);
    level = *parsed;

    const int total = count(boyCountPopup) + count(girlCountPopup) + count(zombieCountPopup) + count(manCountPopup) +
                      count(womanCountPopup);
    // Both limits are themselves allowed: a total equal to the minimum or the maximum passes.
    if (total < getMinEnemies()) return fail("tooFewEnemiesForQuest", std::to_string(getMinEnemies()));
    if (total > getMaxEnemies()) return fail("tooManyEnemiesForQuest", std::to_string(getMaxEnemies()));

    const std::string where = location();
    if (where.empty() || where == NO_LOCATION) return fail("selectLocation");

    // Measured after brackets are blanked and the ends trimmed, the same form update puts into
    // storyText: "[a]" counts as one character.
    const std::string story = cleanStory();
    if (story.size() < MIN_STORY) return fail("badStory");
    if (!ZELUtil::isAllowedText(story)) return fail("alphaNumOnly");
    if (story.size() > MAX_STORY) return fail("textTooLong");

    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<QuestMakerUI> self(this);
    util->showConfirmation(std::vector<std::string>{"submitWarning1", "submitWarning2"},
                           [self] { if (QuestMakerUI* s = self.get()) s->confirmSubmit(); }, nullptr)
        .setBlocking(true);
}

void QuestMakerUI::setCameraOn(bool on) {
    if (ui::UICamera* camera = makerCamera.get()) camera->setEnabled(on);
}

void QuestMakerUI::resume(const std::string& key) {
    setCameraOn(true);
    setInputable(true);
    fail(key);
}

void QuestMakerUI::confirmSubmit() {
    PlayerAttackComponent* p = player.get();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    // Tested before the form is locked, so leaving here keeps it usable.
    if (!hub) {
        engine::Log::warning("no network hub to check the quest name");
        return;
    }
    // Input stays locked while the server is asked, so a second save cannot start; onNameAnswer or
    // onSubmitted gives it back.
    setInputable(false);
    setCameraOn(false);
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("checkingQuestName");
    engine::Ref<QuestMakerUI> self(this);
    hub->checkQuestName(questName(), [self](bool timedOut, const gs::Object* answer) {
        if (QuestMakerUI* s = self.get()) s->onNameAnswer(timedOut, answer);
    });
}

void QuestMakerUI::onNameAnswer(bool timedOut, const gs::Object* answer) {
    PlayerAttackComponent* p = player.get();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (timedOut || !answer || !hub) {
        // No verdict: the form is the player's again.
        setCameraOn(true);
        setInputable(true);
        return;
    }
    // An answer without the "good" field counts as a refusal.
    if (!answer->getBool("good").value_or(false)) return resume("questNameUsed");
    setCameraOn(false);
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("submittingQuest");
    const std::string where = location();
    // The location is appended just before sending. update assigns storyText afresh instead of
    // adding to it, so a further attempt does not carry the earlier location along.
    storyText += "==>[00ff00]Location - [-] [00ffff]" + where + "[-] (Look on your map to find the quest location)";
    engine::Ref<QuestMakerUI> self(this);
    // hub can be set only when p is, so p needs no test of its own here.
    hub->submitQuest(isOfficial, questName(), storyText, where, level, count(boyCountPopup), count(girlCountPopup),
                     count(zombieCountPopup), count(manCountPopup), count(womanCountPopup), p->getCharacterSettings(),
                     [self](bool t, const gs::Object* a) { if (QuestMakerUI* s = self.get()) s->onSubmitted(t, a); });
}

void QuestMakerUI::onSubmitted(bool timedOut, const gs::Object* answer) {
    // Without a verdict the form is unlocked with no message, and the item is not spent.
    if (timedOut || !answer) {
        setCameraOn(true);
        setInputable(true);
        return;
    }
    if (!answer->getBool("good").value_or(false)) return resume("questNameUsed");
    const bool ignored = answer->getBool("ignored").value_or(false);
    ZELUtil* util = ZELUtil::getInstance();
    engine::Ref<QuestMakerUI> self(this);
    if (util)
        util->showMessage(std::vector<std::string>{"questSubmitted"},
                          [self, ignored] { if (QuestMakerUI* s = self.get()) s->onSubmittedClosed(ignored); }, true,
                          true, std::nullopt);
    // The item is used up as soon as the server accepts, not when the message is closed, and the
    // player is saved afterwards so that the save includes the spending. A form opened without an
    // item skips both.
    if (makerItem) {
        onQuestSaved();
        if (PlayerAttackComponent* p = player.get()) p->save(std::nullopt, nullptr);
    }
}

// Unlocks the form before leaving it, since it has been locked since confirmSubmit. An ignored
// quest closes the same way but is not reported to the score.
void QuestMakerUI::onSubmittedClosed(bool ignored) {
    setInputable(true);
    closeAndReOpenPreviousUI();
    if (!ignored) PlatformServices::reportQuestCreationsScore();
}

void QuestMakerUI::onQuestSaved() {
    // Falls back to the current player when the one stored at start is gone.
    PlayerAttackComponent* p = player ? player.get() : ZELUtil::getPlayer();
    if (QuestMaker* item = makerItem.get(); item && p) item->spendForQuest(*p);
}

// Button clicks arrive as message names; those not handled here go on to the base class.
bool QuestMakerUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSaveClicked") {
        onSaveClicked();
        return true;
    }
    if (message == "onCancelClicked") {
        onCancelClicked();
        return true;
    }
    return AbstractUI::onMessage(message, arg);
}

} // namespace game

#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ui {
class UIInput;
class UILabel;
} // namespace ui

namespace game {

// The screen on which the player starts a forum topic or replies in one. Short and disallowed texts are
// refused with a word; posting too often in a short while is dropped, and then blocked for the run.
class ForumComposerUI : public AbstractUI {
public:
    static constexpr int MIN_LENGTH = 3;
    // Within a window of this many seconds, from the first post after a reset, two posts go out.
    static constexpr float POST_WINDOW_SECONDS = 30;

    engine::Ref<ui::UIInput> topicInput, bodyInput;
    engine::Ref<ui::UILabel> previewLabel;
    std::string category;
    std::int64_t topicCreationDate = 0;
    bool isNewTopic = false;

    // Shared by every opening of the composer for the whole run.
    static inline int postCount = 0;
    static inline bool resetScheduled = false;
    static inline bool postingBlocked = false;
    static void resetRun() {
        postCount = 0;
        resetScheduled = false;
        postingBlocked = false;
    }

    void init(std::string forumCategory, std::int64_t creationDate, std::optional<std::string> subject, bool newTopic);
    void onSaveClicked();
    void onCloseClicked();

    void awake() override;
    void update() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ForumComposerUI>& s) { describeScreen(s); }
};

} // namespace game

#pragma once

#include "ui/GenericListUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Graphics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace game {

// One line of a forum list: a category, a topic or a post (the post layout, `isForumPostItem`). Its texts
// are the server's and show as they are; only a header row's column titles are looked up as keys.
class ForumItem : public GenericListItem {
public:
    using Action = std::function<void()>;
    // The game master's account name, shown in its own colours wherever a row names it.
    static constexpr const char* GAME_MASTER = "ZEL Playworks";

    bool isForumPostItem = false;
    engine::Ref<ui::Text> itemLabel, contentLabel, authorLabel, postCountLabel, dateLabel;
    std::string id;
    std::string range;
    std::int64_t creationDate = 0;
    Action onClickEvent;
    Action onClickEvent2;

    void setRow(std::string rowId, const std::string& item, const std::string& content, const std::string& date,
                const std::string& author, const std::string& postCount, std::int64_t created, std::int32_t rowRange);
    void onClick();
    void onClick2();
    std::string toString() const { return range; }

    // The text a label shows for a name: the game master's form, else the name itself.
    static std::string nameForm(const std::string& name);

    void awake() override;
    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ForumItem>& s) {
        describeRow(s);
        s.field("isForumPostItem", &ForumItem::isForumPostItem);
    }
};

} // namespace game

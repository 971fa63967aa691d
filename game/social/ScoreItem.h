#pragma once

#include "ui/GenericListUI.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

// A three-column row of the paged list (a name and two values); a header row shows column titles in
// white. Clicks go through the row's owner gate like every list row; a row without an action shows no
// button.
class ScoreItem : public GenericListItem {
public:
    static constexpr const char* TEMPLATE = "ScoreItem";
    static constexpr const char* TEMPLATE2 = "ScoreItem2";
    static constexpr const char* NAME_LABEL = "leftHolder/ClanLabel";
    static constexpr const char* SECOND_LABEL = "rightHolder/BeatDownsLabel";
    static constexpr const char* THIRD_LABEL = "rightHolder/WinsLabel";

    engine::Ref<ZELText> nameLabel;
    engine::Ref<ZELText> thirdLabel;
    engine::Ref<ZELText> secondLabel;
    std::string rowName;
    std::string rowKey;
    std::function<void()> onClickEvent;

    // Fills the three columns, each translated; the key names the row for its click action.
    void setRow(std::string_view key, std::string_view name, std::string_view second, std::string_view third);
    void onClick();
    // The row's key.
    std::string toString() const { return rowKey; }

    void awake() override;
    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ScoreItem>& s) { describeRow(s); }
};

} // namespace game

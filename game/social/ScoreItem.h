#pragma once

#include "ui/GenericListUI.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

// A three-column row of the paged list (a name and two values); a header row shows column titles in the
// header colours. Clicks go through the row's owner gate like every list row.
class ScoreItem : public GenericListItem {
public:
    static constexpr const char* TEMPLATE = "ScoreItem";
    static constexpr const char* NAME_LABEL = "Background/NameLabel";
    static constexpr const char* VALUE2_LABEL = "Background/Value2Label";
    static constexpr const char* VALUE1_LABEL = "Background/Value1Label";

    std::string key;
    engine::Ref<ZELText> nameLabel;
    engine::Ref<ZELText> value2Label;
    engine::Ref<ZELText> value1Label;
    std::function<void()> onClickEvent;

    // Fills the three columns, each translated; the key names the row for its click action.
    void setRow(std::string_view rowKey, std::string_view name, std::string_view value2, std::string_view value1);
    void onClick();

    void awake() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ScoreItem>& s) { describeRow(s); }
};

} // namespace game

#pragma once
// One row of a clan's member list: the member with the admin and co-leader marks; the clan's leader gets
// buttons to change them and to remove the member, everyone the member's profile.

#include "ui/GenericListUI.h"

#include <engine/Ref.h>

#include <string>

namespace game {

class ZELText;

class ClanMemberItem : public GenericListItem {
public:
    static constexpr const char* ADMIN_LABEL = "rightHolder/AdminButton/Label";
    static constexpr const char* DELETE_LABEL = "rightHolder/DeleteButton/Label";
    static constexpr const char* NAME_LABEL = "leftHolder/MemberInfoButton/Label";
    static constexpr const char* CO_LEADER_LABEL = "rightHolder/CoLeaderButton/Label";
    static constexpr const char* WAIT_TEXT = "Wait...";

    bool isAdmin = false;
    bool isCoLeader = false;
    engine::Ref<ZELText> adminLabel, deleteLabel, nameLabel, coLeaderLabel;
    std::string clan;

    void setAdmin(bool admin);
    void setCoLeader(bool coLeader);
    void setMemberName(const std::string& name);
    // The member's name.
    std::string toString() const;

    void onToggleAdminClicked();
    void onToggleCoLeaderClicked();
    void onDeleteMemberClicked();
    void onMemberInfoClicked();

    void awake() override;
    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ClanMemberItem>& s) { describeRow(s); }

private:
    void bind();
    void toggle(bool adminButton);
    GenericListUI* list() const;
    bool bound = false;
    std::string memberName;
};

} // namespace game

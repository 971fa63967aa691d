#pragma once
// The clan screen: founding a clan, its description, leader, wins and beat-downs, the member list, the
// shout-out to all members and deleting the clan. Opened by the clan master item; the read-only view
// (ClanBadgeUI) builds on it.

#include "ui/AbstractUI.h"
#include "ui/GenericListUI.h"

#include <engine/Ref.h>

#include <optional>
#include <string>

namespace gs {
class Object;
}
namespace ui {
class InputField;
}

namespace game {

class ZELText;

class ClanMasterUI : public AbstractUI {
public:
    static constexpr std::size_t MIN_NAME_LENGTH = 3;
    static constexpr std::size_t MIN_DESCRIPTION_LENGTH = 25;
    static constexpr const char* SAVE_BUTTON = "SaveClanButton";
    static constexpr const char* DELETED_TEXT = "This clan has been deleted...";

    engine::Ref<ui::InputField> descriptionInput;
    engine::Ref<ui::InputField> nameInput;
    engine::Ref<ZELText> previewLabel;
    engine::Ref<engine::GameObject> membersButton;
    engine::Ref<engine::GameObject> deleteButton;
    engine::Ref<engine::GameObject> saveButton;
    engine::Ref<ZELText> beatdownsLabel;
    engine::Ref<ZELText> winsLabel;
    // The leader as the server reported it; none until the clan's data arrived.
    std::optional<std::string> owner;
    engine::Ref<ZELText> ownerLabel;
    // The clan shown; empty while founding.
    std::string clan;
    engine::Ref<engine::GameObject> shoutOutButton;

    void setClan(const std::string& name) { clan = name; }

    // Which buttons and inputs the viewer may use.
    virtual void refreshButtons();
    void start() override;
    void update() override;

    void onClanInfo(const gs::Object& answer);
    // The first failing check's message key; none when the texts may be saved.
    static std::optional<std::string> checkTexts(const std::string& name, const std::string& description);
    // A clan change the server made: its answer says "status" true.
    static bool answerStatus(const gs::Object* answer);

    void onSaveClicked();
    void onMembersClicked();
    void onShoutOutClicked();
    void onDeleteClanClicked();
    void onCloseClicked();

    // The member list's page provider.
    void getItems(GenericListUI::ItemsCallback callback, int page, GenericListUI* list);

    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ClanMasterUI>& s) { describeScreen(s); }

protected:
    void bindWidgets();
    void closeScreen();

private:
    void onSaved(const std::string& name, const gs::Object* answer);
    void setSaveLabel(const std::string& text);
    void onOwnClanGone();
};

} // namespace game

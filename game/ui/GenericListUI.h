#pragma once

#include "items/VorlikItem.h"
#include "ui/AbstractUI.h"
#include "ui/ZELText.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <engine/world/Camera.h>
#include <ui/Controls.h>
#include <ui/Geometry.h>
#include <ui/LayoutMath.h>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class GenericListUI;

// The base of list rows; a row ignores clicks while its owner screen takes no input.
class GenericListItem : public ZELObject {
public:
    bool isHeader = false;   // column titles: a page of one header counts as empty
    engine::Ref<AbstractUI> ownerUI;
    std::any data;           // free data of the provider

    void setOwnerUI(AbstractUI* screen) { ownerUI = screen; }
    // False while the owner exists and takes no input.
    bool acceptsClick() const { return !AbstractUI::exists(ownerUI) || ownerUI->isInputable(); }

    template <class T>
    static void describeRow(engine::Schema<T>& s) {
        s.field("isHeader", &GenericListItem::isHeader);
    }
    static void describe(engine::Schema<GenericListItem>& s) { describeRow(s); }
};

// A row that is a button with a main label, optional second and count labels and a 3D item icon.
class ButtonListItem : public GenericListItem {
public:
    using Action = std::function<void()>;
    static constexpr const char* ICON_LAYER = "uiItem";
    // The general item placeholder (most items; weapons and move upgrades name their own).
    static constexpr const char* DEFAULT_PLACEHOLDER = "ObjectPlaceHolder2";

    engine::Ref<VorlikItem> iconItem;
    engine::Ref<ZELText> mainLabel;
    engine::Ref<ZELText> secondLabel;
    engine::Ref<ZELText> countLabel;
    Action onClickEvent;
    ui::Vec2 cellSize{1000, 100};   // the grid cell of button rows

    void setLabel(std::string_view text, Action callback);
    void setSecondLabel(std::string_view text);
    void setCount(std::string_view text);
    // A display copy of the item under "IconBG/" + the item's placeholder name on the icon layer; returns the copy.
    VorlikItem* setIconItem(VorlikItem& item);
    void onClick();

    void awake() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ButtonListItem>& s) {
        describeRow(s);
        s.field("cellSize", &ButtonListItem::cellSize);
    }
};

// The paged list screen. Its opener sets the provider; the screen asks it for page 0 at its start step and
// for the next or previous page on "more" and "less", and shows the rows it hands back. An empty page marks
// the end: "more" goes and the page number steps back.
class GenericListUI : public AbstractUI {
public:
    using ItemsCallback = std::function<void(const std::vector<GenericListItem*>& rows)>;
    using ItemProvider = std::function<void(ItemsCallback onGotItems, int pageNumber, GenericListUI* listUI)>;
    using Callback = std::function<void()>;

    static constexpr const char* TITLE_PATH = "Panel/Header/GenericListTitleLabel";
    static constexpr const char* MORE_PATH = "Panel/Footer/GenericListUIMoreButton";
    static constexpr const char* LESS_PATH = "Panel/Footer/GenericListUILessButton";
    static constexpr const char* ACTION_PATH = "Panel/Header/GenericListUIActionButton";
    static constexpr const char* CLOSE_PATH = "Panel/Header/GenericListUICloseButton";
    static constexpr float Y_PADDING_DELAY = 0.02f;

    ItemProvider getItems;
    std::any optionalParamsForGetItems;
    std::function<void(const std::any&)> optionalDelegateForGetItems;
    engine::Ref<engine::GameObject> draggablePanel;
    engine::Ref<ZELText> titleLabel;
    engine::Ref<ui::Button> moreButton;
    engine::Ref<ui::Button> lessButton;
    engine::Ref<ui::Button> actionButton;
    engine::Ref<ui::Button> closeButton;
    Callback actionCallback;
    Callback onCloseClickedEvent;
    Callback onOverrideCloseClickedEvent;
    engine::Ref<ui::Scrollbar> scrollbar;
    int pageNumber = 0;
    bool disablePaging = false;
    bool disableCloseButton = false;
    bool gridYSpacingSet = false;
    bool listYSpacingSet = false;
    bool xSpacingSet = false;
    bool hasButtonRows = false;
    engine::Ref<engine::Camera> itemCamera;

    void loadFirstPage();
    void showItems(const std::vector<GenericListItem*>& rows);
    void onNextClicked();
    void onBackClicked();
    void onActionClicked();
    void onCloseClicked();
    void setTitle(std::string_view text);
    void setActionButton(std::string_view label, Callback callback);

    void setColumns(int count);
    void setXSpacing(float x);
    void setYPadding(float y);
    void setChildAlignment(ui::TextAnchor alignment);
    void setItemScale(float scale);
    void fitGridCells();

    // The rows on the panel now (those going at the end of the frame left out).
    std::vector<GenericListItem*> rows() const;
    static bool isButtonRowName(std::string_view name);

    void awake() override;
    void onEnable() override;
    void start() override { loadFirstPage(); }
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    // Also the fields of every list screen built on this one.
    template <class T>
    static void describe(engine::Schema<T>& s) {
        describeScreen(s);
        s.field("draggablePanel", &GenericListUI::draggablePanel)
            .field("itemCamera", &GenericListUI::itemCamera)
            .field("disablePaging", &GenericListUI::disablePaging)
            .field("disableCloseButton", &GenericListUI::disableCloseButton);
    }

private:
    // Asks the provider for `page`; only the answer to the latest request is shown.
    void request(int page);
    std::uint64_t lastRequest_ = 0;
};

} // namespace game

#pragma once

#include "items/ItemClasses.h"
#include "items/VorlikItem.h"
#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ui {
class UIButtonMessage;
class UIPanel;
}

namespace game {

class PlayerAttackComponent;
class StoreUIItemSet;

// An item class as a list category: whether an item's section type is that class or derives from it.
struct ItemType {
    const std::type_info* type = nullptr;
    bool (*admits)(const VorlikItem& item) = nullptr;
    // Whether `EquipmentItem`, the section of flagged misc items, is this class or derives from it.
    bool coversEquipment = false;

    template <class T>
    static ItemType of() {
        return {&typeid(T), [](const VorlikItem& item) { return dynamic_cast<const T*>(&item) != nullptr; },
                std::is_base_of_v<T, EquipmentItem>};
    }
    // For the item's section type (`VorlikItem::getSectionType`).
    bool holdsSectionOf(const VorlikItem& item) const;
};

// The base of the screens that list items in rows, each with a turning preview, the item's name, a price
// and a count text; a detail panel for the picked item; a category filter; and closing with a save.
// What is listed, the row texts, where a row's message goes and what acting on an item means belong to the
// subclass.
class AbstractInventoryUI : public AbstractUI {
public:
    using SelectItemOverride = std::function<void(VorlikItem&)>;

    static constexpr const char* UI_ITEM_LAYER = "uiItem";
    static constexpr const char* UNTAGGED_ITEM_LAYER = "Untagged";
    static constexpr const char* ROW_TEMPLATE = "StoreItem";
    static constexpr double DESCRIPTION_WIDTH = 0.65;

    engine::Ref<VorlikItem> selectedItem;
    engine::Ref<ui::UIPanel> descriptionPanel;
    engine::Ref<engine::GameObject> scrollCamera;
    engine::Ref<engine::GameObject> introLabel;
    engine::Ref<engine::GameObject> titleLabel;
    engine::Ref<StoreUIItemSet> promoItemSet;
    engine::Ref<PlayerAttackComponent> player;
    std::vector<engine::Ref<VorlikItem>> itemList;
    // None until a category is chosen: a rebuild before that lists every item.
    std::optional<std::vector<ItemType>> typeFilter;
    bool excludeTypes = false;
    glm::vec3 cameraStartPosition{0.0f};
    bool sortByOrder = false;
    bool sortByPrice = false;
    SelectItemOverride onOverridedSelectItem;

    AbstractInventoryUI();

    // ---- what subclasses decide
    virtual void filterMisc();
    // Sorts the list by store order or by money price (order wins when both are set).
    virtual std::vector<VorlikItem*> filterItems(std::vector<VorlikItem*> items);
    virtual bool isItemShown(const VorlikItem& item) { (void)item; return true; }
    virtual std::string priceText(const VorlikItem& item) = 0;
    // None disables the row's count label.
    virtual std::optional<std::string> countText(const VorlikItem& item) = 0;
    virtual void bindRowButton(ui::UIButtonMessage& button, engine::GameObject& preview, engine::GameObject& listed) = 0;
    virtual std::string rowClickFunctionName() = 0;
    virtual std::vector<VorlikItem*> getItems() = 0;
    virtual void onItemClicked(VorlikItem* item) = 0;
    virtual void showItemDetails();
    virtual void setIntroVisible(bool show);
    // Closes with saving.
    virtual void close();

    // ---- operations
    void setIntroLabel(const std::string& text);
    void setTitleLabel(const std::string& text);
    std::string getTitleText() const;
    void filterWeapons();
    void filterArmor();
    void refreshItemList(bool resetCamera);
    void selectItem(VorlikItem& item);
    void confirmSelectItem();
    void hideItemDetails();
    // Publishes and saves the player first when asked to and the game runs on the server.
    virtual void close(bool save);

    // Whether the item passes the category filter (promotional and retro items always do).
    bool passesCategory(const VorlikItem& item) const;
    bool isDescriptionShown() const;
    // The object of that name anywhere under the screen, inactive ones included.
    engine::GameObject* findUnder(std::string_view name) const;

    // ---- engine steps
    void awake() override;
    void update() override;
    void onDestroy() override;
    // Button messages of the template.
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    template <class T>
    static void describeInventoryScreen(engine::Schema<T>& s) {
        describeScreen(s);
        s.field("sortByOrder", &AbstractInventoryUI::sortByOrder).field("sortByPrice", &AbstractInventoryUI::sortByPrice);
    }

protected:
    // The rows made by the last rebuild.
    int rowCount_ = 0;
};

} // namespace game

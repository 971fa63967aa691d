#pragma once

#include "ui/AbstractUI.h"
#include "ui/GenericListUI.h"
#include "world/interaction/InteractiveObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string>

namespace ui {
class InputField;
class Text;
} // namespace ui

namespace game {

class VorlikItem;

// The home's storage locker: a menu to take stored items out (a paged list the server fills) or to put one of
// the player's items in. Only whoever may change the home opens it.
class StorageInteraction : public Interaction {
public:
    static constexpr int SORT_NEWEST = 1;
    static constexpr int SORT_INDEX = 3;
    static constexpr const char* ROW_TEMPLATE = "ButtonListItem3";

    int listSortMode = SORT_NEWEST;

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    bool isNetworked() const override { return false; }
    void getStorageList(GenericListUI::ItemsCallback callback, int page, GenericListUI* list);
    void initSortButton(GenericListUI& list);
    void onTakeClicked();
    void onPutClicked();

    static void describe(engine::Schema<StorageInteraction>& s) { describeInteraction(s); }
};

// One item (or part of a stack, at most 100) going into the locker.
class StoragePutUI : public AbstractUI {
public:
    static constexpr int MAX_COUNT = 100;

    engine::Ref<ui::Text> itemLabel;
    engine::Ref<ui::InputField> countInput;
    engine::Ref<ui::Text> statsLabel;
    engine::Ref<VorlikItem> item;        // the display copy, a child of the screen
    engine::Ref<VorlikItem> sourceItem;  // the player's own item

    void setItem(VorlikItem& picked);
    void onSellClicked();

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<StoragePutUI>& s) { describeScreen(s); }
};

// One stored item coming out of the locker.
class StorageGetUI : public AbstractUI {
public:
    engine::Ref<ui::Text> itemLabel;
    engine::Ref<ui::Text> statsLabel;
    engine::Ref<VorlikItem> item;  // the stored item's display copy, owned by the row that opened the screen
    engine::Ref<GenericListUI> storageList;  // the list that shows page 0 again after a take

    void onBuyClicked();

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<StorageGetUI>& s) { describeScreen(s); }
};

void registerStorageTypes();

} // namespace game

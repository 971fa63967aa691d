#pragma once

#include "ui/GenericListUI.h"

#include <gswire/Value.h>

#include <optional>
#include <string>
#include <string_view>

namespace game {

class VorlikItem;

// The trade list screen opened on an accepted trade (template "TradeUI"). The server keeps the trade; the
// screen polls it once a second after each answer and rebuilds its rows only when the server says so.
class TradeUI : public GenericListUI {
public:
    static constexpr float REFRESH_DELAY = 1.0f;
    static constexpr const char* ROW_TEMPLATE = "ButtonListItem3";

    engine::Ref<engine::GameObject> waitingBox;
    engine::Ref<ZELText> waitingLabel;
    engine::Ref<ZELText> timerLabel;
    int modCount = 0;
    bool isCommitted = false;
    bool committedByMe = false;
    bool isClosing = false;
    std::string partner;
    std::optional<gs::Object> lastRefresh;

    void setPartner(std::string_view name) { partner = std::string(name); }
    void getList(ItemsCallback callback, int page, GenericListUI* list);
    void closeAndReOpenPreviousUI() override;
    // One refresh answer (the loop's step 2 onwards); public for the hub-less paths of the tests.
    void onRefreshAnswer(bool timedOut, const gs::Object* answer);
    // The pick test of "Add Item": currency stacks, or items that may go to auction and be sold and repaired.
    static bool isTradable(const VorlikItem& item);

    void awake() override;
    void onDestroy() override;

    static void describe(engine::Schema<TradeUI>& s) { GenericListUI::describe(s); }

private:
    void scheduleRefresh();
    void showOptions();
    void onAddItem();
    void onAcceptTrade();
    bool refreshScheduled_ = false;
};

} // namespace game

#pragma once

#include "ui/AbstractUI.h"
#include "ui/GenericListUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gs {
class Object;
}

namespace game {

class AttackComponent;

// The in-game computer screen. It also holds, for the whole run, the store or auction house it currently
// shows, which the auction requests name, and the small prompts other features open through it. An object
// that is never shown is valid: it only keeps the state of the pages it opened.
class ComputerUI : public AbstractUI {
public:
    static constexpr const char* CRAFT_TITLE = "Craft Items";
    static constexpr const char* MARKET_TITLE = "Market Place";
    static constexpr const char* LOADING_TITLE = "Loading...";
    static constexpr const char* MARKET_LIST_TEMPLATE = "GenericListUI_Market";
    static constexpr const char* MARKET_SEARCH_FIELD = "MarketSearchInputField";
    static constexpr const char* MARKET_ROW_TEMPLATE = "ButtonListItem4";
    static constexpr const char* SPECIAL_DEALER = "specialDealer";
    static constexpr const char* HOUSE_STORE = "houseStore";
    // Taps right after the screen shows are ignored this long.
    static constexpr float INPUT_DELAY = 0.75f;

    // ---- page state of this object
    std::string selectedCraftCategory;
    // Never set: the statistics requests carry no kind at all.
    std::optional<std::string> killStatPrefix;
    int killStatSortMode = 0;
    std::string killStatKey = "killcount_";
    engine::Ref<GenericListUI> indiKillStatListUI;
    std::string indiKillStatPlayer;
    std::string indiKillStatKey;
    int indiKillStatSortMode = 0;
    std::string forumCategory;
    engine::Ref<GenericListItem> forumTopic;

    // ---- run-wide
    static inline bool showStartedTournaments = false;
    // The number of the last human check, as decimal text.
    static inline std::string captchaCode;
    static constexpr int CAPTCHA_MIN = 1324;
    static constexpr int CAPTCHA_MAX = 9422;
    // The crafting categories the server settings name.
    static inline std::vector<std::string> craftCategory;
    static inline std::string storeId;
    // The market list shows a dealer's fixed stock rather than the player market.
    static inline bool isStaticStore = false;
    // 1 by date (newest first), 2 by price, 3 recipe index.
    static inline int listSortMode = 1;
    static inline float lastWarRequestTime = -100;

    // ---- buttons of the screen
    void onStoreClicked();
    void onHouseClicked();
    static void onShopClicked();
    static void onBuyClicked();
    static void onSellClicked();
    void onHelpClicked();
    void onLunchMoneyClicked();
    void onBeatDownsClicked();
    void onLeaderBoardsClicked();
    void onCloseClicked();

    // ---- market pages
    static void getMarketMenu(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    static void getAuctionList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    static void initAuctionSortButton(GenericListUI* listUI);

    // ---- prompts
    // Asks the server whether a typed name exists; the found action gets the name as the server keeps it.
    static void showFindPlayerUI(std::function<void(const std::string&)> onFound, std::function<void()> onNotFound);
    // Asks the player to type a random number; the action runs only when it is typed exactly.
    static void testCaptcha(std::function<void()> onSuccess);

    // The crafting categories, on a new list screen.
    void onCraftClicked();
    void getCraftButtons(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void onCraftCategoryClicked();
    void getCraftList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    static void initCraftSortButton(GenericListUI* listUI);

    // ---- forum pages
    static constexpr const char* FORUM_ROW_TEMPLATE = "ForumItem";
    static constexpr const char* FORUM_POST_ROW_TEMPLATE = "ForumPostItem";
    void onForumClicked();
    void showForumCategories();
    void onForumCategoryClicked(GenericListUI* categoryList, const std::string& category);
    void onForumTopicClicked(GenericListUI* topicList, GenericListItem* topicRow);
    void onNewTopicClicked();
    void onReplyClicked();
    // Only shapes the pages: the server decides who may post where.
    bool canPostInCategory() const;
    // The topic's id, "_" and its creation date.
    std::string forumTopicKey() const;
    void getForumCategories(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void getForumTopics(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void getForumPosts(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);

    // ---- clan-war declaration
    void onWarableClansClicked();
    void onOnlineMembersCounted(bool timedOut, const gs::Object* answer);
    void getWarableClans(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    // The first local check that holds a declaration back (its message), none when it may be asked for.
    static std::optional<std::string> warRefusal(const AttackComponent& player, float now);
    // The message of a refused war request's "err"; none for codes without one.
    static std::optional<std::string> warErrorKey(std::int32_t err);

    // ---- player-versus-player lists
    static constexpr const char* NO_MATCH_TITLE = "No Match Available...";
    void onBountyHunterClicked();
    void onCreateBountyClicked();
    void onGetBountyListClicked();
    void getBountyList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void onGetDuelListClicked();
    void getDuelList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void onJoinableTournamentListClicked();
    void onSpectateTournamentListClicked();
    static void getTournamentList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);

    // ---- fight statistics and clan scores
    void onKillStatsClicked();
    void getKillStatsMenu(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void showKillStats(const std::string& prefix);
    void initKillStatSortButton(GenericListUI* listUI);
    void getKillStatList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void onIndiKillStatsClicked(const std::string& playerName);
    void initIndiKillStatSortButton(GenericListUI* listUI);
    void getIndiKillStatList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void onClanScoresClicked();
    static void getItems(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    // The list title of a fight kind, overall or for one player.
    static std::string killStatTitle(const std::optional<std::string>& prefix, bool forPlayer);

    // While the server settings' first entry is "0" the market, crafting and bounties stay shut.
    static bool isEconomyOff();

    void onEnable() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<ComputerUI>& s) { describeScreen(s); }

private:
    void enableInput() { setInputable(true); }
    void openTournamentList(bool started);
};

} // namespace game

#pragma once

#include "core/QuestInitializer.h"
#include "world/housing/HomeLayout.h"

#include "engine/Ref.h"

#include <optional>
#include <string>

namespace game {

class FurnitureItem;
class RealEstateItem;

// The set-up of a home scene (a building, a suite or an id-less home): finds the local player's home item,
// decides who may change the home, places the furniture of the layout text and keeps the owner's item
// and the other players in the room up to date.
class OwnedHomeQuestInitializer : public QuestInitializer {
public:
    static constexpr const char* TUTORIAL_KEY = "furnitureTut";
    static constexpr float WATCH_SECONDS = 1.0f;
    static constexpr int HOUSE_PRICE_VIP = 500;

    bool homeItemFound = false;
    engine::Ref<RealEstateItem> homeItem;
    std::string layoutText;
    bool isLeaving = false;
    int canBeBought = 0;
    // Who the server says owns this resident home (400/401); none until it answered.
    std::optional<std::string> homeOwner;

    void setCurrentLevel() override;
    // The scene's objects are numbered only after a layout is loaded.
    void numberInteractiveObjects() override {}
    // Another player's layout message; only the home's owner is followed.
    void onServerData(const gs::Object& message) override;
    void onDestroy() override;
    // The id sent with a purchase; none for an id-less home.
    virtual std::optional<std::string> getHomeId() const { return std::nullopt; }
    void showFurnitureTutorial();

    RealEstateItem* getHomeItem();
    // Whether the local player may change this home: in the room of the own home.
    bool canChangeHome();
    // Replaces the owned furniture by that of the text; false (nothing changed) when the text is not a
    // valid layout. A blank text changes nothing.
    bool loadLayout(const std::string& text);
    void saveLayout(bool saveState);
    void loadLayoutFromHomeItem();
    void onHomeLogin();
    void onLayoutReceived(bool timedOut, const gs::Object* answer);
    void showBuyPrompt();
    void buyHouse();
    // Whether a message of that sender comes from the home's owner.
    bool isFromOwner(const std::string& sender);

    // The layout of the owned pieces standing in the scene now.
    std::vector<layout::Piece> currentPieces() const;

    template <class S>
    static void describe(S& s) {
        QuestInitializer::describe(s);
        s.field("canBeBought", &OwnedHomeQuestInitializer::canBeBought);
    }

protected:
    // The home's record answered by the server: status < 0 unknown, 0 for sale, 1 own, 2 someone else's.
    void takeOwner(const gs::Object& answer);
    void startWatchIfOwner();
    void watchHomeItem();
    void leaveToHomeBase();
    int homeLoginListener = 0;
};

// A building: no count-down on arrival; its store is the building's.
class BuildingInitializer : public OwnedHomeQuestInitializer {
public:
    void start() override;
    void startInvincibleCountDown() override {}
    std::optional<std::string> getHomeId() const override;
    void onBuildingLogin();
    void onBuildingInfo(const gs::Object& answer);

private:
    int buildingLoginListener = 0;
};

// A suite: no count-down on arrival; always offered when the server has no owner for it.
class SuiteInitializer : public OwnedHomeQuestInitializer {
public:
    void start() override;
    void startInvincibleCountDown() override {}
    std::optional<std::string> getHomeId() const override;
    void onSuiteLogin();
    void onSuiteInfo(const gs::Object& answer);

private:
    int suiteLoginListener = 0;
};

} // namespace game

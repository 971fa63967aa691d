#pragma once

#include "core/QuestInitializer.h"

#include "engine/Ref.h"

#include <optional>
#include <string>

namespace game {

class VorlikItem;

// The set-up of a home scene (a building, a suite or an id-less home). Furniture keeps its saved names,
// and another player's layout changes reach visitors, never the owner.
class OwnedHomeQuestInitializer : public QuestInitializer {
public:
    bool homeItemFound = false;
    // The home as the player's item; none until found.
    engine::Ref<VorlikItem> homeItem;
    std::string layoutText;
    bool isLeaving = false;
    int canBeBought = 0;

    void setCurrentLevel() override;
    void numberInteractiveObjects() override {}
    void onServerData(const gs::Object& message) override;
    void onDestroy() override;
    // The id sent with a purchase; none for an id-less home.
    virtual std::optional<std::string> getHomeId() const { return std::nullopt; }

    // The cached home item while it exists.
    VorlikItem* getHomeItem() const;
    // Whether the local player may change this home: in a room of the own home.
    bool canChangeHome() const;

    template <class S>
    static void describe(S& s) {
        QuestInitializer::describe(s);
        s.field("canBeBought", &OwnedHomeQuestInitializer::canBeBought);
    }
};

// A building: no count-down on arrival; its store is the building's.
class BuildingInitializer : public OwnedHomeQuestInitializer {
public:
    void start() override;
    void startInvincibleCountDown() override {}
    std::optional<std::string> getHomeId() const override;
};

// A suite: no count-down on arrival.
class SuiteInitializer : public OwnedHomeQuestInitializer {
public:
    void start() override;
    void startInvincibleCountDown() override {}
    std::optional<std::string> getHomeId() const override;
};

} // namespace game

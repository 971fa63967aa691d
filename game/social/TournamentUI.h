#pragma once

#include "ui/AbstractUI.h"
#include "ui/GenericListUI.h"

#include <engine/Ref.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gs {
class Object;
}
namespace ui {
class Dropdown;
class InputField;
class Toggle;
}

namespace game {

class ZELText;

// The tournament create screen, and the participants list it builds (waiting or view-only). One
// participants list at a time: opening another resets the list state and ends the older list's refreshes.
class TournamentUI : public AbstractUI {
public:
    static constexpr const char* NO_CURRENCY_PREFIX = "Select";
    static constexpr float REFRESH_SECONDS = 2.0f;
    static constexpr const char* ROW_TEMPLATE = "ButtonListItem2";

    engine::Ref<ZELText> hostValue, prizeValue;
    engine::Ref<ui::InputField> maxPlayersValue, minLevelValue, maxLevelValue, feeValue;
    engine::Ref<ui::Toggle> inviteOnlyCheckbox, noSpecCheckbox;
    engine::Ref<ui::Dropdown> currencyPopup;

    // ---- the participants list shown now
    static inline bool viewOnly = false;
    static inline std::string tournamentName;
    static inline bool loadingShown = false;
    static inline std::vector<std::string> lastParticipants;
    static inline std::int32_t maxPlayers = 0;
    // Counts the lists opened; a refresh of an older list ends.
    static inline std::uint64_t listGeneration = 0;

    void start() override;
    void update() override;
    std::string chosenCurrency() const;
    void onStartClicked();
    void onTournamentCreated(const gs::Object& answer);
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static GenericListUI* showParticipantList(const std::string& name, bool viewOnlyMode);
    static void getPlayerList(GenericListUI::ItemsCallback callback, int page, GenericListUI* list);
    static void doGetPlayerList(GenericListUI::ItemsCallback callback, int page, GenericListUI* list);
    static void handlePlayerList(const std::vector<std::string>& names, GenericListUI::ItemsCallback callback,
                                 GenericListUI* list);

    static void describe(engine::Schema<TournamentUI>& s) { describeScreen(s); }

private:
    void bindWidgets();
    void create(std::int32_t players, std::int32_t fee, std::string currency, bool isPrivate, std::int32_t minLevel,
                std::int32_t maxLevel, bool noSpec);
};

// One tournament's details, with its options: its participants, and joining or watching it.
class TournamentInfoUI : public AbstractUI {
public:
    std::string tournamentName;
    std::int32_t maxParticipants = 0, minLevel = 0, maxLevel = 0, fee = 0;
    std::string currency;
    bool inviteOnly = false, noSpec = false, started = false;

    engine::Ref<ZELText> hostValue, maxPlayersValue, minLevelValue, maxLevelValue, feeValue, prizeValue,
        inviteOnlyValue, noSpecValue;

    void setTournament(std::string name) { tournamentName = std::move(name); }

    void start() override;
    void onTournamentReceived(const gs::Object& answer);
    void onStartClicked();
    void getOptions(GenericListUI::ItemsCallback callback, int page, GenericListUI* list);
    void onShowParticipantsClicked();
    void onJoinClicked();
    void onSpectateClicked();
    void onJoinAnswered(const gs::Object& answer);
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<TournamentInfoUI>& s) { describeScreen(s); }
};

} // namespace game

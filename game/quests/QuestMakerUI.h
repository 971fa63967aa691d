#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>

namespace game {

class QuestMaker;

// The screen where the player writes a quest; the item that opened it pays for each quest saved.
class QuestMakerUI : public AbstractUI {
public:
    engine::Ref<QuestMaker> makerItem;
    // A new quest was saved: one quest maker is spent.
    void onQuestSaved();
    static void describe(engine::Schema<QuestMakerUI>& s) { describeScreen(s); }
};

} // namespace game

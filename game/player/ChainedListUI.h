#pragma once
// A paged option list of the avatar room: a label showing one entry and steps left and right through them.

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <string>
#include <vector>

namespace ui {
class UILabel;
class UIButton;
} // namespace ui

namespace game {

// The ordered entries of one list, known by their names.
class ChainedList : public ZELObject {
public:
    std::vector<std::string> array;
    static void describe(engine::Schema<ChainedList>& s) { s.field("array", &ChainedList::array); }
};

class ChainedListUI : public ZELObject {
public:
    engine::Ref<ChainedList> chainedList;
    int defaultSelection = 0;
    engine::Ref<engine::GameObject> eventTarget;  // none: selections send no message
    std::string method;                            // the message sent with the selected index
    ui::UILabel* label = nullptr;
    ui::UIButton* leftButton = nullptr;   // the first button under the list
    ui::UIButton* rightButton = nullptr;  // the second
    bool selectionMade = false;

    // Finds the label and the buttons and points the buttons' clicks at selectLeft and selectRight.
    void awake() override;
    // The default selection follows a frame later, unless a selection came first.
    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    int selectLeft() { return step(false); }
    int selectRight() { return step(true); }
    // One entry on, wrapping at either end; the new index.
    int step(bool right);
    void select(int index);
    // The first entry named as the label shows; 0 when none is.
    int getSelectedIndex() const;
    std::string getSelected() const;
    const std::vector<std::string>& getEntries() const;
    int indexOfName(const std::string& name) const;
    void applyDefaultSelection();

    static void describe(engine::Schema<ChainedListUI>& s) {
        s.field("chainedList", &ChainedListUI::chainedList)
            .field("defaultSelection", &ChainedListUI::defaultSelection)
            .field("eventTarget", &ChainedListUI::eventTarget)
            .field("method", &ChainedListUI::method);
    }
};

} // namespace game

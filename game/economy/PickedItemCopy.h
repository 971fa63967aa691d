#pragma once
// What the screens that act on one of the player's items share: the display copy of the picked item, its
// labels and count input, the chosen count, and list rows rebuilt from an item's saved record.

#include <engine/Ref.h>
#include <gswire/Value.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class InputField;
class Text;
} // namespace ui

namespace game {

class AbstractUI;
class ButtonListItem;
class GenericListUI;
class VorlikItem;

// An engine copy of the picked item under the screen, kinematic, its state copied through a fresh record.
VorlikItem* copyPickedItem(AbstractUI& screen, VorlikItem& picked);
// Name and text labels, the count input ("0" for a stack, else "1" and disabled) and the previews.
void showPickedItem(AbstractUI& screen, VorlikItem& shown, ui::Text* name, ui::Text* stats, ui::InputField* count);
// The previews of the item under the screen's matching placeholders.
void showItemPreviews(AbstractUI& screen, VorlikItem& shown);

// The count of a put: none stops the button without a word (no whole number) or after a refusal the
// player was shown; a stack's copy takes the count.
struct CountRules {
    const char* tooFew = "pleaseEnterCount";
    int most = 0;  // 0: no upper bound
    const char* tooMany = "";
};
std::optional<int> chooseCount(VorlikItem& copy, const ui::InputField* input, const CountRules& rules);

// A one-item put screen's start: its "ItemValue", "CountInput" and "StatsValue" widgets found by name, and
// the display copy shown in them (or the warning `missing` without one).
void bindPickedItemScreen(AbstractUI& screen, engine::Ref<ui::Text>& itemLabel, engine::Ref<ui::InputField>& countInput,
                          engine::Ref<ui::Text>& statsLabel, VorlikItem* shown, const char* missing);
// The count a put screen's button may send: none while the screen takes no input, without both items,
// after the player's item refused the sale (the player is told) or without a good count.
std::optional<int> countToPut(const AbstractUI& screen, VorlikItem* source, VorlikItem* shown,
                              const ui::InputField* input, const CountRules& rules);

// Entry i of a text array of the answer; none when the array is missing or short.
const std::string* textEntry(const gs::Object& answer, std::string_view key, std::size_t i);
// A row of template `rowTemplate` owned by `list` whose icon copy has the state of `data` (what the record
// leaves out, such as the weight of an item the server knows only by serial and count, stays the template's);
// the copy is handed back through `copy`. None when the name is no item template (logged as a `kind`).
ButtonListItem* savedItemRow(std::string_view rowTemplate, const std::string& name, const std::string& data,
                             GenericListUI& list, VorlikItem*& copy, const char* kind = "listed item");
// "count " and "xcount" for a stack of 2 or more, else both empty.
std::pair<std::string, std::string> stackTexts(const VorlikItem& item);

// A blocking message with one key.
void tellBlocking(const std::string& key);

} // namespace game

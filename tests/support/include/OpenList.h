#pragma once
// The list screen on show and its button rows, as a test reads and taps them.

#include "ui/GenericListUI.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>

#include <utility>
#include <vector>

namespace testsupport {

inline std::pair<game::GenericListUI*, std::vector<game::ButtonListItem*>> openListRows(engine::Engine& eng) {
    engine::GameObject* o = eng.find("GenericListUI");
    auto* list = o ? o->getComponent<game::GenericListUI>() : nullptr;
    std::vector<game::ButtonListItem*> rows;
    if (list)
        for (game::GenericListItem* r : list->rows())
            if (auto* b = dynamic_cast<game::ButtonListItem*>(r)) rows.push_back(b);
    return {list, rows};
}

} // namespace testsupport

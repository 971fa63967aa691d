#include "inventory/InitStatsPumpUI.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

void InitStatsPumpUI::start() {
    isOn = true;
    startRoutine(verdictAfterTime());
}

void InitStatsPumpUI::onDestroy() { isOn = false; }

engine::Routine InitStatsPumpUI::verdictAfterTime() {
    co_await engine::seconds(timeAllowed);
    finish();
}

void InitStatsPumpUI::finish() {
    if (finished) return;
    finished = true;
    const auto& hook = succeeded ? onSuccess : onFail;
    if (hook) hook(swipeLength);
    else engine::Log::error(succeeded ? "Success!" : "Fail!");
    engine::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    engine().destroy(&root->gameObject());
}

} // namespace game

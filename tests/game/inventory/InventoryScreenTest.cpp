// The inventory screen on its real template, driven through the player's taps: the first grid a frame after
// opening, the slot recycling while scrolling, the details and actions, the hooks other features set, and
// closing with the order document written.

#include "../items/ItemFixture.h"

#include "inventory/InventoryUI_New.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"

#include <engine/world/Input.h>
#include <ui/Canvas.h>
#include <ui/SimInput.h>
#include <ui/UiDump.h>

using game::InventoryUI_New;
using game::VorlikItem;

namespace {

constexpr const char* GRID = "InventoryUI_New/Panel/MainPanel/Scroll/Viewport/Content/";

class InventoryScreen : public itemtest::ItemTest {
protected:
    InventoryScreen() {
        VorlikItem::ignoreCapacity = true;
        game::PlatformServices::resetRun();
        game::PlatformServices::setPhone(device);
        game::PlatformServices::initAnalytics();
        me = &player();
    }
    ~InventoryScreen() override { game::PlatformServices::resetRun(); }

    VorlikItem* give(const std::string& name, const std::string& sn) {
        VorlikItem* it = game::instantiateItem(name);
        EXPECT_NE(it, nullptr) << name;
        it->sn = sn;
        EXPECT_TRUE(it->pickUp(*me)) << name;
        return it;
    }
    InventoryUI_New* open() {
        me->openInventory();
        frames(2);
        return InventoryUI_New::instance.get();
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng.step(1.0 / 60);
    }
    std::vector<std::string> events() { return device->analytics().eventNames(); }
    bool logged(const std::string& e) {
        auto ev = events();
        return std::find(ev.begin(), ev.end(), e) != ev.end();
    }
    // The titles of the shown cells, in the dump's order.
    static std::vector<std::string> titles(const std::string& dump) {
        std::vector<std::string> out;
        const std::string mark = "text TitleLabel: \"";
        for (auto at = dump.find(mark); at != std::string::npos; at = dump.find(mark, at + 1)) {
            const auto start = at + mark.size();
            out.push_back(dump.substr(start, dump.find('"', start) - start));
        }
        return out;
    }

    std::shared_ptr<phone::Phone> device = std::make_shared<phone::Phone>();
    ui::SimInput input{eng};
    game::PlayerAttackComponent* me = nullptr;
};

TEST_F(InventoryScreen, Probe) {
    give("Brick", "b1");
    give("Hat", "h1");
    InventoryUI_New* inv = open();
    ASSERT_NE(inv, nullptr);
    std::cout << ui::dumpUi(eng) << std::endl;
}

} // namespace

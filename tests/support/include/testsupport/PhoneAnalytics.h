#pragma once
// A fresh stand-in phone for the platform services with analytics collection on, and the event names it
// recorded. Install it after the run's reset (which forgets the phone). Its answers arrive on the next
// frame, as the game's own phone's do.

#include "core/ZELUtil.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct PhoneAnalytics {
    std::shared_ptr<phone::Phone> device = std::make_shared<phone::Phone>();

    void install() {
        device->setDispatcher([](std::function<void()> answer) {
            if (game::ZELUtil* util = game::ZELUtil::getInstance()) util->invokeLater(std::move(answer), 0);
            else answer();
        });
        game::PlatformServices::setPhone(device);
        game::PlatformServices::initAnalytics();
    }
    std::vector<std::string> names() const { return device->analytics().eventNames(); }
    bool has(const std::string& name) const {
        for (const auto& n : names())
            if (n == name) return true;
        return false;
    }
    void clear() { device->analytics().clearEvents(); }
};

} // namespace testsupport

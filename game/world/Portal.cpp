#include "world/Portal.h"

#include "core/ZELUtil.h"

namespace game {

namespace {
bool portalsOn = true;
// Each disable owns the re-enable that follows it; an older one must not cut a newer pause short.
int disableCount = 0;
} // namespace

bool Portal::portalsEnabled() { return portalsOn; }

void Portal::setPortalsEnabled(bool on) {
    portalsOn = on;
    ++disableCount;
}

void Portal::disableForFewSeconds() {
    setPortalsEnabled(false);
    const int mine = disableCount;
    if (ZELUtil* util = ZELUtil::getInstance()) {
        util->invokeLater([mine] {
            if (mine == disableCount) setPortalsEnabled(true);
        }, DISABLE_SECONDS);
    }
}

} // namespace game

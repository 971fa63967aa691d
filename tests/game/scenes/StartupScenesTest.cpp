// The start-up scene loads after a played one (the test harness and a restart after logout load it so).

#include "SceneFixture.h"

namespace scenetest {
namespace {

class StartupScenesTest : public SceneTest {};

TEST_F(StartupScenesTest, BootAfterAPlayedSceneGoesOnToTheInitialisation) {
    enter("BD_HomeBase");
    // Boot asks for the next scene while it is still being built: the load waits for the frame's end.
    ASSERT_TRUE(eng.scenes().loadScene("Boot"));
    EXPECT_EQ(openScenesNamed("Boot"), 1);
    eng.step();
    EXPECT_EQ(openScenesNamed("Boot"), 0);
    EXPECT_EQ(openScenesNamed("GameInit") + openScenesNamed("GameInitAd"), 1);
}

} // namespace
} // namespace scenetest

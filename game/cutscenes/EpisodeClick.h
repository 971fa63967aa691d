#pragma once
// Controls of an episode menu: each operation opens one episode scene by its fixed name, replacing the
// loaded scenes.

#include "core/ZELObject.h"

#include "engine/Schema.h"

namespace game {

class EpisodeClick : public ZELObject {
public:
    void openEpisode1();
    void openEpisode2();
    void openEpisode3();
    void openEpisode4();
    void openEpisode5();
    void openEpisode6();
    void openEpisode7();
    void openEpisode8();
    void openEpisode9();
    void openEpisode10();
    void openEpisode11();
    void openQYV1();
    void openQYV2();
    void openQYV3();
    void openQYV4();
    void openQYV5();
    void openQYV6();
    void openQYV7();
    void openQYV8();
    void openQYV9();
    void openQYV10();
    void openQYV11();

    // Controls send the operation's name.
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<EpisodeClick>&) {}

private:
    void open(const char* scene);
};

} // namespace game

#pragma once

// One pace for the clients of a journey, each running a fixed time step as fast as it can. The game's rules
// count in each client's own game time (another player's character goes after some seconds without news of
// him), so a client whose clock ran far ahead of another's would see him idle when he is not. Each client
// publishes its clock in a shared folder (a file named after the client: "<pid> <seconds>") and holds its
// next frame while it is more than `lead` seconds ahead of the slowest other live client. A client that
// ended (its file removed, or its process gone) or has not started its frames yet holds no one back; a
// later launch joins at the clock of the slowest one running, so it does not hold the others back either.

#include <string>

namespace ui {

class JourneyPace {
public:
    JourneyPace(std::string folder, std::string client, double lead = 1.0);
    ~JourneyPace();
    JourneyPace(const JourneyPace&) = delete;
    JourneyPace& operator=(const JourneyPace&) = delete;

    // Called before each frame with the client's game time: publishes it and answers whether the frame may
    // run now (false: this client is ahead; ask again shortly).
    bool mayStep(double gameTime);
    // The journey clock this client publishes (its game time from the clock it joined at).
    double clock() const { return offset_ + lastTime_; }
    // Removes this client's clock: it no longer holds anyone back.
    void leave();

private:
    // The slowest clock of the other live clients; false when there is none.
    bool slowestOther(double& slowest) const;
    void publish();

    std::string folder_;
    std::string client_;
    double lead_;
    bool joined_ = false;
    bool left_ = false;
    double offset_ = 0;
    double lastTime_ = 0;
    double publishedTime_ = -1;
    // The slowest other clock when last read, and the game time it was read at.
    bool othersKnown_ = false;
    double slowest_ = 0;
    double readAt_ = 0;
};

} // namespace ui

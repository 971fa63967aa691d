#include "ui/JourneyPace.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include <signal.h>
#include <unistd.h>

namespace ui {

namespace {

// How often a clock is published, and how often a client reads the others' again, in game seconds (and at
// once when it seems to be ahead): a newcomer or a leaver is seen within this much of one's own clock.
constexpr double PUBLISH_EVERY = 0.1;
constexpr double LOOK_AGAIN_EVERY = 0.25;

bool processLives(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

} // namespace

JourneyPace::JourneyPace(std::string folder, std::string client, double lead)
    : folder_(std::move(folder)), client_(std::move(client)), lead_(lead) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
}

JourneyPace::~JourneyPace() { leave(); }

void JourneyPace::leave() {
    if (left_ || !joined_) {
        left_ = true;
        return;
    }
    left_ = true;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(folder_) / client_, ec);
}

bool JourneyPace::slowestOther(double& slowest) const {
    bool any = false;
    slowest = std::numeric_limits<double>::infinity();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == client_ || name.ends_with(".new")) continue;
        std::ifstream in(it->path());
        long pid = 0;
        double at = 0;
        if (!(in >> pid >> at) || !processLives(pid)) continue;
        any = true;
        if (at < slowest) slowest = at;
    }
    return any;
}

void JourneyPace::publish() {
    // Written under another name and renamed: a reader never sees half a clock.
    const std::filesystem::path file = std::filesystem::path(folder_) / client_;
    const std::filesystem::path draft = std::filesystem::path(folder_) / (client_ + ".new");
    {
        std::ofstream out(draft, std::ios::trunc);
        char line[64];
        std::snprintf(line, sizeof line, "%ld %.4f\n", static_cast<long>(::getpid()), clock());
        out << line;
    }
    std::error_code ec;
    std::filesystem::rename(draft, file, ec);
    publishedTime_ = lastTime_;
}

bool JourneyPace::mayStep(double gameTime) {
    if (left_) return true;
    lastTime_ = gameTime;
    if (!joined_) {
        double slowest = 0;
        othersKnown_ = slowestOther(slowest);
        offset_ = othersKnown_ ? slowest - gameTime : 0;
        slowest_ = slowest;
        readAt_ = gameTime;
        joined_ = true;
        publish();
        return true;
    }
    if (gameTime - publishedTime_ >= PUBLISH_EVERY) publish();
    const double mine = clock();
    if ((!othersKnown_ || mine <= slowest_ + lead_) && gameTime - readAt_ < LOOK_AGAIN_EVERY) return true;
    othersKnown_ = slowestOther(slowest_);
    readAt_ = gameTime;
    return !othersKnown_ || mine <= slowest_ + lead_;
}

} // namespace ui

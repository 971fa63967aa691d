// One pace for a journey's clients: none runs ahead of the slowest live one, and those that ended or have not
// begun hold no one back.
#include "ui/JourneyPace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct PaceFolder {
    fs::path path = fs::temp_directory_path() / ("journeypace-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    PaceFolder() { fs::remove_all(path); }
    ~PaceFolder() { fs::remove_all(path); }
};

// Steps a client's clock as a fixed-step loop does: one frame whenever the pace lets it, up to `until`.
double runUpTo(ui::JourneyPace& pace, double from, double until, double dt = 0.05) {
    double t = from;
    while (t + dt <= until + 1e-9 && pace.mayStep(t)) t += dt;
    return t;
}

TEST(JourneyPace, NoClientRunsMoreThanTheLeadAheadOfTheSlowestLiveOne) {
    PaceFolder folder;
    ui::JourneyPace alice(folder.path.string(), "alice", 1.0);
    ui::JourneyPace bob(folder.path.string(), "bob", 1.0);
    // Alice's machine runs four frames to each of bob's.
    double a = 0, b = 0;
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 4; ++i)
            if (alice.mayStep(a)) a += 0.05;
        if (bob.mayStep(b)) b += 0.05;
        ASSERT_LE(a - b, 1.2) << "round " << round;   // the lead, and a clock published a frame or two late
    }
    EXPECT_NEAR(b, 20, 1e-6);   // the slowest is never held
    EXPECT_GT(a, b + 0.7);      // the faster keeps up to its lead

    // While bob stands, alice stands too; once he ends, she runs free.
    const double held = runUpTo(alice, a, 60);
    EXPECT_LT(held, b + 1.2);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(alice.mayStep(held));
    bob.leave();
    EXPECT_NEAR(runUpTo(alice, held, 60), 60, 0.06);
}

TEST(JourneyPace, ClientsThatEndedOrHaveNotBegunHoldNoOneBack) {
    PaceFolder folder;
    ui::JourneyPace alice(folder.path.string(), "alice", 1.0);
    // Bob's launch is still starting up (no frame yet); carol's process is gone without tidying up.
    ui::JourneyPace bob(folder.path.string(), "bob", 1.0);
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    std::ofstream(folder.path / "carol") << gone << " 0.0\n";
    // A clock half written is never read as a client.
    std::ofstream(folder.path / "dave.new") << ::getpid() << " 0.0\n";

    EXPECT_TRUE(alice.mayStep(0));
    EXPECT_NEAR(runUpTo(alice, 0, 20), 20, 1e-6);

    // Bob's next launch begins at the clock of the slowest one running: it holds alice no more than it is held.
    {
        ui::JourneyPace bobAgain(folder.path.string(), "bob", 1.0);
        EXPECT_TRUE(bobAgain.mayStep(0));
        EXPECT_NEAR(bobAgain.clock(), 20, 0.3);
        const double aliceHeld = runUpTo(alice, 20, 30);
        EXPECT_GT(aliceHeld, 20.5);
        EXPECT_LT(aliceHeld, 21.3);
        runUpTo(bobAgain, 0, 30);
        EXPECT_NEAR(bobAgain.clock(), aliceHeld + 1, 0.3);
    }
    // Gone with its run (the program's end, or a throw out of its loop).
    EXPECT_NEAR(runUpTo(alice, 21.5, 40), 40, 1e-6);
}

} // namespace

/*
 * Drives a FramePacer with invented time points instead of the real clock, so nothing here sleeps.
 * The pacer is asked with wait(now); when the answer is zero the frame is drawn and reported with
 * drawn(now), which later waits depend on.
 */
#include "ui/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::ui {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// Runs a loop that wants a frame every `ask_every` for `span` and draws whenever the pacer lets
// it: how many frames it drew.
int frames_drawn(FramePacer& pacer, Clock::duration ask_every, Clock::duration span) {
    const Clock::time_point start = Clock::time_point{} + 1h;
    int drawn = 0;
    // One second at 250us makes 4000 requests, about 67 for each slot of a 60 Hz display.
    for (auto now = start; now < start + span; now += ask_every) {
        if (pacer.wait(now) == Clock::duration::zero()) {
            pacer.drawn(now);
            ++drawn;
        }
    }
    return drawn;
}

TEST(FramePacer, DrawsAtMostOneFramePerRefreshHoweverFastInputComes) {
    struct Case {
        std::string name;
        int hertz;
        bool synced;
        int most;  // frames in one second
    };
    // An unsynced or unknown rate is held to 60 frames, whatever the display could do.
    for (const auto& c : std::vector<Case>{{"sixty_synced", 60, true, 60},
                                           {"fast_display_synced", 144, true, 144},
                                           {"fast_display_unsynced", 144, false, 60},
                                           {"unknown_rate", 0, false, 60},
                                           {"unknown_rate_synced", 0, true, 60}}) {
        FramePacer pacer;
        pacer.set_refresh(c.hertz, c.synced);
        const int drawn = frames_drawn(pacer, 250us, 1s);
        // One frame of slack either way covers the frame at the very start and slots that fall
        // between two requests.
        EXPECT_LE(drawn, c.most + 1) << c.name;
        EXPECT_GE(drawn, c.most - 1) << c.name;
    }
}

TEST(FramePacer, AFrameAfterAQuietSpellIsDrawnAtOnceAndTheNextWaitsForItsSlot) {
    FramePacer pacer;
    pacer.set_refresh(60, true);
    const Clock::time_point t = Clock::time_point{} + 1h;
    EXPECT_EQ(pacer.wait(t), Clock::duration::zero());
    pacer.drawn(t);
    // The period at 60 Hz is about 16.7 ms, so 1 ms after a frame roughly 15.7 ms remain.
    EXPECT_GT(pacer.wait(t + 1ms), 14ms);
    EXPECT_EQ(pacer.wait(t + pacer.period()), Clock::duration::zero());
    // A second later nothing waits.
    pacer.drawn(t + pacer.period());
    EXPECT_EQ(pacer.wait(t + 1s), Clock::duration::zero());
    pacer.drawn(t + 1s);
    // The late frame costs no more than the usual single period.
    EXPECT_EQ(pacer.wait(t + 1s + pacer.period()), Clock::duration::zero());
}

}  // namespace
}  // namespace tesk::ui

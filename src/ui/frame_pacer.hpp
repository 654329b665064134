#pragma once
// Frame pacing of a window: at most one frame per display refresh. Frames fall on a grid of the
// refresh period; a frame asked for inside a slot that already had one waits for the next slot,
// so fast input (wheel notches, pointer moves) folds into one frame per refresh, and a frame
// asked for after a quiet spell is drawn at once.

#include <chrono>

namespace tesk::ui {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The refresh rate the display reports, or 0 when it reports none. Without a swap that waits
    // for the display, no more than 60 frames a second are drawn.
    void set_refresh(int hertz, bool swap_waits_for_display) {
        int rate = hertz >= 24 && hertz <= 1000 ? hertz : 60;
        if (!swap_waits_for_display && rate > 60) rate = 60;
        m_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    }
    Clock::duration period() const { return m_period; }

    // How long a frame asked for at `now` still has to wait (zero: draw now).
    Clock::duration wait(Clock::time_point now) const {
        return now >= m_next ? Clock::duration::zero() : m_next - now;
    }
    // A frame was drawn at `now`.
    void drawn(Clock::time_point now) {
        if (now >= m_next + m_period || m_next == Clock::time_point{}) {
            m_next = now + m_period;  // after a quiet spell the grid starts at this frame
        } else {
            while (m_next <= now) m_next += m_period;
        }
    }

private:
    Clock::duration m_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    Clock::time_point m_next{};
};

}  // namespace tesk::ui

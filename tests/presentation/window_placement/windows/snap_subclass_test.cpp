#include <gtest/gtest.h>

#include <windows.h>

#include "presentation/window_placement/edge_snapping.hpp"

namespace tesk::presentation::window_placement {
namespace {

// A plain top-level window of 400 x 300 device pixels with the magnetic-edge subclass.
class SnapSubclassTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = CreateWindowExW(0, L"STATIC", L"snap", WS_OVERLAPPEDWINDOW, 300, 200, 400, 300, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(install_snap_subclass(m_window));
        MONITORINFO info{};
        info.cbSize = sizeof info;
        RECT r{};
        GetWindowRect(m_window, &r);
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info));
        m_work = info.rcWork;
    }
    void TearDown() override {
        if (m_window) DestroyWindow(m_window);
    }
    // The rectangle a WM_MOVING proposal comes back as, and whether the subclass took it.
    std::pair<RECT, LRESULT> moving(RECT proposed) {
        const LRESULT result = SendMessageW(m_window, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&proposed));
        return {proposed, result};
    }
    RECT at(LONG left, LONG top) const { return RECT{left, top, left + 400, top + 300}; }

    HWND m_window = nullptr;
    RECT m_work{};
};

TEST_F(SnapSubclassTest, EdgesWithinTheThresholdSnapOnEachAxisOnItsOwn) {
    // At 96 dpi the threshold is 12 device pixels; Wine reports no separate visible frame, so
    // the frame is the window rectangle.
    const UINT dpi = GetDpiForWindow(m_window);
    const LONG t = static_cast<LONG>((dpi * 12 + 48) / 96);
    const LONG left = m_work.left;
    const LONG top = m_work.top;
    const LONG middle_y = top + 200;
    struct Case {
        RECT proposed;
        RECT expected;
        bool taken;
    };
    const Case cases[] = {
        {at(left + t, middle_y), at(left, middle_y), true},               // within: snaps
        {at(left + t + 1, middle_y), at(left + t + 1, middle_y), false},  // one beyond: free
        {at(left - 5, middle_y), at(left, middle_y), true},               // past the edge: back onto it
        {at(left + 5, top + 7), at(left, top), true},                     // both axes
        {at(left + 300, top + 7), at(left + 300, top), true},             // y only, x as proposed
        {at(m_work.right - 400 - 9, middle_y), at(m_work.right - 400, middle_y), true},  // the right edge
    };
    for (const auto& c : cases) {
        const auto [rect, taken] = moving(c.proposed);
        EXPECT_EQ(rect.left, c.expected.left) << c.proposed.left << "," << c.proposed.top;
        EXPECT_EQ(rect.top, c.expected.top) << c.proposed.left << "," << c.proposed.top;
        EXPECT_EQ(rect.right - rect.left, 400);
        EXPECT_EQ(taken != 0, c.taken);
    }
}

TEST_F(SnapSubclassTest, ANullProposalPassesOn) {
    EXPECT_NO_FATAL_FAILURE(SendMessageW(m_window, WM_MOVING, WMSZ_LEFT, 0));
}

}  // namespace
}  // namespace tesk::presentation::window_placement

// The filters panel with the real text system: the busy label of Apply changes no height.

#include <gtest/gtest.h>

#include "platform/gl/offscreen_platform.hpp"
#include "presentation/filters/filter_texts.hpp"
#include "presentation/frame/frame_fixture.hpp"
#include "support/git_repo.hpp"

namespace tesk::presentation::app {
namespace {

// Measures the Apply button and one field while idle, then again while busy, so that only the busy
// flag differs between the two layouts.
TEST(FiltersPanelHeight, LoadingInPlaceOfApplyKeepsTheFieldsWhereTheyWere) {
    auto platform = platform::gl::OffscreenPlatform::create();
    ASSERT_TRUE(platform) << platform.error();
    tesk::testing::GitRepo repo;
    repo.commit("one", {{"a.txt", "a\n"}});
    testing::FrameHarness h(*platform, (*platform)->headless());
    h.open();
    h.view().load_repository(h.app(), repo.root(), kHistoryPageLimit, {});
    h.settle();
    h.press("ctrl-f");
    ASSERT_TRUE(h.view().filters_visible);

    const ui::ElementId apply{std::string(filters::kApplyId)};
    const ui::ElementId path_box{std::string(filters::kCaptions[4])};
    const ui::Bounds idle_apply = h.bounds_of(apply);
    const ui::Bounds idle_path = h.bounds_of(path_box);
    // The flag is a plain member, so notify and settle must follow before the bounds are read
    // again.
    h.view().busy = true;
    h.view().notify();
    h.settle();
    // Proves that the busy label is really on screen; without it, equal heights could just mean
    // that nothing had changed.
    ASSERT_TRUE(h.window().bounds_of_text(filters::kApplying));
    EXPECT_EQ(h.bounds_of(apply).size.height, idle_apply.size.height);
    EXPECT_EQ(h.bounds_of(path_box).origin.y, idle_path.origin.y) << "the fields below the header stay in place";
    h.view().busy = false;
}

}  // namespace
}  // namespace tesk::presentation::app

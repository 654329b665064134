#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/graph/lane.hpp"
#include "graph_picture.hpp"

namespace tesk::domain {
namespace {

using testing::commits_from;
using testing::draw_graph;

struct PictureCase {
    const char* name;
    std::vector<Commit> commits;
    bool text_filter_active;
    std::uint64_t lane_count;
    std::string picture;
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
};

class LanePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LanePicture, DrawsTheExpectedGraph) {
    const PictureCase& c = GetParam();
    const auto graph = build_commit_graph(c.commits, RepositorySnapshot{}, c.text_filter_active);
    ASSERT_TRUE(graph.has_value()) << graph.error();
    ASSERT_EQ(graph->size(), c.commits.size());
    EXPECT_EQ(draw_graph(*graph, c.commits), c.picture) << "\n" << draw_graph(*graph, c.commits);
    EXPECT_EQ(graph->lane_count, c.lane_count);
}

const PictureCase kPictures[] = {
    {"Linear", commits_from({"C B", "B A", "A"}), false, 1,
     "*  C:0\n"
     "0\n"
     "*  B:0\n"
     "0\n"
     "*  A:0"},
    // The second parent gets a new lane and colour; B's first parent is joined in lane 0 on the left.
    {"MergeOfABranch", commits_from({"M A B", "B A", "A"}), false, 2,
     "*    M:0\n"
     "0\\\n"
     "0 *  B:1\n"
     "0/\n"
     "*    A:0"},
    // B's first parent D waits in lane 3: the lane moves into lane 1 and keeps its colour.
    {"LaneMovesLeftToTheFirstParent", commits_from({"O A B C D", "B D", "C A", "D A", "A"}), false, 4,
     "*        O:0\n"
     "0\\____\n"
     "0 * 2 3  B:1\n"
     "0 3_+/\n"
     "0 3 *    C:2\n"
     "0_+/\n"
     "0 *      D:3\n"
     "0/\n"
     "*        A:0"},
    // A second parent already waited for further right is joined where it is.
    {"SecondParentWaitedForOnTheRight", commits_from({"K M B", "M A B", "B A", "A"}), false, 2,
     "*    K:0\n"
     "0\\\n"
     "* 1  M:0\n"
     "0\\1\n"
     "0 *  B:1\n"
     "0/\n"
     "*    A:0"},
    {"Octopus", commits_from({"O A B C", "C A", "B A", "A"}), false, 3,
     "*      O:0\n"
     "0\\__\n"
     "0 1 *  C:2\n"
     "0_+/\n"
     "0 *    B:1\n"
     "0/\n"
     "*      A:0"},
    {"SameParentTwice", commits_from({"M A A", "A"}), false, 1,
     "*  M:0\n"
     "0\n"
     "*  A:0"},
    {"SameParentTwiceInAnOctopus", commits_from({"M A B A B", "B A", "A"}), false, 2,
     "*    M:0\n"
     "0\\\n"
     "0 *  B:1\n"
     "0/\n"
     "*    A:0"},
    // A root ends its lane; the free slot inside is taken by the next tip, whose first parent then
    // pulls lane 1 leftwards.
    {"LanesEndAndFreeSlotsAreReused", commits_from({"M A B", "A", "T B", "B"}), false, 2,
     "*    M:0\n"
     "0\\\n"
     "* 1  A:0\n"
     "  1\n"
     "* 1  T:2\n"
     "1/\n"
     "*    B:1"},
    {"EdgeCrossesAPassingLane", commits_from({"K M B", "M A C", "B A", "C A", "A"}), false, 3,
     "*      K:0\n"
     "0\\\n"
     "* 1    M:0\n"
     "0\\+_\n"
     "0 * 2  B:1\n"
     "0/  2\n"
     "0   *  C:2\n"
     "0__/\n"
     "*      A:0"},
    // W's first parent moves lane 1 into lane 0; its second parent takes the slot that freed.
    {"SlotFreedByAMoveTakenByALaterParent", commits_from({"Z W B", "W B Q", "B Q", "Q"}), false, 2,
     "*    Z:0\n"
     "0\\\n"
     "* 1  W:0\n"
     "1X\n"
     "* 2  B:1\n"
     "2/\n"
     "*    Q:2"},
    {"BranchTipNoChildWaitsFor", commits_from({"A B", "C B", "B"}), false, 2,
     "*    A:0\n"
     "0\n"
     "0 *  C:1\n"
     "0/\n"
     "*    B:0"},
    {"ParentOutsideTheListRunsToTheBottom", commits_from({"M X A", "A"}), false, 2,
     "*    M:0\n"
     "0\\\n"
     "0 *  A:1\n"
     "0"},
    // With the text filter the missing first parent gets nothing; the second one counts as a later
    // parent and takes a new colour.
    {"TextFilterHidesParentsOutsideTheList", commits_from({"M X A", "A"}), true, 1,
     "*  M:0\n"
     "1\n"
     "*  A:1"},
    {"TextFilterKeepsDirectLinks", commits_from({"C B Y", "B A", "A Z"}), true, 1,
     "*  C:0\n"
     "0\n"
     "*  B:0\n"
     "0\n"
     "*  A:0"},
    {"TwoChildrenOfOneParentShareItsLane", commits_from({"X P", "Y P", "P"}), false, 2,
     "*    X:0\n"
     "0\n"
     "0 *  Y:1\n"
     "0/\n"
     "*    P:0"},
    {"TwoChildrenOfOneParentOutsideShareItsLane", commits_from({"X P", "Y P"}), false, 2,
     "*    X:0\n"
     "0\n"
     "0 *  Y:1\n"
     "0/"},
    {"UnrelatedRoots", commits_from({"A", "B"}), false, 1,
     "*  A:0\n"
     "\n"
     "*  B:1"},
};

INSTANTIATE_TEST_SUITE_P(Graphs, LanePicture, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tesk::domain

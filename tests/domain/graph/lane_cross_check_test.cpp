// Checks a large generated history against what every picture must satisfy, by following each
// lane from row to row instead of trusting the lane table.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "domain/graph/lane.hpp"
#include "support/generated_history.hpp"

namespace tesk::domain {
namespace {

constexpr auto kTop = anchor_value(SegmentAnchor::Top);
constexpr auto kMiddle = anchor_value(SegmentAnchor::Middle);
constexpr auto kBottom = anchor_value(SegmentAnchor::Bottom);

// Where a lane piece leads: the row of the node it reaches, or the lane it leaves the list in.
struct End {
    bool beyond = false;
    std::uint64_t value = 0;
    friend auto operator<=>(const End&, const End&) = default;
};

void check_graph(const std::vector<Commit>& commits, const CommitGraph& graph, bool text_filter_active) {
    ASSERT_EQ(graph.size(), commits.size());
    std::unordered_map<std::string, std::size_t> row_of;
    for (std::size_t r = 0; r < commits.size(); ++r) row_of.emplace(commits[r].id, r);

    const std::size_t lanes = graph.lane_count;
    std::vector<End> below(lanes);
    for (std::size_t lane = 0; lane < lanes; ++lane) below[lane] = {true, lane};
    std::set<std::uint64_t> tops_below;
    std::map<std::string, std::uint64_t> outside_lane;  // parent outside the list -> lane it leaves in
    std::uint64_t widest = 0;

    for (std::size_t r = commits.size(); r-- > 0;) {
        const GraphRow row = graph.row(r);
        SCOPED_TRACE("row " + std::to_string(r));
        widest = std::max<std::uint64_t>(widest, row.lane + 1);
        std::vector<End> at_top(lanes);
        std::set<std::uint64_t> tops;
        std::set<std::uint64_t> bottoms;
        std::set<End> waited;
        std::vector<End> edges;  // in parent order
        for (const GraphSegment& s : row.segments) {
            ASSERT_LT(s.from_lane(), lanes);
            ASSERT_LT(s.to_lane(), lanes);
            if (s.to_anchor() == kBottom) {
                bottoms.insert(s.to_lane());
                if (s.from_anchor() == kMiddle) widest = std::max(widest, s.to_lane() + 1);
            }
            if (s.from_anchor() == kTop) {
                ASSERT_TRUE(tops.insert(s.from_lane()).second) << "lane " << s.from_lane() << " enters twice";
                End end;
                if (s.to_anchor() == kMiddle) {
                    ASSERT_EQ(s.from_lane(), row.lane);
                    ASSERT_EQ(s.to_lane(), row.lane);
                    end = {false, r};
                } else {
                    ASSERT_EQ(s.to_anchor(), kBottom);
                    end = below[s.to_lane()];
                }
                // No two waiting lanes hold the same parent.
                ASSERT_TRUE(waited.insert(end).second) << "two lanes wait for the same commit";
                at_top[s.from_lane()] = end;
            } else {
                ASSERT_EQ(s.from_anchor(), kMiddle);
                ASSERT_EQ(s.to_anchor(), kBottom);
                ASSERT_EQ(s.from_lane(), row.lane);
                edges.push_back(below[s.to_lane()]);
            }
        }
        // Lanes continue across the row boundary: what leaves this row enters the next one.
        if (r + 1 < commits.size()) {
            ASSERT_EQ(bottoms, tops_below);
        }

        // Every (child, parent) pair among the loaded commits has exactly one edge, in parent order;
        // nothing else has one.
        std::set<std::string> parents;
        std::size_t next_edge = 0;
        for (const std::string& parent : commits[r].parents) {
            if (!parents.insert(parent).second) continue;
            const auto found = row_of.find(parent);
            if (found == row_of.end() && text_filter_active) continue;
            ASSERT_LT(next_edge, edges.size()) << "no edge to " << parent;
            const End end = edges[next_edge++];
            if (found != row_of.end()) {
                ASSERT_EQ(end, (End{false, found->second})) << "edge to " << parent;
            } else {
                // A parent outside leaves the list in one lane, the same for all its children.
                ASSERT_TRUE(end.beyond) << "edge to " << parent;
                const auto [it, inserted] = outside_lane.emplace(parent, end.value);
                ASSERT_EQ(it->second, end.value);
            }
        }
        ASSERT_EQ(next_edge, edges.size());

        below = std::move(at_top);
        tops_below = std::move(tops);
    }
    EXPECT_TRUE(tops_below.empty()) << "the first row has nothing above it";
    // Parents outside the list leave it in different lanes.
    std::set<std::uint64_t> leaving;
    for (const auto& [parent, lane] : outside_lane) EXPECT_TRUE(leaving.insert(lane).second);
    EXPECT_EQ(graph.lane_count, widest);
}

struct CrossCheckCase {
    const char* name;
    std::size_t commits;
    std::size_t loaded;  // a prefix, like the pages loaded so far
    std::size_t keep_every;  // a filtered list keeps every n-th commit
    bool text_filter_active;
    friend void PrintTo(const CrossCheckCase& c, std::ostream* os) { *os << c.name; }
};

class CommitGraphCrossCheck : public ::testing::TestWithParam<CrossCheckCase> {};

TEST_P(CommitGraphCrossCheck, EveryLinkIsOneEdgeAndEveryLaneWaitsForOneCommit) {
    const CrossCheckCase& c = GetParam();
    const auto all = testing::generate_history({.commits = c.commits, .max_branches = 25, .seed = 7});
    std::vector<Commit> commits;
    for (std::size_t i = 0; i < c.loaded; i += c.keep_every) commits.push_back(all[i]);
    std::size_t merges = 0;
    for (const Commit& commit : commits) merges += commit.parents.size() > 1 ? 1 : 0;
    ASSERT_GT(merges, commits.size() / 20);

    const auto graph = build_commit_graph(commits, RepositorySnapshot{}, c.text_filter_active);
    ASSERT_TRUE(graph.has_value()) << graph.error();
    EXPECT_GE(graph->lane_count, 5u);
    check_graph(commits, *graph, c.text_filter_active);
}

INSTANTIATE_TEST_SUITE_P(Generated, CommitGraphCrossCheck,
                         ::testing::Values(CrossCheckCase{"WholeHistory", 6000, 6000, 1, false},
                                           CrossCheckCase{"FirstPages", 6000, 3000, 1, false},
                                           CrossCheckCase{"FilteredPages", 6000, 3000, 1, true},
                                           CrossCheckCase{"FilteredSubset", 6000, 6000, 3, true}),
                         [](const ::testing::TestParamInfo<CrossCheckCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tesk::domain

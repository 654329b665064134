// A graph extended page by page must be the graph built over the whole list at once: the same rows,
// lane count and errors, with and without a text filter.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/graph/lane.hpp"
#include "support/generated_history.hpp"

namespace tesk::domain {
namespace {

// Sizes and filter of one paged run. keep_every is applied before the list is cut into pages, so
// first_page and page count the commits that are kept, not those generated.
struct ExtendCase {
    const char* name;
    std::size_t commits;
    std::size_t max_branches;
    std::size_t first_page;
    std::size_t page;
    std::size_t keep_every;  // a filtered list keeps every n-th commit
    bool text_filter_active;
    friend void PrintTo(const ExtendCase& c, std::ostream* os) { *os << c.name; }
};

class ExtendCommitGraph : public ::testing::TestWithParam<ExtendCase> {};

TEST_P(ExtendCommitGraph, EveryPageGivesTheRowsOfAFullBuild) {
    const ExtendCase& c = GetParam();
    const auto all = testing::generate_history({.commits = c.commits, .max_branches = c.max_branches, .seed = 11});
    std::vector<Commit> commits;
    for (std::size_t i = 0; i < all.size(); i += c.keep_every) commits.push_back(all[i]);
    // The snapshot comes from the unfiltered history, so with keep_every above 1 it can name
    // commits that the list does not hold. Both ways of building get the same snapshot.
    const RepositorySnapshot snapshot = testing::generated_snapshot(all, 120, 11);

    const std::size_t first = std::min(c.first_page, commits.size());
    std::vector<Commit> loaded(commits.begin(), commits.begin() + static_cast<std::ptrdiff_t>(first));
    // list, graph and tail together are the state carried from page to page. All three must
    // describe the same loaded commits whenever extend_commit_graph is called.
    CommitList list(loaded);
    GraphTail tail;
    auto graph = build_commit_graph(loaded, snapshot, c.text_filter_active, tail);
    ASSERT_TRUE(graph.has_value()) << graph.error();

    std::size_t pages = 0;
    while (loaded.size() < commits.size()) {
        // The last page may be short. With 3000 commits, a first page of 97 and pages of 333, the
        // remaining 2903 commits make eight full pages and one of 239.
        const std::size_t end = std::min(loaded.size() + c.page, commits.size());
        const std::vector<Commit> page(commits.begin() + static_cast<std::ptrdiff_t>(loaded.size()),
                                       commits.begin() + static_cast<std::ptrdiff_t>(end));
        // list and lane_count still describe the graph without this page, while tail is updated in
        // place and afterwards describes the end of the page.
        auto extension = extend_commit_graph(list, graph->lane_count, tail, page, snapshot, c.text_filter_active);
        ASSERT_TRUE(extension.has_value()) << extension.error();
        // With the text filter a parent outside the list has no edge, so a page that brings that
        // parent changes rows already drawn and everything is built again. Without the filter such
        // a parent already has a lane running to the bottom, and the earlier rows stay valid.
        EXPECT_EQ(extension->rebuilt, c.text_filter_active);
        // A rebuilt extension holds the rows of the whole list and replaces the graph. Otherwise
        // it holds the page's rows alone, and replacing the graph with them would lose the earlier
        // ones.
        if (extension->rebuilt) {
            *graph = std::move(extension->rows);
        } else {
            graph->append(std::move(extension->rows));
        }
        // The page joins the list only after the extension. Added earlier, its commits would count
        // as loaded already and be taken for repeats.
        list = list.appended(page);
        loaded.insert(loaded.end(), page.begin(), page.end());
        ++pages;

        // A full build after each page shows a difference at the page that causes it, not only at
        // the end of the list.
        GraphTail full_tail;
        const auto full = build_commit_graph(loaded, snapshot, c.text_filter_active, full_tail);
        ASSERT_TRUE(full.has_value()) << full.error();
        ASSERT_EQ(graph->size(), full->size());
        for (std::size_t r = 0; r < full->size(); ++r) {
            ASSERT_EQ(graph->row(r), full->row(r)) << "row " << r << " after page " << pages;
        }
        EXPECT_EQ(graph->lane_count, full->lane_count);
        // The tail is compared as well as the rows, because a wrong waiting lane or colour may
        // stay invisible until a later page continues from it.
        EXPECT_EQ(tail.waiting, full_tail.waiting);
        EXPECT_EQ(tail.colors, full_tail.colors);
        EXPECT_EQ(tail.next_color, full_tail.next_color);
        // rows counts from the top of the whole list, not from the start of the page.
        EXPECT_EQ(tail.rows, loaded.size());
    }
    // Guards against a case that passes without testing much: it must extend at least three times
    // and reach at least five lanes.
    EXPECT_GE(pages, 3u);
    EXPECT_GE(graph->lane_count, 5u);
}

// FilteredSubset keeps 1334 of 4000 commits, which gives a first page of 400 and then pages of
// 400, 400 and 134, just enough for the minimum of three. Changed sizes must still reach that
// minimum.
INSTANTIATE_TEST_SUITE_P(Generated, ExtendCommitGraph,
                         ::testing::Values(ExtendCase{"WideHistory", 5000, 25, 1000, 1000, 1, false},
                                           ExtendCase{"NarrowPagesCutThroughMerges", 3000, 12, 97, 333, 1, false},
                                           ExtendCase{"HundredsOfLanes", 6000, 400, 1000, 1000, 1, false},
                                           ExtendCase{"HundredsOfLanesInOddPages", 2500, 300, 129, 127, 1, false},
                                           ExtendCase{"FilteredPages", 3000, 25, 1000, 500, 1, true},
                                           ExtendCase{"FilteredSubset", 4000, 25, 400, 400, 3, true}),
                         [](const ::testing::TestParamInfo<ExtendCase>& param) { return param.param.name; });

Commit commit(std::string id, std::vector<std::string> parents = {}) {
    Commit c;
    c.id = std::move(id);
    c.parents = std::move(parents);
    return c;
}

// loaded must build without error by itself, so that the error appears only once page is added.
struct ErrorCase {
    const char* name;
    std::vector<Commit> loaded;
    std::vector<Commit> page;
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ExtendCommitGraphErrors : public ::testing::TestWithParam<ErrorCase> {};

// The first error in row order of the whole list is the one a full build reports.
TEST_P(ExtendCommitGraphErrors, FailsAsTheFullBuildFails) {
    const ErrorCase& c = GetParam();
    GraphTail tail;
    const auto graph = build_commit_graph(c.loaded, RepositorySnapshot{}, false, tail);
    ASSERT_TRUE(graph.has_value()) << graph.error();
    std::vector<Commit> all = c.loaded;
    all.insert(all.end(), c.page.begin(), c.page.end());
    const auto full = build_commit_graph(all, RepositorySnapshot{}, false);
    ASSERT_FALSE(full.has_value());
    // The extension receives the page's rows and finds the loaded ones through the list. For
    // PageParentIsALoadedCommit it must see that parent a is in row 0, above its child c in row 2.
    const auto extension =
        extend_commit_graph(CommitList(c.loaded), graph->lane_count, tail, c.page, RepositorySnapshot{}, false);
    ASSERT_FALSE(extension.has_value());
    EXPECT_EQ(extension.error(), full.error());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ExtendCommitGraphErrors,
    ::testing::Values(ErrorCase{"PageRepeatsALoadedCommit", {commit("a", {"b"}), commit("b")}, {commit("c"), commit("a")}},
                      // The loaded repeat comes first in row order, before the page's own repeat.
                      ErrorCase{"LoadedRepeatBeforePageRepeat",
                                {commit("a"), commit("b")},
                                {commit("c"), commit("b"), commit("c")}},
                      ErrorCase{"PageRepeatBeforeLoadedRepeat",
                                {commit("a"), commit("b")},
                                {commit("c"), commit("c"), commit("a")}},
                      ErrorCase{"PageParentIsALoadedCommit", {commit("a", {"x"}), commit("b")}, {commit("c", {"a"})}},
                      ErrorCase{"PageParentAboveInThePage", {commit("a", {"c"})}, {commit("c"), commit("d", {"e", "c"}), commit("e")}}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return param.param.name; });

// A lane that waits for a commit several pages down is carried by the id it waits for from page to
// page, also through pages that hold none of its commits.
TEST(ExtendCommitGraphTail, LaneWaitingPastTheNextPageKeepsItsId) {
    // The first commit leaves far waiting in lane 0 and b in lane 1. The pages with b and c pass
    // without far, c then joins lane 0, and only the last page brings far itself.
    const std::string far(40, 'd');
    const std::vector<std::vector<Commit>> pages = {
        {commit(std::string(40, 'a'), {far, std::string(40, 'b')})},
        {commit(std::string(40, 'b'), {std::string(40, 'c')})},
        {commit(std::string(40, 'c'), {far})},
        {commit(far)},
    };
    std::vector<Commit> loaded = pages[0];
    GraphTail tail;
    auto graph = build_commit_graph(loaded, RepositorySnapshot{}, false, tail);
    ASSERT_TRUE(graph.has_value()) << graph.error();
    for (std::size_t p = 1; p < pages.size(); ++p) {
        // The list is made anew from all loaded commits here, where the paged test above grows one
        // with appended.
        auto extension = extend_commit_graph(CommitList(loaded), graph->lane_count, tail, pages[p], RepositorySnapshot{}, false);
        ASSERT_TRUE(extension.has_value()) << extension.error();
        graph->append(std::move(extension->rows));
        loaded.insert(loaded.end(), pages[p].begin(), pages[p].end());
        GraphTail full_tail;
        const auto full = build_commit_graph(loaded, RepositorySnapshot{}, false, full_tail);
        ASSERT_TRUE(full.has_value()) << full.error();
        EXPECT_EQ(tail.waiting, full_tail.waiting) << "after page " << p;
        EXPECT_TRUE(*graph == *full) << "after page " << p;
    }
}

}  // namespace
}  // namespace tesk::domain

// Compares build_commit_graph with a plain, slow assembly that keeps the lane table as id texts
// and follows the algorithm step by step, over many generated histories: partial and filtered
// lists, parents outside the list, repeated parents, octopus merges, duplicate ids and parents out
// of order, with varied snapshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "domain/graph/lane.hpp"
#include "support/generated_history.hpp"
#include "support/reference_graph.hpp"

namespace tesk::domain {
namespace {

using testing::reference_graph;

// Draws from a seeded engine, so that a failing seed can be replayed.
class Random {
public:
    // The draws form one sequence, so adding, removing or reordering one in make_variant changes
    // what the seeds produce and may shift the counts checked at the end of the test.
    explicit Random(std::uint64_t seed) : m_engine(seed) {}
    // A bound of 0 gives 0 without drawing, which also avoids a division by zero.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(m_engine() % bound); }
    bool percent(std::uint64_t chance) { return m_engine() % 100 < chance; }

private:
    std::mt19937_64 m_engine;
};

// An id no generated commit has; a few are shared so that several children wait for one.
std::string outside_id(Random& random) { return std::string(39, 'f') + "0123456789"[random.below(10)]; }

struct Variant {
    std::vector<Commit> commits;
    RepositorySnapshot snapshot;
    bool text_filter_active = false;
};

// The steps build on each other: generate, cut the list, add unusual parents, then faults, then
// references that point into the final list.
Variant make_variant(std::uint64_t seed) {
    Random random(seed);
    Variant v;
    const std::size_t size = 20 + random.below(250);
    auto all = testing::generate_history(
        {.commits = size, .max_branches = 1 + random.below(30), .seed = seed * 31 + 5});
    // Taken before the switch, which moves commits out of all. The snapshot may therefore name
    // commits that the cut leaves out.
    v.snapshot = testing::generated_snapshot(all, random.below(40), seed);

    // The loaded list: a prefix (pages), or a filtered subset with parents outside it.
    switch (random.below(3)) {
        case 0:
            v.commits = std::move(all);
            break;
        case 1:
            // The prefix holds at least one commit and at most the whole history.
            v.commits.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(1 + random.below(all.size())));
            break;
        default: {
            // Keeps 20 to 89 percent of the commits, in their order. Parents that were dropped
            // become parents outside the list.
            const std::uint64_t keep = 20 + random.below(70);
            for (Commit& commit : all) {
                if (random.percent(keep)) v.commits.push_back(std::move(commit));
            }
            break;
        }
    }
    v.text_filter_active = random.percent(50);

    // Parents outside the list, repeated parents and wide merges.
    for (Commit& commit : v.commits) {
        if (random.percent(4)) {
            // The position runs from the front to one past the last parent, so an outside id can
            // also become the first parent.
            commit.parents.insert(commit.parents.begin() + static_cast<std::ptrdiff_t>(random.below(commit.parents.size() + 1)),
                                  outside_id(random));
        }
        if (!commit.parents.empty() && random.percent(4)) {
            // The copy can land before the original: repeating b at the front of {a, b} gives {b,
            // a, b}, which makes b the first parent.
            const std::string again = commit.parents[random.below(commit.parents.size())];
            commit.parents.insert(
                commit.parents.begin() + static_cast<std::ptrdiff_t>(random.below(commit.parents.size() + 1)), again);
        }
        if (random.percent(2)) {
            // An octopus over commits further down.
            const std::size_t row = static_cast<std::size_t>(&commit - v.commits.data());
            // Adds two to five parents from the rows below, so the order stays valid; the last
            // commit gets none. The same row may be drawn twice.
            for (std::size_t k = 0, n = 2 + random.below(4); k < n && row + 1 < v.commits.size(); ++k) {
                commit.parents.push_back(v.commits[row + 1 + random.below(v.commits.size() - row - 1)].id);
            }
        }
    }

    // Rarely a fault in the list: a duplicate id, a parent above its child, the commit itself.
    const std::size_t n = v.commits.size();
    // Both draws can hit the same commit, which leaves the list unchanged.
    if (n > 2 && random.percent(8)) v.commits[random.below(n)].id = v.commits[random.below(n)].id;
    if (n > 2 && random.percent(8)) {
        const std::size_t child = 1 + random.below(n - 1);
        // The range includes the child itself, which reaches the equality in the order check.
        v.commits[child].parents.push_back(v.commits[random.below(child + 1)].id);
    }
    if (n > 2 && random.percent(4)) std::swap(v.commits[random.below(n)], v.commits[random.below(n)]);

    // Snapshot variety: detached or moved HEAD, symbolic remote HEADs, stash, notes, unpeelable tags.
    if (n > 0) {
        if (random.percent(25)) v.snapshot.branch.reset();
        // Moving HEAD while the branch name stays can part the two, so that the branch keeps its
        // own label.
        if (random.percent(25)) v.snapshot.head = v.commits[random.below(n)].id;
        // The branch may still be set when HEAD is gone; the reference then gives no HEAD label.
        if (random.percent(10)) v.snapshot.head.reset();
        if (random.percent(30)) v.snapshot.branch = "topic-" + std::to_string(100000 + 5 * random.below(8));
        const auto at = [&] { return std::optional<std::string>(v.commits[random.below(n)].id); };
        v.snapshot.references.push_back({"refs/remotes/origin/HEAD", "x", "refs/remotes/origin/main", at()});
        v.snapshot.references.push_back({"refs/remotes/origin/main", "x", "", at()});
        v.snapshot.references.push_back({"refs/heads/main", "x", "", at()});
        // A second branch on HEAD's commit must keep its label, as only the branch HEAD names is
        // merged into the HEAD label.
        if (v.snapshot.head) v.snapshot.references.push_back({"refs/heads/zz", "x", "", v.snapshot.head});
        // The stash and the notes match none of the three prefixes and must leave no label.
        v.snapshot.references.push_back({"refs/stash", "x", "", at()});
        v.snapshot.references.push_back({"refs/notes/commits", "x", "", at()});
        v.snapshot.references.push_back({"refs/tags/tree", "x", "", std::nullopt});
        v.snapshot.references.push_back({"refs/tags/peeled", "x", "", at()});
        // Points to an id no commit has, so its label must not appear in a row.
        v.snapshot.references.push_back({"refs/heads/gone", "x", "", outside_id(random)});
        // The references above were appended at the end; sorting puts the list in name order, and
        // equal names stay in the order they were added.
        std::stable_sort(v.snapshot.references.begin(), v.snapshot.references.end(),
                         [](const Reference& a, const Reference& b) { return a.name < b.name; });
    }
    return v;
}

TEST(CommitGraphReference, SameResultAsTheStepByStepAssembly) {
    std::size_t duplicates = 0;
    std::size_t misordered = 0;
    std::size_t moves = 0;
    for (std::uint64_t seed = 1; seed <= 500; ++seed) {
        const Variant v = make_variant(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto expected = reference_graph(v.commits, v.snapshot, v.text_filter_active);
        const auto actual = build_commit_graph(v.commits, v.snapshot, v.text_filter_active);
        ASSERT_EQ(actual.has_value(), expected.has_value())
            << (actual ? std::string("graph") : actual.error()) << " vs "
            << (expected ? std::string("graph") : expected.error());
        if (!expected) {
            (expected.error().starts_with("Duplicate") ? duplicates : misordered) += 1;
            EXPECT_EQ(actual.error(), expected.error());
            continue;
        }
        ASSERT_EQ(actual->lane_count, expected->lane_count);
        ASSERT_EQ(actual->size(), expected->rows.size());
        for (std::size_t r = 0; r < expected->rows.size(); ++r) {
            ASSERT_EQ(actual->row(r), expected->rows[r]) << "row " << r;
            for (const GraphSegment& s : expected->rows[r].segments) {
                moves += s.from_anchor() == anchor_value(SegmentAnchor::Top) && s.from_lane() != s.to_lane();
            }
        }
    }
    // The generated lists reach both the refusals and the lane moves.
    EXPECT_GT(duplicates, 10u);
    EXPECT_GT(misordered, 10u);
    EXPECT_GT(moves, 100u);
}

// Hundreds of branches alive at once: most lanes pass most rows straight down, the case the graph
// stores once per run of rows. Every row must still list every piece in its place, and a graph
// written row by row from those lists must give them back.
TEST(CommitGraphReference, HundredsOfLanesGiveEveryPieceOfEveryRow) {
    for (const std::size_t branches : {150, 300, 600}) {
        SCOPED_TRACE("branches " + std::to_string(branches));
        const auto commits =
            testing::generate_history({.commits = 10 * branches, .max_branches = branches, .seed = branches});
        const RepositorySnapshot snapshot = testing::generated_snapshot(commits, 200, branches);
        const auto expected = reference_graph(commits, snapshot, false);
        const auto actual = build_commit_graph(commits, snapshot, false);
        ASSERT_TRUE(expected.has_value() && actual.has_value());
        ASSERT_EQ(actual->lane_count, expected->lane_count);
        EXPECT_GE(actual->lane_count, branches * 2 / 5);
        CommitGraph written;
        std::vector<GraphSegment> pieces;
        ASSERT_EQ(actual->size(), expected->rows.size());
        for (std::size_t r = 0; r < expected->rows.size(); ++r) {
            actual->segments(r, pieces);
            ASSERT_EQ(expected->rows[r].segments, pieces) << "row " << r;
            ASSERT_EQ(actual->row(r), expected->rows[r]) << "row " << r;
            written.push_back(expected->rows[r]);
        }
        for (std::size_t r = 0; r < expected->rows.size(); ++r) {
            ASSERT_EQ(written.row(r), expected->rows[r]) << "written row " << r;
        }
    }
}

// Rows written one by one keep any pieces in the order given, also those that do not list the
// lanes above first and in lane order.
TEST(CommitGraphRows, WrittenRowsComeBackAsGiven) {
    constexpr auto kTop = anchor_value(SegmentAnchor::Top);
    constexpr auto kMiddle = anchor_value(SegmentAnchor::Middle);
    constexpr auto kBottom = anchor_value(SegmentAnchor::Bottom);
    const std::vector<GraphRow> rows = {
        {{{kTop, 0, kBottom, 0, 0}, {kTop, 2, kBottom, 2, 2}, {kMiddle, 1, kBottom, 1, 1}}, {}, 1, 1},
        {{{kTop, 2, kBottom, 2, 2}, {kTop, 0, kBottom, 0, 0}, {kTop, 1, kMiddle, 1, 1}}, {}, 1, 1},
        {{{kTop, 0, kBottom, 0, 0}, {kTop, 2, kBottom, 2, 5}}, {{"v1", DecorationKind::Tag}}, 3, 3},
        {{{kMiddle, 3, kBottom, 3, 3}, {kTop, 0, kBottom, 0, 0}, {kTop, 2, kBottom, 2, 5}}, {}, 3, 3},
        {{{kTop, 0, kBottom, 0, 0}, {kTop, 2, kBottom, 2, 5}}, {}, 0, 0},
        {{}, {}, 0, 0},
    };
    CommitGraph graph;
    for (const GraphRow& row : rows) graph.push_back(row);
    ASSERT_EQ(graph.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(graph.row(r), rows[r]) << "row " << r;
}

}  // namespace
}  // namespace tesk::domain

/*
 * Builds graphs from short handwritten commit lists and compares segments, lanes, colours, error
 * messages and labels with values written out in full. In commits_from each text gives a commit id
 * followed by its parents, and the order of the texts is the row order. The first tests use an
 * empty snapshot and look at the shape of the graph or at the refusal of a bad list. The later
 * ones keep the history simple and vary the snapshot, whose references, branch and head decide the
 * labels. Success is asserted before a graph is read, since the result holds either a graph or an
 * error.
 */
#include "domain/graph/lane.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_picture.hpp"
#include "graph_rows.hpp"

namespace tesk::domain {
namespace {

using testing::commits_from;

// Short names for the segment tables below, where a segment reads as from anchor, from lane, to
// anchor, to lane, colour. {kTop, 3, kBottom, 1, 3} enters in lane 3, leaves in lane 1 and has
// colour 3.
constexpr auto kTop = anchor_value(SegmentAnchor::Top);
constexpr auto kMiddle = anchor_value(SegmentAnchor::Middle);
constexpr auto kBottom = anchor_value(SegmentAnchor::Bottom);

// Pins the numbers themselves, so an enumerator inserted or moved ahead of others fails here even
// if all code using the names still compiles.
TEST(CommitGraph, EnumerationsKeepTheirNumbering) {
    EXPECT_EQ(static_cast<int>(SegmentAnchor::Top), 0);
    EXPECT_EQ(static_cast<int>(SegmentAnchor::Middle), 1);
    EXPECT_EQ(static_cast<int>(SegmentAnchor::Bottom), 2);
    EXPECT_EQ(static_cast<int>(DecorationKind::Head), 0);
    EXPECT_EQ(static_cast<int>(DecorationKind::LocalBranch), 1);
    EXPECT_EQ(static_cast<int>(DecorationKind::RemoteBranch), 2);
    EXPECT_EQ(static_cast<int>(DecorationKind::Tag), 3);
}

// An empty list is a valid graph without rows, not an error.
TEST(CommitGraph, NoCommitsGiveNoRowsAndNoLanes) {
    const auto graph = build_commit_graph({}, RepositorySnapshot{}, false);
    ASSERT_TRUE(graph.has_value());
    EXPECT_TRUE(graph->empty());
    EXPECT_EQ(graph->lane_count, 0u);
}

// A row in the middle of a line has two pieces, one from the top to its node and one from the node
// to the bottom. The first row has no upper piece because nothing waits for C, and the last has no
// lower piece because A has no parent.
TEST(CommitGraph, LinearHistorySegments) {
    const auto commits = commits_from({"C B", "B A", "A"});
    const auto graph = build_commit_graph(commits, RepositorySnapshot{}, false);
    ASSERT_TRUE(graph.has_value());
    const std::vector<GraphRow> expected = {
        {{{kMiddle, 0, kBottom, 0, 0}}, {}, 0, 0},
        {{{kTop, 0, kMiddle, 0, 0}, {kMiddle, 0, kBottom, 0, 0}}, {}, 0, 0},
        {{{kTop, 0, kMiddle, 0, 0}}, {}, 0, 0},
    };
    EXPECT_EQ(rows_of(*graph), expected);
    EXPECT_EQ(graph->lane_count, 1u);
}

// M's first parent A continues in lane 0 with colour 0, and its second parent B opens lane 1 with
// colour 1. In B's row lane 0 passes straight through, while B's edge runs from lane 1 into lane 0
// and takes colour 0, that of the lane it joins.
TEST(CommitGraph, MergeSegments) {
    const auto commits = commits_from({"M A B", "B A", "A"});
    const auto graph = build_commit_graph(commits, RepositorySnapshot{}, false);
    ASSERT_TRUE(graph.has_value());
    const std::vector<GraphRow> expected = {
        {{{kMiddle, 0, kBottom, 0, 0}, {kMiddle, 0, kBottom, 1, 1}}, {}, 0, 0},
        {{{kTop, 0, kBottom, 0, 0}, {kTop, 1, kMiddle, 1, 1}, {kMiddle, 1, kBottom, 0, 0}}, {}, 1, 1},
        {{{kTop, 0, kMiddle, 0, 0}}, {}, 0, 0},
    };
    EXPECT_EQ(rows_of(*graph), expected);
    EXPECT_EQ(graph->lane_count, 2u);
}

TEST(CommitGraph, MovedLaneRunsFromItsTopToTheBottomOfTheChildLane) {
    // B sits in lane 1 and its first parent D waits in lane 3.
    const auto commits = commits_from({"O A B C D", "B D", "C A", "D A", "A"});
    const auto graph = build_commit_graph(commits, RepositorySnapshot{}, false);
    ASSERT_TRUE(graph.has_value());
    // The pieces that enter from above come first, in lane order, followed by the edges that start
    // at the node. Vector equality makes this order part of the test.
    const std::vector<GraphSegment> expected = {
        {kTop, 0, kBottom, 0, 0},
        {kTop, 1, kMiddle, 1, 1},
        {kTop, 2, kBottom, 2, 2},
        {kTop, 3, kBottom, 1, 3},
        {kMiddle, 1, kBottom, 1, 3},
    };
    EXPECT_EQ(graph->segments(1), expected);
    // Row 3 is D. It sits in lane 1, where its waiting lane moved in B's row, but still has colour
    // 3 from the lane it was first given, so lane and colour need not be equal.
    EXPECT_EQ(graph->lane(3), 1u);
    EXPECT_EQ(graph->color(3), 3u);
}

struct OrderCase {
    const char* name;
    std::vector<Commit> commits;
    std::string message;
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class CommitGraphOrder : public ::testing::TestWithParam<OrderCase> {};

// The whole message is compared, so a change of wording fails as well as a wrong choice of commit.
TEST_P(CommitGraphOrder, RefusesTheListWithItsMessage) {
    const auto graph = build_commit_graph(GetParam().commits, RepositorySnapshot{}, false);
    ASSERT_FALSE(graph.has_value());
    EXPECT_EQ(graph.error(), GetParam().message);
}

// A parent must be strictly below its child, which also rules out a commit that is its own parent.
// In FirstMisplacedParent, C is in row 2 and lists X, B and A: X in row 3 is in order, B in row 1
// is not, and so B is reported before A is considered.
INSTANTIATE_TEST_SUITE_P(
    BadInput, CommitGraphOrder,
    ::testing::Values(
        OrderCase{"DuplicateId", commits_from({"B A", "A", "B A"}), "Duplicate commit B in graph"},
        OrderCase{"ParentBeforeChild", commits_from({"A", "B A"}), "Parent A is not after commit B in graph"},
        OrderCase{"OwnParent", commits_from({"A A"}), "Parent A is not after commit A in graph"},
        // The duplicate further down is found before the misplaced parent above it.
        OrderCase{"DuplicateBeforeParentOrder", commits_from({"A", "B A", "A"}), "Duplicate commit A in graph"},
        // The first misplaced parent in row and parent order is the one reported.
        OrderCase{"FirstMisplacedParent", commits_from({"A", "B", "C X B A", "X"}),
                  "Parent B is not after commit C in graph"}),
    [](const ::testing::TestParamInfo<OrderCase>& param) { return param.param.name; });

// Z has no row to compare with, so a list that ends before its parents still builds.
TEST(CommitGraph, UnloadedParentsAreNotOrderChecked) {
    const auto graph = build_commit_graph(commits_from({"B Z", "A Z"}), RepositorySnapshot{}, false);
    EXPECT_TRUE(graph.has_value());
}

// Decorations

const std::string kHeadCommit = "C";

// The braces evaluate their members from left to right, so value_or copies the commit before the
// last member moves it away. Without a commit the object id is "0" and the reference points at no
// commit.
Reference ref(std::string name, std::optional<std::string> commit, std::string symref = {}) {
    return Reference{std::move(name), commit.value_or("0"), std::move(symref), std::move(commit)};
}

// The references are the same in every case, and only branch and head vary. Several must give no
// label at all: the symbolic origin/HEAD, the stash, the notes, the tag without a commit, and the
// branch on Q, which is not in the list.
RepositorySnapshot decorated_snapshot(std::optional<std::string> branch, std::optional<std::string> head) {
    RepositorySnapshot snapshot;
    snapshot.branch = std::move(branch);
    snapshot.head = std::move(head);
    snapshot.references = {
        ref("refs/heads/feature", "C"),
        ref("refs/heads/main", "C"),
        ref("refs/heads/old", "B"),
        ref("refs/heads/unloaded", "Q"),
        ref("refs/remotes/origin/HEAD", "C", "refs/remotes/origin/main"),
        ref("refs/remotes/origin/main", "C"),
        ref("refs/stash", "C"),
        ref("refs/notes/commits", "B"),
        ref("refs/tags/blob", std::nullopt),
        ref("refs/tags/v0", "B"),
        ref("refs/tags/v1", "C"),
    };
    return snapshot;
}

// Expected labels for the rows of C and B, in display order. A needs no field because no reference
// points at it.
struct DecorationCase {
    const char* name;
    RepositorySnapshot snapshot;
    std::vector<Decoration> on_c;
    std::vector<Decoration> on_b;
    friend void PrintTo(const DecorationCase& c, std::ostream* os) { *os << c.name; }
};

class CommitGraphDecorations : public ::testing::TestWithParam<DecorationCase> {};

TEST_P(CommitGraphDecorations, LabelsEveryLoadedCommit) {
    const auto commits = commits_from({"C B", "B A", "A"});
    const auto graph = build_commit_graph(commits, GetParam().snapshot, false);
    ASSERT_TRUE(graph.has_value());
    EXPECT_EQ(graph->decorations(0), GetParam().on_c);
    EXPECT_EQ(graph->decorations(1), GetParam().on_b);
    EXPECT_TRUE(graph->decorations(2).empty());
}

// B's labels while HEAD is elsewhere. The notes reference also points at B and adds nothing.
const std::vector<Decoration> kOnB = {{"old", DecorationKind::LocalBranch}, {"v0", DecorationKind::Tag}};

// In HeadNotLoaded the current branch and HEAD are both on Q, so no Head label appears anywhere,
// and main keeps its own label because it is not the current branch.
INSTANTIATE_TEST_SUITE_P(
    Labels, CommitGraphDecorations,
    ::testing::Values(
        // The Head label names the current branch, which then has no label of its own.
        DecorationCase{"OnBranch",
                       decorated_snapshot("main", "C"),
                       {{"HEAD \u2192 main", DecorationKind::Head},
                        {"feature", DecorationKind::LocalBranch},
                        {"origin/main", DecorationKind::RemoteBranch},
                        {"v1", DecorationKind::Tag}},
                       kOnB},
        DecorationCase{"Detached",
                       decorated_snapshot(std::nullopt, "C"),
                       {{"HEAD", DecorationKind::Head},
                        {"feature", DecorationKind::LocalBranch},
                        {"main", DecorationKind::LocalBranch},
                        {"origin/main", DecorationKind::RemoteBranch},
                        {"v1", DecorationKind::Tag}},
                       kOnB},
        // HEAD on another commit than the branch reference: the branch keeps its own label.
        DecorationCase{"BranchNotAtHead",
                       decorated_snapshot("main", "B"),
                       {{"feature", DecorationKind::LocalBranch},
                        {"main", DecorationKind::LocalBranch},
                        {"origin/main", DecorationKind::RemoteBranch},
                        {"v1", DecorationKind::Tag}},
                       {{"HEAD \u2192 main", DecorationKind::Head},
                        {"old", DecorationKind::LocalBranch},
                        {"v0", DecorationKind::Tag}}},
        // An unborn branch has no HEAD commit and so no Head label; its name labels nothing.
        DecorationCase{"Unborn",
                       decorated_snapshot("main", std::nullopt),
                       {{"feature", DecorationKind::LocalBranch},
                        {"main", DecorationKind::LocalBranch},
                        {"origin/main", DecorationKind::RemoteBranch},
                        {"v1", DecorationKind::Tag}},
                       kOnB},
        DecorationCase{"HeadNotLoaded",
                       decorated_snapshot("unloaded", "Q"),
                       {{"feature", DecorationKind::LocalBranch},
                        {"main", DecorationKind::LocalBranch},
                        {"origin/main", DecorationKind::RemoteBranch},
                        {"v1", DecorationKind::Tag}},
                       kOnB}),
    [](const ::testing::TestParamInfo<DecorationCase>& param) { return param.param.name; });

// The stored order is deliberately not alphabetical: z stays before y and up/x before up/w, which
// a sort by name would reverse. main is stored last but appears first, as part of the Head label.
TEST(CommitGraph, LabelsAreGroupedByKindInReferenceOrder) {
    // References in an order that is not grouped by kind; each group keeps the stored order.
    RepositorySnapshot snapshot;
    snapshot.head = "A";
    snapshot.branch = "main";
    snapshot.references = {
        ref("refs/tags/b", "A"),     ref("refs/remotes/up/x", "A"), ref("refs/heads/z", "A"),
        ref("refs/tags/a", "A"),     ref("refs/heads/y", "A"),      ref("refs/remotes/up/w", "A"),
        ref("refs/heads/main", "A"),
    };
    const auto graph = build_commit_graph(commits_from({"A"}), snapshot, false);
    ASSERT_TRUE(graph.has_value());
    const std::vector<Decoration> expected = {
        {"HEAD \u2192 main", DecorationKind::Head}, {"z", DecorationKind::LocalBranch},
        {"y", DecorationKind::LocalBranch},          {"up/x", DecorationKind::RemoteBranch},
        {"up/w", DecorationKind::RemoteBranch},      {"b", DecorationKind::Tag},
        {"a", DecorationKind::Tag},
    };
    EXPECT_EQ(graph->decorations(0), expected);
}

TEST(CommitGraph, TagLabelsTheCommitItPeelsTo) {
    RepositorySnapshot snapshot;
    // An annotated tag: the reference's object is the tag object, its commit the peeled commit.
    snapshot.references = {Reference{"refs/tags/release", "T", "", "A"}};
    // The list also holds a commit with the id T, so a lookup by the reference's object instead of
    // its commit would put the label on row 0 and fail.
    const auto graph = build_commit_graph(commits_from({"T", "A"}), snapshot, false);
    ASSERT_TRUE(graph.has_value());
    EXPECT_TRUE(graph->decorations(0).empty());
    EXPECT_EQ(graph->decorations(1), (std::vector<Decoration>{{"release", DecorationKind::Tag}}));
}

}  // namespace
}  // namespace tesk::domain

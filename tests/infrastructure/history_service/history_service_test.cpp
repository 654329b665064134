/*
 * Tests opening, refreshing and paging a history against a reader whose answers are set in
 * advance, so no git runs. Each test fills in the snapshots and the page, calls one service
 * function, and compares both the result and the list of reads that were made. That list matters
 * as much as the result: it shows which page read a filter leads to, and which reads are skipped
 * after an error or a change. Paging reads its first snapshot and the page at the same time, so
 * its calls are sorted before they are compared.
 */
#include "infrastructure/history_service/history_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/repository/snapshot_compare.hpp"
#include "scripted_reader.hpp"
#include "support/filter_builder.hpp"

namespace tesk::infrastructure::history_service {
namespace {

using domain::HistoryFilter;
using domain::RepositorySnapshot;
using testing::ScriptedReader;
using F = tesk::testing::FilterBuilder;
using Calls = std::vector<std::string>;

// The bytes E2 80 93 are an en dash. The literal is split because a hexadecimal escape takes every
// hexadecimal digit that follows, so \x93 and 64 written together would be one escape that is too
// large.
const std::string kBadHash = "Hash must contain 4\xE2\x80\x93" "64 hexadecimal characters";

// The head is used both as HEAD and as the target of main. Two snapshots with the same argument
// are therefore equal, and "M" against "N" stands for a branch that has moved.
RepositorySnapshot snapshot_at(const std::string& head) {
    RepositorySnapshot snapshot;
    snapshot.root = "/repo";
    snapshot.branch = "main";
    snapshot.head = head;
    snapshot.references = {domain::Reference{"refs/heads/main", head, "", head}};
    return snapshot;
}

domain::Commit commit(std::string id, std::vector<std::string> parents = {}) {
    domain::Commit c;
    c.id = std::move(id);
    c.parents = std::move(parents);
    return c;
}

// M's second parent X is not on the page: it gets a lane only when no text filter narrows the list.
domain::HistoryPage page_with_outside_parent() {
    domain::HistoryPage page;
    page.commits = {commit("M", {"A", "X"}), commit("A")};
    page.has_more = true;
    return page;
}

// M and its first parent A share one lane, and a line to X needs a second. A count of 2 therefore
// means that X is drawn, and 1 that it was left out.
bool has_lane_to_outside(const domain::CommitGraph& graph) { return graph.lane_count == 2; }

struct OpenCase {
    const char* name;
    HistoryFilter filter;
    // Each entry is the method's name followed by its arguments, in the form the scripted reader
    // records.
    Calls calls;
    // Whether the filter hides parents outside the list, which is a different question from
    // whether it leads to the filtered read.
    bool text_filter;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class OpenHistory : public ::testing::TestWithParam<OpenCase> {};

// Follows a filter through both decisions it influences: which first-page read is made, and
// whether the graph keeps the line to a parent outside the page.
TEST_P(OpenHistory, ReadsThePageTheFilterAsksForAndBuildsTheGraph) {
    ScriptedReader reader;
    reader.snapshots = {snapshot_at("M")};
    reader.page = page_with_outside_parent();
    const auto loaded = open_history(reader, "/repo", 1000, GetParam().filter);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(reader.calls, GetParam().calls);
    EXPECT_TRUE(domain::snapshot_equals(loaded->snapshot, snapshot_at("M")));
    // The page must come through unchanged. The filter affects how the graph is drawn, not the
    // commits handed over by the reader.
    EXPECT_EQ(loaded->page, page_with_outside_parent());
    ASSERT_EQ(loaded->graph.size(), 2u);
    EXPECT_EQ(has_lane_to_outside(loaded->graph), !GetParam().text_filter);
    EXPECT_EQ(loaded->graph.decorations(0),
              (std::vector<domain::Decoration>{{"HEAD \u2192 main", domain::DecorationKind::Head}}));
}

// OnlyAReference is the case that separates the two decisions: it uses the filtered read, yet X
// keeps its lane. A query of blanks counts as no filter at all. The recorded call ends with the
// query text, so the cases without a query end in a space.
INSTANTIATE_TEST_SUITE_P(
    Filters, OpenHistory,
    ::testing::Values(
        OpenCase{"NoFilter", F(), {"read_repository /repo", "read_first_page 1000"}, false},
        OpenCase{"BlankQueryIsNoFilter", F().query(" \t "), {"read_repository /repo", "read_first_page 1000"}, false},
        // A reference narrows the walk but hides no parent.
        OpenCase{"OnlyAReference", F().reference("refs/heads/main"),
                 {"read_repository /repo", "read_filtered_first_page 1000 "}, false},
        OpenCase{"Query", F().query("fix"), {"read_repository /repo", "read_filtered_first_page 1000 fix"}, true},
        OpenCase{"Path", F().path("src"), {"read_repository /repo", "read_filtered_first_page 1000 "}, true},
        OpenCase{"Since", F().since("2024-01-01"), {"read_repository /repo", "read_filtered_first_page 1000 "}, true}),
    [](const ::testing::TestParamInfo<OpenCase>& param) { return param.param.name; });

TEST(OpenHistoryFailures, InvalidFilterStopsBeforeGit) {
    ScriptedReader reader;
    reader.snapshots = {snapshot_at("M")};
    // Two digits are below the minimum of four. The snapshot is scripted but must stay unread,
    // which shows that the filter is checked before the first read.
    const auto loaded = open_history(reader, "/repo", 1000, F().query("hash:12"));
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), kBadHash);
    EXPECT_TRUE(reader.calls.empty());
}

// Fails one stage after another, snapshot, page and then graph, and expects each message word for
// word.
TEST(OpenHistoryFailures, SnapshotPageAndGraphErrorsPassThrough) {
    {
        ScriptedReader reader;
        reader.snapshots = {fail("fatal: not a git repository")};
        const auto loaded = open_history(reader, "/repo", 1000, F());
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error(), "fatal: not a git repository");
        // Without a snapshot there is nothing to read a page for, so the failed read is the last
        // call.
        EXPECT_EQ(reader.calls, Calls{"read_repository /repo"});
    }
    {
        ScriptedReader reader;
        reader.snapshots = {snapshot_at("M")};
        reader.page = fail("Invalid Git commit hash");
        const auto loaded = open_history(reader, "/repo", 1000, F());
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error(), "Invalid Git commit hash");
    }
    {
        ScriptedReader reader;
        reader.snapshots = {snapshot_at("M")};
        // The reads succeed here, and the error comes from building the graph over a page that
        // lists A twice.
        reader.page = domain::HistoryPage{{commit("A"), commit("A")}, false};
        const auto loaded = open_history(reader, "/repo", 1000, F());
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error(), "Duplicate commit A in graph");
    }
}

TEST(RefreshHistory, UnchangedRepositoryReadsOnlyTheSnapshot) {
    ScriptedReader reader;
    reader.snapshots = {snapshot_at("M")};
    // The shown snapshot equals the scripted one, so the filter and the limit of 2000 play no part
    // and no page is read.
    const auto result = refresh_history(reader, snapshot_at("M"), 2000, F().query("fix"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(std::holds_alternative<Unchanged>(*result));
    EXPECT_EQ(reader.calls, Calls{"read_repository /repo"});
}

TEST(RefreshHistory, ChangedRepositoryLoadsTheFirstPageForTheNewSnapshot) {
    ScriptedReader reader;
    reader.snapshots = {snapshot_at("N")};
    reader.page = page_with_outside_parent();
    const auto result = refresh_history(reader, snapshot_at("M"), 2000, F().query("fix"));
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_TRUE(std::holds_alternative<Loaded>(*result));
    const LoadedHistory& loaded = std::get<Loaded>(*result).history;
    // The limit and the filter of the shown list are used again, so a refresh keeps as many rows
    // as were asked for and the same search.
    EXPECT_EQ(reader.calls, (Calls{"read_repository /repo", "read_filtered_first_page 2000 fix"}));
    EXPECT_EQ(loaded.snapshot.head, "N");
    EXPECT_EQ(loaded.page, page_with_outside_parent());
    // "fix" is a text filter, so X gets no lane, just as when a history is opened with it.
    EXPECT_FALSE(has_lane_to_outside(loaded.graph));
}

TEST(RefreshHistory, LeavesFilterValidationToThePageReader) {
    ScriptedReader reader;
    // Has to differ from the shown "M". With equal snapshots the result would be Unchanged and the
    // page reader would not be asked about the filter.
    reader.snapshots = {snapshot_at("N")};
    reader.page = fail(kBadHash);
    const auto result = refresh_history(reader, snapshot_at("M"), 1000, F().query("hash:12"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), kBadHash);
    // Unlike open_history, the refresh passes the bad hash on to the reader, whose error then
    // becomes the result.
    EXPECT_EQ(reader.calls, (Calls{"read_repository /repo", "read_filtered_first_page 1000 hash:12"}));
}

TEST(RefreshHistory, SnapshotErrorPassesThrough) {
    ScriptedReader reader;
    reader.snapshots = {fail("Could not run Git: No such file or directory")};
    const auto result = refresh_history(reader, snapshot_at("M"), 1000, F());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Could not run Git: No such file or directory");
}

// The three ways paging can end. Changed is a successful result without a page, not an error.
enum class Outcome { PageRead, Changed, Error };

struct NextPageCase {
    const char* name;
    std::vector<Result<RepositorySnapshot>> snapshots;  // before, after
    Result<domain::HistoryPage> page;
    HistoryFilter filter;
    Outcome outcome;
    // Compared for Outcome::Error alone, and empty in the other cases.
    std::string error;
    Calls calls;
    friend void PrintTo(const NextPageCase& c, std::ostream* os) { *os << c.name; }
};

class LoadNextPage : public ::testing::TestWithParam<NextPageCase> {};

TEST_P(LoadNextPage, AppendsOnlyToTheHistoryItContinues) {
    const NextPageCase& c = GetParam();
    ScriptedReader reader;
    // Where a case scripts one snapshot, a second read is not expected, and the comparison of
    // calls would show it.
    reader.snapshots.assign(c.snapshots.begin(), c.snapshots.end());
    reader.page = c.page;
    const auto result = load_next_page(reader, snapshot_at("M"), 1000, c.filter);
    // The page is read while the first snapshot is, so those two calls come in either order.
    Calls calls = reader.calls;
    // Both lists are sorted, so the test checks which reads were made and how often, but not their
    // order.
    Calls expected = c.calls;
    std::sort(calls.begin(), calls.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
    switch (c.outcome) {
        case Outcome::PageRead:
            ASSERT_TRUE(result.has_value()) << result.error();
            ASSERT_TRUE(std::holds_alternative<Page>(*result));
            // Dereferencing c.page needs a page that was scripted as a success, which holds for
            // the case with this outcome.
            EXPECT_EQ(std::get<Page>(*result).page, *c.page);
            break;
        case Outcome::Changed:
            ASSERT_TRUE(result.has_value()) << result.error();
            EXPECT_TRUE(std::holds_alternative<Changed>(*result));
            break;
        case Outcome::Error:
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), c.error);
            break;
    }
}

const domain::HistoryPage kPage{{commit("B", {"A"})}, true};
// The full sequence: a snapshot, the page, and a snapshot again. The first 1000 is the number of
// commits already shown, which are skipped, and the second is the size of the page.
const Calls kAllReads{"read_repository /repo", "read_history_page 1000 1000 fix", "read_repository /repo"};

// The cases fix the order in which the answers are judged: the first snapshot's error, then a
// change in it, then the page's error, then the second snapshot. So a failing page behind a
// changed snapshot gives Changed, and a failing page behind an equal one gives its own error
// without a second snapshot read. In InvalidFilter the date has the right form, but 2023 has no 29
// February, and it is refused before any read.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, LoadNextPage,
    ::testing::Values(
        NextPageCase{"Unchanged", {snapshot_at("M"), snapshot_at("M")}, kPage, F().query("fix"), Outcome::PageRead, "",
                     kAllReads},
        // The page read beside the first snapshot is dropped.
        NextPageCase{"ChangedBeforeThePage",
                     {snapshot_at("N")},
                     kPage,
                     F().query("fix"),
                     Outcome::Changed,
                     "",
                     {"read_repository /repo", "read_history_page 1000 1000 fix"}},
        NextPageCase{"ChangedWhileThePageWasRead", {snapshot_at("M"), snapshot_at("N")}, kPage, F().query("fix"),
                     Outcome::Changed, "", kAllReads},
        // A failed second read is an error, not a change.
        NextPageCase{"SecondSnapshotFails", {snapshot_at("M"), fail("fatal: bad object HEAD")}, kPage,
                     F().query("fix"), Outcome::Error, "fatal: bad object HEAD", kAllReads},
        NextPageCase{"FirstSnapshotFails",
                     {fail("fatal: not a git repository")},
                     kPage,
                     F().query("fix"),
                     Outcome::Error,
                     "fatal: not a git repository",
                     {"read_repository /repo", "read_history_page 1000 1000 fix"}},
        // The snapshot's error comes before the page's.
        NextPageCase{"FirstSnapshotAndPageFail",
                     {fail("fatal: not a git repository")},
                     fail("Incomplete Git log record"),
                     F().query("fix"),
                     Outcome::Error,
                     "fatal: not a git repository",
                     {"read_repository /repo", "read_history_page 1000 1000 fix"}},
        NextPageCase{"ChangedBeforeAFailingPage",
                     {snapshot_at("N")},
                     fail("Incomplete Git log record"),
                     F().query("fix"),
                     Outcome::Changed,
                     "",
                     {"read_repository /repo", "read_history_page 1000 1000 fix"}},
        NextPageCase{"PageFails",
                     {snapshot_at("M")},
                     fail("Incomplete Git log record"),
                     F().query("fix"),
                     Outcome::Error,
                     "Incomplete Git log record",
                     {"read_repository /repo", "read_history_page 1000 1000 fix"}},
        NextPageCase{"InvalidFilter", {snapshot_at("M")}, kPage, F().since("2023-02-29"), Outcome::Error,
                     "Use dates in YYYY-MM-DD format", {}}),
    [](const ::testing::TestParamInfo<NextPageCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tesk::infrastructure::history_service

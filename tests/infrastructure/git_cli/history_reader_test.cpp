/*
 * Checks how a history filter becomes a git log command and how the log's bytes become a page of
 * commits. Argument building and page cutting are tested alone on a hand-made snapshot and
 * synthetic bytes; whole reads then run against a fake Git or real repositories. A read first
 * validates the filter, then finds the starting commit in the snapshot, and runs Git only if
 * something is left to ask. Git is asked for one commit more than the limit, which tells whether
 * another page exists. Hash prefix searches are the exception: their skip and limit count matches
 * while the output is read.
 */
#include "infrastructure/git_cli/history_reader.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/fake_git.hpp"
#include "support/filter_builder.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using F = tesk::testing::FilterBuilder;

using Args = std::vector<std::string>;
using domain::HistoryFilter;
using domain::RepositorySnapshot;

// The largest limit, to which the one extra commit can't be added without overflow.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
const std::string kHead(40, 'a');
// Differs from kHead, so a test can tell whether the walk started from HEAD or from the branch.
const std::string kMainTip(40, 'b');
// The literal is split because the digits 64 would otherwise be read as part of the \x93 escape.
const std::string kBadHash = "Hash must contain 4\xE2\x80\x93" "64 hexadecimal characters";

// Stands at the front of every log command. Each record is six fields, each ended by a NUL: the
// format puts a NUL between fields and -z puts one after the last. Text can therefore hold line
// breaks or spaces without confusing the reader. The fixed strings option makes the user's text
// literal rather than a pattern.
const Args kFixed{"--literal-pathspecs", "log", "--topo-order", "--no-show-signature", "--no-notes",
                  "--no-decorate", "--no-color", "--encoding=UTF-8", "-z",
                  "--format=%H%x00%P%x00%an%x00%ae%x00%aI%x00%s", "--fixed-strings", "--regexp-ignore-case",
                  "--no-use-mailmap"};

Args fixed_then(const Args& rest) {
    Args all = kFixed;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// The second main has another commit, which shows that the first match wins, and the blob tag has
// no commit to start from. The root does not exist, so this snapshot suits only argument building
// and fake Gits.
RepositorySnapshot hand_made_snapshot() {
    RepositorySnapshot snapshot;
    snapshot.root = "/nowhere";
    snapshot.head = kHead;
    snapshot.references = {
        domain::Reference{.name = "refs/heads/main", .object = kMainTip, .symref = "", .commit = kMainTip},
        domain::Reference{.name = "refs/tags/blob", .object = std::string(40, 'c'), .symref = "", .commit = std::nullopt},
        domain::Reference{.name = "refs/heads/main", .object = std::string(40, 'd'), .symref = "", .commit = std::string(40, 'd')},
    };
    return snapshot;
}

struct QueryCase {
    const char* name;
    HistoryFilter filter;
    std::uint64_t skip;
    Args expected;  // after the fixed part
    // Set when the query is a hash prefix, in lower case. The arguments then carry neither
    // --max-count nor --skip, because Git would count commits that do not match the prefix.
    std::optional<std::string> hash_prefix;
};

class BuildLogQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(BuildLogQuery, ArgumentList) {
    const auto& c = GetParam();
    // The limit of 1000 appears as --max-count=1001 in the expected arguments.
    const auto query = build_log_query(hand_made_snapshot(), c.skip, 1000, c.filter);
    ASSERT_TRUE(query) << query.error();
    ASSERT_TRUE(query->has_value());
    EXPECT_EQ((*query)->arguments, fixed_then(c.expected));
    EXPECT_EQ((*query)->hash_prefix, c.hash_prefix);
}

// Six hexadecimal digits on their own are still message text, seven make a hash prefix, and
// "hash:" allows as few as four. With a prefix, a skip of 5000 leaves no trace in the arguments.
// In the date case, 1704153600 is the first second of 2024-01-02 and 1707004799 the last second of
// 2024-02-03, both in UTC. The "--" is present even without a path, so Git can't take a revision
// for a file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildLogQuery,
    ::testing::Values(
        QueryCase{"NoReference", {}, 0, {"--all", "--max-count=1001", "--"}, std::nullopt},
        QueryCase{"Head", F().reference("HEAD"), 0, {kHead, "--max-count=1001", "--"}, std::nullopt},
        // The first entry of that name gives the commit.
        QueryCase{"Branch", F().reference("refs/heads/main"), 0, {kMainTip, "--max-count=1001", "--"}, std::nullopt},
        QueryCase{"Skip", {}, 2000, {"--all", "--max-count=1001", "--skip=2000", "--"}, std::nullopt},
        QueryCase{"Message", F().query("  Fix the Bug "), 0,
                  {"--all", "--max-count=1001", "--grep=Fix the Bug", "--"}, std::nullopt},
        QueryCase{"FiveHexDigitsIsAMessage", F().query("abcde"), 0,
                  {"--all", "--max-count=1001", "--grep=abcde", "--"}, std::nullopt},
        QueryCase{"SixHexDigitsIsAMessage", F().query("abcdef"), 0,
                  {"--all", "--max-count=1001", "--grep=abcdef", "--"}, std::nullopt},
        QueryCase{"HashPrefixMixedCase", F().query("  hash:aB3F  ").author(" Zoë "), 5000,
                  {"--all", "--author=Zoë", "--"}, "ab3f"},
        QueryCase{"SevenHexDigits", F().query("ABCDEF0"), 0, {"--all", "--"}, "abcdef0"},
        QueryCase{"EightHexDigits", F().query("0123abcd"), 10, {"--all", "--"}, "0123abcd"},
        QueryCase{"SixtyFourHexDigits", F().query(std::string(64, 'F')), 0, {"--all", "--"}, std::string(64, 'f')},
        QueryCase{"Dates", F().since(" 2024-01-02 ").until("2024-02-03"), 0,
                  {"--all", "--max-count=1001", "--since-as-filter=@1704153600 +0000", "--until=@1707004799 +0000", "--"},
                  std::nullopt},
        QueryCase{"PathWithSpacesAround", F().path("  src/a file.txt \t"), 0,
                  {"--all", "--max-count=1001", "--", "src/a file.txt"}, std::nullopt},
        QueryCase{"Everything",
                  F().reference("HEAD").query("x").author("a").since("2024-01-01").until("2024-01-01").path("p"),
                  1,
                  {kHead, "--max-count=1001", "--skip=1", "--grep=x", "--author=a",
                   "--since-as-filter=@1704067200 +0000", "--until=@1704153599 +0000", "--", "p"},
                  std::nullopt}),
    [](const ::testing::TestParamInfo<QueryCase>& p) { return std::string(p.param.name); });

// Sets the process's time zone for one scope; the test environment's own zone is UTC.
class ScopedTimeZone {
public:
    // tzset makes the C library read TZ again; changing the variable alone may leave the old zone
    // in use.
    explicit ScopedTimeZone(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Goes back to UTC, not to whatever was set before, so these scopes are not meant to be
    // nested.
    ~ScopedTimeZone() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // A copy would reset the zone a second time, when it is destroyed.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
};

// Days far from today reach Git as seconds with a zone, which it reads alike for every year; a
// lower bound before 1970 is left out, an upper bound before 1970 leaves nothing to ask Git.
TEST(BuildLogQuery, DateBoundsAreSecondsOfTheLocalDay) {
    struct Case {
        const char* zone;
        const char* since;
        const char* until;
        // An empty list means a query without date arguments; no value means that no query is
        // built at all.
        std::optional<Args> dates;  // what stands between the paging arguments and "--"
    };
    // In these zone names a positive number lies west of UTC. In EST5, 1969-12-31 ends at 04:59:59
    // UTC on the next day, which is second 17999, so the upper bound is kept while the lower
    // bound, still before 1970, is dropped. In JST-9 the same day ends at 14:59:59 UTC, before
    // second 0, so nothing can match. One day later the end is 86399 - 32400 = 53999.
    const Case cases[] = {
        {"UTC", "1900-01-01", "", Args{}},
        {"UTC", "1969-12-31", "", Args{}},
        {"UTC", "1970-01-02", "", Args{"--since-as-filter=@86400 +0000"}},
        {"UTC", "2100-01-01", "2100-01-01", Args{"--since-as-filter=@4102444800 +0000", "--until=@4102531199 +0000"}},
        {"UTC", "", "9999-12-31", Args{"--until=@253402300799 +0000"}},
        {"UTC", "", "1970-01-01", Args{"--until=@86399 +0000"}},
        {"UTC", "1900-01-01", "1969-12-31", std::nullopt},
        // Five hours behind UTC: the last second of 1969-12-31 there is already in 1970.
        {"EST5", "1969-12-31", "1969-12-31", Args{"--until=@17999 +0000"}},
        {"EST5", "2024-01-02", "", Args{"--since-as-filter=@1704171600 +0000"}},
        {"JST-9", "", "1969-12-31", std::nullopt},
        {"JST-9", "", "1970-01-01", Args{"--until=@53999 +0000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} since {} until {}", c.zone, c.since, c.until));
        // Must be in place before the query is built, since the day bounds are worked out in the
        // local zone.
        const ScopedTimeZone zone(c.zone);
        // An empty date string stands for no bound on that side.
        const auto query = build_log_query(hand_made_snapshot(), 0, 1000, F().since(c.since).until(c.until));
        ASSERT_TRUE(query) << query.error();
        if (!c.dates) {
            EXPECT_FALSE(query->has_value());
            continue;
        }
        ASSERT_TRUE(query->has_value());
        // Both date arguments belong after the paging arguments and before the closing "--".
        Args expected{"--all", "--max-count=1001"};
        expected.insert(expected.end(), c.dates->begin(), c.dates->end());
        expected.emplace_back("--");
        EXPECT_EQ((*query)->arguments, fixed_then(expected));
    }
}

TEST(BuildLogQuery, NoGitWhenTheStartHasNoCommit) {
    auto unborn = hand_made_snapshot();
    // A repository without commits has a HEAD that names no commit.
    unborn.head.reset();
    // Covers a missing HEAD commit, an unknown name, a reference that leads to no commit, and
    // "head" in lower case, which is not taken for HEAD.
    const std::pair<RepositorySnapshot, HistoryFilter> cases[] = {
        {unborn, F().reference("HEAD")},
        {hand_made_snapshot(), F().reference("refs/heads/unknown")},
        {hand_made_snapshot(), F().reference("refs/tags/blob")},
        {hand_made_snapshot(), F().reference("head")},
    };
    for (const auto& [snapshot, filter] : cases) {
        const auto query = build_log_query(snapshot, 0, 10, filter);
        ASSERT_TRUE(query) << query.error();
        // This is a success without a query, not an error: a start without commits simply has an
        // empty history.
        EXPECT_FALSE(query->has_value()) << *filter.reference;
    }
}

TEST(BuildLogQuery, FilterIsCheckedBeforeTheLimit) {
    // The limit would overflow too, so getting the hash error proves that the filter is looked at
    // first.
    const auto bad_filter = build_log_query(hand_made_snapshot(), 0, kMax, F().query("hash:12"));
    ASSERT_FALSE(bad_filter);
    EXPECT_EQ(bad_filter.error(), kBadHash);

    const auto overflow = build_log_query(hand_made_snapshot(), 0, kMax, F().reference("HEAD"));
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error(), "History limit overflow");

    // One below the maximum still leaves room for the extra commit, so --max-count is exactly the
    // maximum.
    const auto largest = build_log_query(hand_made_snapshot(), 0, kMax - 1, HistoryFilter{});
    ASSERT_TRUE(largest) << largest.error();
    // The fixed part is followed by "--all", so the count is one place further on.
    EXPECT_EQ((*largest)->arguments[kFixed.size() + 1], fmt::format("--max-count={}", kMax));
}

// Makes records in the shape Git prints. Ids are one chosen digit and a counter padded to 39
// hexadecimal digits, 40 in all, so the first digit decides which prefix they match.
std::string synthetic_log(std::size_t count, char first_digit = '0') {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string id = fmt::format("{}{:039x}", first_digit, i);
        // The NULs are added as characters, since a string literal holding one would end there.
        // The second field is empty, so the commits have no parents.
        bytes += id + '\0' + '\0' + "A" + '\0' + "a@x" + '\0' + "2024-01-01T00:00:00+00:00" + '\0' + "s" + '\0';
    }
    return bytes;
}

// In these cases has_more is true exactly when there are more records than the limit.
struct PagingCase {
    const char* name;
    std::size_t records;
    std::uint64_t limit;
    std::size_t expected;
    bool has_more;
};

// With 1001 records and a limit of 1000, the last record is dropped and only sets has_more. A
// limit of zero keeps nothing but still reports that a commit exists.
TEST(HistoryPageFromLog, CutsToTheLimit) {
    const PagingCase cases[] = {
        {"OneMore", 1001, 1000, 1000, true},
        {"Exactly", 1000, 1000, 1000, false},
        {"Fewer", 3, 1000, 3, false},
        {"None", 0, 1000, 0, false},
        {"LimitZero", 1, 0, 0, true},
    };
    for (const auto& c : cases) {
        const auto page = history_page_from_log(synthetic_log(c.records), std::nullopt, 0, c.limit);
        ASSERT_TRUE(page) << page.error();
        EXPECT_EQ(page->commits.size(), c.expected) << c.name;
        EXPECT_EQ(page->has_more, c.has_more) << c.name;
    }
}

TEST(HistoryPageFromLog, HashPagesCountOnlyMatches) {
    // 1500 matching ids among 3000.
    const std::string bytes = synthetic_log(1500, 'a') + synthetic_log(1500, 'b');
    // 1500 ids match, so the first page fills up and 500 are left for the next.
    const auto first = history_page_from_log(bytes, std::string("a"), 0, 1000);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->commits.size(), 1000u);
    EXPECT_TRUE(first->has_more);
    EXPECT_EQ(first->commits.front().id, fmt::format("a{:039x}", 0));

    const auto second = history_page_from_log(bytes, std::string("a"), 1000, 1000);
    ASSERT_TRUE(second) << second.error();
    // Skipping 1000 matches leaves 500. The 1500 records starting with "b" follow them but do not
    // match, so they must not make has_more true.
    EXPECT_EQ(second->commits.size(), 500u);
    EXPECT_FALSE(second->has_more);
    // Counting starts at zero, so the second page opens with number 1000.
    EXPECT_EQ(second->commits.front().id, fmt::format("a{:039x}", 1000));
}

// A git that must not be started: any run fails the read loudly.
testing::FakeGitOnPath forbidden_git() { return testing::FakeGitOnPath("echo 'git must not run' >&2\nexit 97"); }

TEST(ReadHistoryPage, GitIsNotRunWithoutAStartOrWithABadFilter) {
    auto unborn = hand_made_snapshot();
    unborn.head.reset();
    // Held for the whole test, because the fake is on PATH only while this object lives.
    const auto git = forbidden_git();

    for (const auto& [snapshot, filter] : std::vector<std::pair<RepositorySnapshot, HistoryFilter>>{
             {unborn, F().reference("HEAD")},
             {hand_made_snapshot(), F().reference("refs/heads/gone")},
             {hand_made_snapshot(), F().reference("refs/tags/blob")}}) {
        const auto page = read_filtered_first_page(snapshot, 1000, filter);
        ASSERT_TRUE(page) << page.error();
        // The result is an empty page with nothing more to load, the same as a default one.
        EXPECT_EQ(*page, domain::HistoryPage{});
    }
    // There is no month 13, so the filter is refused and the forbidden Git stays unused.
    const auto invalid = read_history_page(hand_made_snapshot(), 0, 10, F().since("2024-13-01"));
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error(), "Use dates in YYYY-MM-DD format");
    const auto overflow = read_history_page(hand_made_snapshot(), 0, kMax, HistoryFilter{});
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error(), "History limit overflow");

    // The fake is really on PATH: a read that does need git reports its failure.
    const auto ran = read_first_page(hand_made_snapshot(), 10);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error(), "git must not run");
}

TEST(ReadHistoryPage, MalformedOutputFailsTheRead) {
    // One complete field where a record needs six.
    const auto git = testing::FakeGitOnPath("printf 'abc\\000'");
    const auto page = read_first_page(hand_made_snapshot(), 10);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(), "Invalid Git log record field count");
}

// An id-prefix search reads git's output as it streams in; the runner's errors and the output's
// own errors come out exactly as for a whole read, even when git prints records before failing.
TEST(ReadHistoryPage, HashQueryErrorsFromGit) {
    const std::string id(40, 'a');
    // The doubled backslashes leave the escapes for the shell's printf to turn into NULs. It reads
    // at most three octal digits, so "\0002024" is a NUL followed by the year.
    const std::string good = id + "\\000\\000Ann\\000a@b\\0002024-01-01T00:00:00+00:00\\000s\\000";
    struct Case {
        const char* script;
        const char* error;
    };
    // The two "zz" cases differ only in the trailing "x". Leftover bytes with no closing NUL are
    // reported as an incomplete record even though the hash before them is bad too; without them
    // the hash error comes out. In the parent case the inner printf prints the letter "a" forty
    // times, which makes a valid id, so only the parent field is wrong.
    const Case cases[] = {
        {"printf 'abc\\000'", "Invalid Git log record field count"},
        {"printf 'abc'", "Incomplete Git log record"},
        {"printf 'zz\\000\\000a\\000e\\000d\\000s\\000x'", "Incomplete Git log record"},
        {"printf 'zz\\000\\000a\\000e\\000d\\000s\\000'", "Invalid Git commit hash"},
        {"printf '%s\\000x y\\000a\\000e\\000d\\000s\\000' $(printf 'a%.0s' $(seq 40))",
         "Invalid Git parent hash"},
        {"echo ' fatal: bad revision ' >&2; exit 128", "fatal: bad revision"},
        {"exit 3", "Git exited with exit code: 3"},
    };
    for (const auto& c : cases) {
        // Good records first, as a walk that fails part-way would print them.
        const auto git = testing::FakeGitOnPath(fmt::format("printf '{}{}'\n{}", good, good, c.script));
        // The two good records match the prefix but stay below the limit of 10, so reading goes on
        // to the failure. The result must be the error, not a page with those two commits.
        const auto page = read_filtered_first_page(hand_made_snapshot(), 10, F().query("hash:aaaa"));
        ASSERT_FALSE(page) << c.script;
        EXPECT_EQ(page.error(), c.error) << c.script;
    }
    // Replaces the fakes of the loop, which are gone by now: even a streamed read must report that
    // Git could not be started.
    const auto nogit = testing::FakeGitOnPath::without_git();
    const auto page = read_filtered_first_page(hand_made_snapshot(), 10, F().query("hash:aaaa"));
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(), "Could not run Git: No such file or directory");
}

TEST(ReadHistoryPage, MissingGit) {
    const auto git = testing::FakeGitOnPath::without_git();
    const auto page = read_first_page(hand_made_snapshot(), 10);
    ASSERT_FALSE(page);
    EXPECT_TRUE(page.error().starts_with("Could not run Git: ")) << page.error();
}

// A repository with three people, on three days, touching three paths.
class HistoryFixture : public ::testing::Test {
public:
    // Builds main as first, second, third, with topic branching off at second. The snapshot is
    // taken last, with main checked out, so its HEAD is the third commit. The third commit is made
    // at midnight, half an hour after topic, to test the edge of a day.
    void SetUp() override {
        m_first = commit_on("2024-01-10T12:00:00Z", "Initial import", {"README", "readme\n"}, kZoe);
        m_second = commit_on("2024-01-11T08:00:00Z", "Исправить ошибку в парсере", {"src/a file.txt", "a\n"}, kIvan);
        repo.git({"checkout", "-q", "-b", "topic"});
        m_topic = commit_on("2024-01-12T23:30:00Z", "Add café menu (v1.0)", {"docs/menu.md", "menu\n"}, kZoe);
        repo.git({"checkout", "-q", "main"});
        m_third = commit_on("2024-01-13T00:00:00Z", "Fix parser: handle [brackets]", {"src/a file.txt", "b\n"}, kBob);
        auto snapshot = read_repository(repo.root());
        // An exception here fails the test before its body runs, so no test works on an empty
        // snapshot.
        if (!snapshot) throw std::runtime_error(snapshot.error());
        m_snapshot = std::move(*snapshot);
    }

    std::string commit_on(const std::string& date, const std::string& message,
                          const std::pair<std::string, std::string>& file, const testing::Author& author) {
        repo.write(file.first, file.second);
        repo.git({"add", "-A"});
        // Both dates are set because they serve different ends: Git's date filters test the
        // committer date, while the page shows the author date.
        repo.git_with_env({"commit", "-q", "-m", message},
                          {{"GIT_AUTHOR_DATE", date}, {"GIT_COMMITTER_DATE", date},
                           {"GIT_AUTHOR_NAME", author.name}, {"GIT_AUTHOR_EMAIL", author.email}});
        return repo.head();
    }

    // Reads one page and keeps only the ids, in page order. The default limit of 100 is far above
    // the four commits, so nothing is cut off.
    std::vector<std::string> ids(const HistoryFilter& filter, std::uint64_t skip = 0, std::uint64_t limit = 100) {
        const auto page = read_history_page(m_snapshot, skip, limit, filter);
        if (!page) {
            // The ASSERT macros can't be used in a function that returns a value, so the failure
            // is recorded by hand and an empty list is returned.
            ADD_FAILURE() << page.error();
            return {};
        }
        std::vector<std::string> result;
        for (const auto& c : page->commits) result.push_back(c.id);
        return result;
    }

    const testing::Author kZoe{"Zoë Ångström", "zoe@example.com"};
    const testing::Author kIvan{"Иван Петров", "ivan@example.com"};
    const testing::Author kBob{"Bob Stone", "bob@example.com"};
    testing::GitRepo repo;
    // Taken once in SetUp and not refreshed, so commits made later in a test are not in it.
    RepositorySnapshot m_snapshot;
    std::string m_first, m_second, m_topic, m_third;
};

TEST_F(HistoryFixture, WholeHistoryInTopologicalOrder) {
    const auto page = read_first_page(m_snapshot, 1000);
    ASSERT_TRUE(page) << page.error();
    ASSERT_EQ(page->commits.size(), 4u);
    EXPECT_FALSE(page->has_more);
    const auto& newest = page->commits.front();
    EXPECT_EQ(newest.id, m_third);
    // The parent is the second commit, although topic was committed between the two: parents
    // follow the graph, not the dates.
    EXPECT_EQ(newest.parents, std::vector<std::string>{m_second});
    EXPECT_EQ(newest.author_name, "Bob Stone");
    EXPECT_EQ(newest.author_email, "bob@example.com");
    EXPECT_EQ(newest.author_date, "2024-01-13T00:00:00+00:00");
    EXPECT_EQ(newest.subject, "Fix parser: handle [brackets]");
    EXPECT_EQ(page->commits.back().id, m_first);
    // The root commit's empty parent field must give an empty list, not a list with one empty
    // name.
    EXPECT_TRUE(page->commits.back().parents.empty());
}

struct FilterCase {
    const char* name;
    HistoryFilter filter;
    // Pointers to the fixture's id members, listed in the order the page must have and resolved
    // when the case runs.
    std::vector<std::string HistoryFixture::*> expected;
};

TEST_F(HistoryFixture, Filters) {
    const FilterCase cases[] = {
        {"MessageIgnoresCase", F().query("FIX PARSER"), {&HistoryFixture::m_third}},
        {"MessageIsLiteral", F().query("[brackets]"), {&HistoryFixture::m_third}},
        {"MessageDotIsNotAWildcard", F().query("v1x0"), {}},
        {"NonAsciiMessage", F().query("ошибку"), {&HistoryFixture::m_second}},
        {"NonAsciiMessageAcrossBranches", F().query("café"), {&HistoryFixture::m_topic}},
        {"AuthorNonAscii", F().author(" Zoë "), {&HistoryFixture::m_topic, &HistoryFixture::m_first}},
        {"AuthorByEmail", F().author("ivan@"), {&HistoryFixture::m_second}},
        {"OneDay", F().since("2024-01-12").until("2024-01-12"), {&HistoryFixture::m_topic}},
        {"SinceTestsEveryCommit", F().since("2024-01-11"),
         {&HistoryFixture::m_third, &HistoryFixture::m_topic, &HistoryFixture::m_second}},
        {"UntilWholeDay", F().until("2024-01-11"), {&HistoryFixture::m_second, &HistoryFixture::m_first}},
        {"PathWithSpace", F().path(" src/a file.txt "), {&HistoryFixture::m_third, &HistoryFixture::m_second}},
        {"PathIsLiteral", F().path("src/*"), {}},
        {"HeadStartsAtSnapshot", F().reference("HEAD"),
         {&HistoryFixture::m_third, &HistoryFixture::m_second, &HistoryFixture::m_first}},
        {"Branch", F().reference("refs/heads/topic"),
         {&HistoryFixture::m_topic, &HistoryFixture::m_second, &HistoryFixture::m_first}},
        {"BranchAndAuthor", F().reference("refs/heads/topic").author("bob"), {}},
        {"Combined", F().query("a").author("zoë").since("2024-01-11").path("docs"),
         {&HistoryFixture::m_topic}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        // Applies the member pointer to this test's own fixture, whose ids SetUp has filled in.
        for (const auto member : c.expected) expected.push_back(this->*member);
        EXPECT_EQ(ids(c.filter), expected) << c.name;
    }
}

// The rows show the author as recorded; a .mailmap that rewrites it must not hide those commits
// from an author filter for the name the user sees.
TEST_F(HistoryFixture, AuthorFilterMatchesTheRecordedName) {
    // The file maps Bob to Robert and is left uncommitted, since Git reads it from the working
    // tree and a commit would change the history under test.
    repo.write(".mailmap", "Robert Stone <robert@example.com> Bob Stone <bob@example.com>\n");
    EXPECT_EQ(ids(F().author("Bob Stone")), std::vector<std::string>{m_third});
    EXPECT_EQ(ids(F().author("bob@example.com")), std::vector<std::string>{m_third});
    // The name from the mapping is not recorded in any commit, so it must find nothing.
    EXPECT_EQ(ids(F().author("Robert")), std::vector<std::string>{});
    const auto page = read_filtered_first_page(m_snapshot, 10, F().author("Bob"));
    ASSERT_TRUE(page) << page.error();
    ASSERT_EQ(page->commits.size(), 1u);
    EXPECT_EQ(page->commits.front().author_name, "Bob Stone");
}

// Commits of 1970, of 2024 and of 2150, filtered by days that Git's own date parsing misreads.
TEST(ReadHistoryPage, DateFiltersFarFromToday) {
    testing::GitRepo repo;
    // The "@" form hands Git the seconds directly, so the commit dates do not depend on its date
    // parsing. The message also names the file, so each commit has a change of its own.
    const auto commit_at = [&](const std::string& stamp, const std::string& message) {
        repo.write(message + ".txt", message);
        repo.git({"add", "-A"});
        repo.git_with_env({"commit", "-q", "-m", message},
                          {{"GIT_AUTHOR_DATE", stamp}, {"GIT_COMMITTER_DATE", stamp}});
        return repo.head();
    };
    const auto early = commit_at("@100000 +0000", "early");        // 1970-01-02
    const auto recent = commit_at("@1704153600 +0000", "recent");  // 2024-01-02
    const auto future = commit_at("@5700000000 +0000", "future");  // 2150-08-17
    auto snapshot = read_repository(repo.root());
    ASSERT_TRUE(snapshot) << snapshot.error();

    struct Case {
        const char* since;
        const char* until;
        std::vector<std::string> expected;
    };
    // The day 1970-01-02 runs from second 86400 to 172799 and so holds the early commit at 100000.
    // The year 2100 separates recent from future. An upper bound before 1970 gives an empty page,
    // while a lower bound before 1970 hides nothing.
    const Case cases[] = {
        {"1900-01-01", "", {future, recent, early}},
        {"1969-12-31", "", {future, recent, early}},
        {"1969-12-31", "2024-12-31", {recent, early}},
        {"", "1969-12-31", {}},
        {"1970-01-02", "1970-01-02", {early}},
        {"2100-01-01", "", {future}},
        {"", "2100-01-01", {recent, early}},
        {"", "2150-01-01", {recent, early}},
        {"", "9999-12-31", {future, recent, early}},
        {"9999-12-31", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("since {} until {}", c.since, c.until));
        const auto page = read_filtered_first_page(*snapshot, 100, F().since(c.since).until(c.until));
        ASSERT_TRUE(page) << page.error();
        std::vector<std::string> got;
        for (const auto& commit : page->commits) got.push_back(commit.id);
        // Order counts as well: the newest commit comes first.
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(HistoryFixture, HashQueries) {
    const std::string upper_prefix = [&] {
        // Eight digits are enough to be taken as a hash without "hash:", so the same prefix serves
        // both forms below.
        std::string p = m_topic.substr(0, 8);
        // The cast to unsigned char is required, since toupper is undefined for negative values.
        for (char& ch : p) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return p;
    }();
    // Four digits are the shortest prefix "hash:" accepts. They are in upper case while Git prints
    // ids in lower case, so the match must ignore case.
    EXPECT_EQ(ids(F().query("hash:" + upper_prefix.substr(0, 4))), std::vector<std::string>{m_topic});
    EXPECT_EQ(ids(F().query(upper_prefix)), std::vector<std::string>{m_topic});
    // A full id is simply the longest prefix; the spaces around it are trimmed first.
    EXPECT_EQ(ids(F().query(" " + m_topic + " ")), std::vector<std::string>{m_topic});
    // Other filters still narrow the walk.
    EXPECT_EQ(ids(F().query(m_topic.substr(0, 7)).author("bob")), std::vector<std::string>{});
    // An empty prefix is refused before Git runs.
    const auto bad = read_filtered_first_page(m_snapshot, 10, F().query("hash:"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), kBadHash);
}

TEST_F(HistoryFixture, PagingWithSkip) {
    // Four commits make two full pages of two.
    const auto first = read_history_page(m_snapshot, 0, 2, {});
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->commits.size(), 2u);
    EXPECT_TRUE(first->has_more);
    const auto rest = read_history_page(m_snapshot, 2, 2, {});
    ASSERT_TRUE(rest) << rest.error();
    EXPECT_EQ(rest->commits.size(), 2u);
    // The second page is full but is the last one: Git was asked for three commits and had only
    // two.
    EXPECT_FALSE(rest->has_more);
    EXPECT_EQ(rest->commits.back().id, m_first);
}

TEST_F(HistoryFixture, AMovedBranchDoesNotChangeTheLoadedWalk) {
    // Moves main in the repository while m_snapshot still holds the old tips. Both reads start
    // from the ids stored there, so the new commit must not show up.
    commit_on("2024-01-14T00:00:00Z", "Later work", {"later.txt", "x\n"}, kBob);
    EXPECT_EQ(ids(F().reference("HEAD")).front(), m_third);
    EXPECT_EQ(ids(F().reference("refs/heads/main")).front(), m_third);
}

TEST_F(HistoryFixture, GitErrorsArePassedOn) {
    // The filter itself is valid; it is Git that refuses a path outside the repository, and its
    // own message must come through.
    const auto page = read_filtered_first_page(m_snapshot, 10, F().path("../outside"));
    ASSERT_FALSE(page);
    EXPECT_TRUE(page.error().starts_with("fatal:")) << page.error();
}

TEST(ReadHistoryPage, PageOfAThousandFromRealGit) {
    // 1001 commits in one fast-import stream, run through a shell alias so it can read a file.
    testing::GitRepo repo;
    std::string stream;
    for (int i = 0; i < 1001; ++i) {
        const std::string message = fmt::format("commit {}\n", i);
        // No parent is named, so fast-import puts each commit on top of the branch's current tip,
        // giving one straight line. The data length counts bytes including the line break: "commit
        // 5" with its line break is 9. Times go up by one second for each commit.
        stream += fmt::format("commit refs/heads/main\ncommitter C <c@x> {} +0000\ndata {}\n{}", 1704067200 + i,
                              message.size(), message);
    }
    repo.write(".git/stream", stream);
    // Git runs such an alias from the top of the working tree, so the relative path finds the
    // stream file.
    repo.git({"-c", "alias.import-stream=!git fast-import --quiet < .git/stream", "import-stream"});
    auto snapshot = read_repository(repo.root());
    ASSERT_TRUE(snapshot) << snapshot.error();

    const auto page = read_first_page(*snapshot, 1000);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->commits.size(), 1000u);
    EXPECT_TRUE(page->has_more);
    // Numbering starts at 0, so the newest of the 1001 commits is number 1000 and the one cut off
    // is number 0.
    EXPECT_EQ(page->commits.front().subject, "commit 1000");

    // One more than before takes in the whole history, so the root commit is now the last row and
    // nothing remains.
    const auto whole = read_first_page(*snapshot, 1001);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->commits.size(), 1001u);
    EXPECT_FALSE(whole->has_more);
    EXPECT_EQ(whole->commits.back().subject, "commit 0");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli

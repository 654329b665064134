/*
 * Checks how Git's remote settings and the current branch's upstream become snapshot data, from
 * parsing one count up to reading a whole repository. Tests on real repositories set configuration
 * and refs through GitRepo, then read them back with read_ok or read_remote_record. Where exact
 * output or a failing git is needed, a FakeGitOnPath script answers instead; it has to be
 * constructed before the call and stay in scope during it. A direct read reports failure as one
 * fixed message, while a snapshot shows it as an absent remote or upstream.
 */
#include "infrastructure/git_cli/remotes/remote_status.hpp"

#include <gtest/gtest.h>

#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "infrastructure/git_cli/read_snapshot.hpp"
#include "support/fake_git.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::RepositorySnapshot;
using domain::UpstreamStatus;
using testing::GitRepo;
using Strings = std::vector<std::string>;

// The two exact digests pin the byte layout that is hashed, so changing that layout fails here
// even if fingerprints still differ from one another. In the last check both sides join to the
// same bytes, /a, /b, /c with newlines, and differ just in where the first listing ends.
TEST(RemoteFingerprint, LengthPrefixedListings) {
    EXPECT_EQ(remote_fingerprint("/a\n", "/p1\n/p2\n"),
              "aa253dafebbda2db7c41a7922ab787056353d86f0dd54bdfef83bf8b0c1cc35d");
    EXPECT_EQ(remote_fingerprint("", ""), "374708fff7719dd5979ec875d56cd2286f6d3cf7ec317a3b25632aab28ec37bb");
    // The lengths keep a byte from moving between the listings unnoticed.
    EXPECT_NE(remote_fingerprint("/a\n/b\n", "/c\n"), remote_fingerprint("/a\n", "/b\n/c\n"));
}

TEST(ReadRemoteRecord, TwoPushUrls) {
    GitRepo repo;
    repo.commit("first");
    repo.git({"remote", "add", "origin", "/srv/a.git"});
    repo.git({"config", "--add", "remote.origin.pushurl", "/p1"});
    repo.git({"config", "--add", "remote.origin.pushurl", "/p2"});
    auto record = read_remote_record(repo.root(), "origin");
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record->push_url_count, 2u);
    // The expected value is built from the listings as git prints them, one URL per line with its
    // newline. The push listing holds the two pushurl values and not the fetch URL, since git
    // pushes to url just when no pushurl is set.
    EXPECT_EQ(record->fingerprint, remote_fingerprint("/srv/a.git\n", "/p1\n/p2\n"));

    // The snapshot has to carry the same fingerprint as the direct read, so that the two can be
    // compared later.
    const auto s = read_ok(repo.root());
    EXPECT_EQ(s.remote_names, Strings{"origin"});
    ASSERT_EQ(s.remotes.size(), 1u);
    EXPECT_EQ(s.remotes[0].name, "origin");
    EXPECT_EQ(s.remotes[0].fingerprint, record->fingerprint);
}

TEST(ReadRemoteRecord, FingerprintFollowsEveryUrlAndThePushOrder) {
    struct Setup {
        const char* name;
        const char* url;
        Strings push;
    };
    const Setup setups[] = {
        {"base", "/srv/a.git", {"/p1", "/p2"}},      {"fetch_changed", "/srv/b.git", {"/p1", "/p2"}},
        {"first_push_changed", "/srv/a.git", {"/p9", "/p2"}}, {"second_push_changed", "/srv/a.git", {"/p1", "/p9"}},
        {"push_order", "/srv/a.git", {"/p2", "/p1"}},  {"one_push", "/srv/a.git", {"/p1"}},
        {"no_push", "/srv/a.git", {}},
    };
    // Shared by the whole loop: each setup must add a new fingerprint, so every setup is compared
    // with all those before it, not just with "base".
    std::set<std::string> seen;
    for (const Setup& setup : setups) {
        GitRepo repo;
        repo.git({"remote", "add", "origin", setup.url});
        for (const auto& url : setup.push) repo.git({"config", "--add", "remote.origin.pushurl", url});
        auto record = read_remote_record(repo.root(), "origin");
        ASSERT_TRUE(record) << setup.name << ": " << record.error();
        EXPECT_EQ(record->fingerprint.size(), 64u);
        EXPECT_EQ(record->fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
        // With no pushurl, git falls back to the fetch URL for pushing, so "no_push" counts 1 and
        // not 0. "one_push" also counts 1, yet its fingerprint must differ because the push URL is
        // /p1.
        EXPECT_EQ(record->push_url_count, setup.push.empty() ? 1u : setup.push.size()) << setup.name;
        EXPECT_TRUE(seen.insert(record->fingerprint).second) << setup.name << " repeats a fingerprint";
    }
}

// Three ways to have no usable fetch URL: a remote with just a pushurl, one whose url is a single
// space, and a name with no configuration. They share one message, so callers cannot tell them
// apart by its text.
TEST(ReadRemoteRecord, UnreadableConfiguration) {
    GitRepo repo;
    repo.git({"config", "remote.pushonly.pushurl", "/p"});
    repo.git({"config", "remote.blank.url", " "});
    for (const char* name : {"pushonly", "blank", "absent"}) {
        auto record = read_remote_record(repo.root(), name);
        ASSERT_FALSE(record) << name;
        EXPECT_EQ(record.error(), "Cannot read Git remote configuration.") << name;
    }
}

// The direct read of such a remote is an error, but the snapshot read still succeeds and skips it.
// The name aaa sorts before origin, so stopping at the first unusable remote would lose origin and
// fail here.
TEST(ReadRemoteStatus, RemoteWithOnlyAPushUrlIsLeftOut) {
    GitRepo repo;
    repo.commit("first");
    repo.git({"config", "remote.aaa.pushurl", "/p"});
    repo.git({"remote", "add", "origin", "/srv/a.git"});
    const auto s = read_ok(repo.root());
    EXPECT_EQ(s.remote_names, Strings{"origin"});
    ASSERT_EQ(s.remotes.size(), 1u);
    EXPECT_EQ(s.remotes[0].name, "origin");
}

// A clone of a bare origin whose main has one commit.
GitRepo seeded_clone(const GitRepo& origin) {
    // The first commit is pushed by path from a separate repository, because a bare one has no
    // work tree to commit in. The returned clone keeps origin's directory as its remote, so origin
    // must outlive any fetch or push made from the clone.
    GitRepo seed;
    seed.commit("base", {{"f.txt", "base\n"}});
    seed.git({"push", "-q", origin.root().string(), "main"});
    return GitRepo::clone(origin.root().string());
}

TEST(ReadRemoteStatus, UpstreamAheadAndBehind) {
    GitRepo origin({.bare = true});
    auto work = seeded_clone(origin);
    // Both clones must exist before the pushes below, so that they start from the same base commit
    // and work does not yet know of the two new ones.
    auto other = GitRepo::clone(origin.root().string());
    other.commit("theirs 1", {{"t.txt", "1\n"}});
    other.commit("theirs 2", {{"t.txt", "2\n"}});
    other.git({"push", "-q", "origin", "main"});
    work.commit("mine", {{"m.txt", "1\n"}});

    // Ahead and behind are measured against the local tracking ref, not the remote itself. Origin
    // already has two more commits, but work's refs/remotes/origin/main still points at base,
    // giving 1 ahead and 0 behind.
    const auto before_fetch = read_ok(work.root());
    ASSERT_TRUE(before_fetch.upstream);
    EXPECT_EQ(*before_fetch.upstream, (UpstreamStatus{"origin", "main", 1, 0}));

    // The fetch moves the tracking ref by two commits while "mine" stays local, so the result
    // becomes 1 ahead and 2 behind.
    work.git({"fetch", "-q"});
    const auto s = read_ok(work.root());
    ASSERT_TRUE(s.upstream);
    EXPECT_EQ(*s.upstream, (UpstreamStatus{"origin", "main", 1, 2}));
    EXPECT_EQ(s.remote_names, Strings{"origin"});
}

// One row of the upstream table. The defaults suit a refusal: a row giving just a name and config
// has its tracking refs in place and expects no upstream.
struct UpstreamCase {
    const char* name;
    // Keys and values alternate in one flat list. A key may appear twice, and since --add appends,
    // it then has two values in the configuration.
    Strings config;  // key value pairs set with `git config --add`
    bool tracking_ref = true;
    bool expect_upstream = false;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of UpstreamCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const UpstreamCase& c, std::ostream* os) { *os << c.name; }

class ReadRemoteStatusUpstream : public ::testing::TestWithParam<UpstreamCase> {};

// Runs one row against a repository with two remotes, where just origin has tracking refs. The
// remote names must come out the same whatever the branch configuration says.
TEST_P(ReadRemoteStatusUpstream, ConfigurationDecides) {
    const auto& c = GetParam();
    GitRepo repo;
    repo.commit("first");
    repo.git({"remote", "add", "origin", "/srv/a.git"});
    repo.git({"remote", "add", "fork", "/srv/b.git"});
    if (c.tracking_ref) {
        // The refs are written directly, so no fetch takes place and the /srv paths need not
        // exist.
        repo.git({"update-ref", "refs/remotes/origin/main", "HEAD"});
        // Gives the option-like, HEAD and alias rows a ref that does exist, so those rows are
        // refused for the name or the kind of ref and not because the ref is missing.
        repo.git({"update-ref", "refs/remotes/origin/-x", "HEAD"});
        repo.git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"});
        repo.git({"symbolic-ref", "refs/remotes/origin/alias", "refs/remotes/origin/main"});
    }
    // Testing i + 1 against the size handles the empty list of "no_configuration" without
    // subtracting from an unsigned zero.
    for (std::size_t i = 0; i + 1 < c.config.size(); i += 2) repo.git({"config", "--add", c.config[i], c.config[i + 1]});
    const auto s = read_ok(repo.root());
    // origin was added first but fork is expected first: the names come in sorted order.
    EXPECT_EQ(s.remote_names, (Strings{"fork", "origin"}));
    if (c.expect_upstream) {
        ASSERT_TRUE(s.upstream);
        // The tracking ref was set to HEAD itself, so neither side has commits the other lacks.
        EXPECT_EQ(*s.upstream, (UpstreamStatus{"origin", "main", 0, 0}));
    } else {
        // The streamed text dereferences upstream, which is sound because gtest evaluates it just
        // when the expectation fails, and then there is a value.
        EXPECT_FALSE(s.upstream) << s.upstream->remote << " " << s.upstream->branch;
    }
}

// "configured" is the sole row that expects an upstream; the others each change one thing about
// it. Two values are refused even when equal, as in "two_merge_values". In
// "other_remote_not_fetched" the remote is known but has no ref under refs/remotes/fork. The row
// names become test names, so they must be unique and use just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRemoteStatusUpstream,
    ::testing::Values(
        UpstreamCase{"configured", {"branch.main.remote", "origin", "branch.main.merge", "refs/heads/main"}, true,
                     true},
        UpstreamCase{"before_first_fetch",
                     {"branch.main.remote", "origin", "branch.main.merge", "refs/heads/main"}, false, false},
        UpstreamCase{"no_configuration", {}, true, false},
        UpstreamCase{"no_merge", {"branch.main.remote", "origin"}, true, false},
        UpstreamCase{"no_remote", {"branch.main.merge", "refs/heads/main"}, true, false},
        UpstreamCase{"merge_is_a_tag", {"branch.main.remote", "origin", "branch.main.merge", "refs/tags/main"}},
        UpstreamCase{"merge_outside_refs", {"branch.main.remote", "origin", "branch.main.merge", "main"}},
        UpstreamCase{"merge_is_the_prefix", {"branch.main.remote", "origin", "branch.main.merge", "refs/heads/"}},
        UpstreamCase{"unknown_remote", {"branch.main.remote", "nowhere", "branch.main.merge", "refs/heads/main"}},
        UpstreamCase{"remote_is_a_path", {"branch.main.remote", ".", "branch.main.merge", "refs/heads/main"}},
        UpstreamCase{"two_remote_values",
                     {"branch.main.remote", "origin", "branch.main.remote", "fork", "branch.main.merge",
                      "refs/heads/main"}},
        UpstreamCase{"two_merge_values",
                     {"branch.main.remote", "origin", "branch.main.merge", "refs/heads/main", "branch.main.merge",
                      "refs/heads/main"}},
        UpstreamCase{"branch_looks_like_an_option",
                     {"branch.main.remote", "origin", "branch.main.merge", "refs/heads/-x"}},
        UpstreamCase{"branch_is_head", {"branch.main.remote", "origin", "branch.main.merge", "refs/heads/HEAD"}},
        UpstreamCase{"tracking_reference_is_symbolic",
                     {"branch.main.remote", "origin", "branch.main.merge", "refs/heads/alias"}},
        UpstreamCase{"other_remote_not_fetched",
                     {"branch.main.remote", "fork", "branch.main.merge", "refs/heads/main"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The branch configuration is complete from the start, so what varies is the state of HEAD: a
// branch with no commit, then a commit on main, then a detached HEAD.
TEST(ReadRemoteStatus, DetachedOrUnbornHasNoUpstream) {
    GitRepo repo;
    repo.git({"remote", "add", "origin", "/srv/a.git"});
    repo.git({"config", "branch.main.remote", "origin"});
    repo.git({"config", "branch.main.merge", "refs/heads/main"});
    const auto unborn = read_ok(repo.root());
    EXPECT_EQ(unborn.remote_names, Strings{"origin"});
    EXPECT_FALSE(unborn.upstream);

    repo.commit("first");
    repo.git({"update-ref", "refs/remotes/origin/main", "HEAD"});
    // Shows that this setup does yield an upstream on main; without it, the detached check below
    // could pass for an unrelated reason.
    ASSERT_TRUE(read_ok(repo.root()).upstream);
    repo.git({"switch", "-q", "--detach"});
    const auto detached = read_ok(repo.root());
    EXPECT_EQ(detached.remote_names, Strings{"origin"});
    EXPECT_FALSE(detached.upstream);
}

// read_remote_status against a stand-in git: one remote "origin" whose main is tracked, and a
// rev-list that prints `counts`.
std::optional<UpstreamStatus> upstream_with_counts(const std::string& counts_printf) {
    const std::string object(40, 'b');
    // The script matches on arguments 7 to 9, so six arguments must precede the subcommand.
    // Missing ones expand to nothing, which is why plain remote is matched with two trailing
    // spaces. HEAD must be on the left of the three dots, making the first count ahead and the
    // second behind. Other commands exit 99, so a new git call in the code under test needs a
    // branch here. The counts text is pasted into a quoted printf format and must hold no single
    // quote or stray percent sign.
    testing::FakeGitOnPath fake("case \"$7 $8 $9\" in\n"
                                "  'remote  ') echo origin ;;\n"
                                "  'config --get-all remote.origin.url') echo /srv/a.git ;;\n"
                                "  'remote get-url --all'|'remote get-url --push') echo /srv/a.git ;;\n"
                                "  'config --get-all branch.main.remote') echo origin ;;\n"
                                "  'config --get-all branch.main.merge') echo refs/heads/main ;;\n"
                                "  'rev-list --left-right --count')\n"
                                "    [ \"${10}\" = '" + std::string(40, 'a') + "..." + object + "' ] || exit 9\n"
                                "    [ \"${11}\" = '--' ] || exit 9\n"
                                "    printf '" + counts_printf + "' ;;\n"
                                "  *) exit 99 ;;\n"
                                "esac");
    RepositorySnapshot snapshot;
    snapshot.root = "/";
    snapshot.branch = "main";
    snapshot.head = std::string(40, 'a');
    // The tracked object comes from this list; the fake has no answer for a command that would
    // look the ref up.
    snapshot.references = {domain::Reference{"refs/remotes/origin/main", object, "", object}};
    read_remote_status(snapshot);
    EXPECT_EQ(snapshot.remote_names, Strings{"origin"});
    return snapshot.upstream;
}

// The first two words are the counts; spacing and further words do not matter, so "  12 \n 7
// extra" gives 12 and 7. One missing or bad count drops the upstream altogether. The largest
// 64-bit value, 18446744073709551615, is accepted and the next number is refused.
TEST(ReadRemoteStatus, CountsFromRevList) {
    struct Case {
        const char* printf_text;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> counts;
    };
    for (const Case& c : {Case{"3\\t0\\n", std::pair<std::uint64_t, std::uint64_t>{3, 0}},
                          Case{"  12 \\n 7 extra\\n", std::pair<std::uint64_t, std::uint64_t>{12, 7}},
                          Case{"+1\\t+2", std::pair<std::uint64_t, std::uint64_t>{1, 2}},
                          Case{"18446744073709551615\\t0\\n",
                               std::pair<std::uint64_t, std::uint64_t>{18446744073709551615u, 0}},
                          Case{"3\\n", std::nullopt}, Case{"", std::nullopt}, Case{"-1\\t0\\n", std::nullopt},
                          Case{"1\\tx\\n", std::nullopt}, Case{"18446744073709551616\\t0\\n", std::nullopt}}) {
        const auto upstream = upstream_with_counts(c.printf_text);
        if (!c.counts) {
            EXPECT_FALSE(upstream) << c.printf_text;
            continue;
        }
        ASSERT_TRUE(upstream) << c.printf_text;
        EXPECT_EQ(*upstream, (UpstreamStatus{"origin", "main", c.counts->first, c.counts->second}));
    }
}

// read_remote_status reports nothing to its caller here; the failure shows just as empty fields.
// Branch and head are filled in, so their absence cannot explain the missing upstream.
TEST(ReadRemoteStatus, FailingRemoteListLeavesEverythingEmpty) {
    testing::FakeGitOnPath fake("echo 'fatal: no' >&2; exit 128");
    RepositorySnapshot snapshot;
    snapshot.root = "/";
    snapshot.branch = "main";
    snapshot.head = std::string(40, 'a');
    read_remote_status(snapshot);
    EXPECT_TRUE(snapshot.remote_names.empty());
    EXPECT_TRUE(snapshot.remotes.empty());
    EXPECT_FALSE(snapshot.upstream);
}

// Success returns git's output untouched, including the leading space, the carriage return and a
// byte that is not valid UTF-8. Output of nothing but whitespace counts as failure, and so does a
// non-zero exit even after a URL was printed. Git's own error text does not reach the message.
TEST(ReadRemoteConfig, RawBytesOrOneMessage) {
    struct Case {
        const char* script;
        std::optional<std::string> bytes;
    };
    for (const Case& c : {Case{"printf ' url\\r\\n'", std::string(" url\r\n")},
                          Case{"printf '\\377\\n'", std::string("\xFF\n")},
                          Case{"printf ' \\t\\r\\n\\f'", std::nullopt}, Case{"exit 0", std::nullopt},
                          Case{"echo url; exit 2", std::nullopt},
                          Case{"echo 'fatal: No such remote' >&2; exit 2", std::nullopt}}) {
        testing::FakeGitOnPath fake(c.script);
        auto out = read_remote_config("/", {"remote", "get-url", "--all", "--", "origin"});
        if (c.bytes) {
            ASSERT_TRUE(out) << c.script << ": " << out.error();
            EXPECT_EQ(*out, *c.bytes);
        } else {
            ASSERT_FALSE(out) << c.script;
            EXPECT_EQ(out.error(), "Cannot read Git remote configuration.");
        }
    }
    // Covers git not being found at all, which must read the same as git failing. The result is
    // kept in a variable so that it lives through the call below.
    auto nogit = testing::FakeGitOnPath::without_git();
    auto out = read_remote_config("/", {"remote"});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "Cannot read Git remote configuration.");
}

// A count is decimal digits with at most one leading plus. Leading zeros do not mean octal, so
// "007" is 7, and "-0" is refused although its value would be zero. Overflow gives no value
// instead of wrapping.
TEST(ParseCount, Words) {
    struct Case {
        std::vector<std::string_view> words;
        std::optional<std::uint64_t> value;
    };
    for (const Case& c : {Case{{"0"}, 0}, Case{{"42", "7"}, 42}, Case{{"+5"}, 5}, Case{{"007"}, 7},
                          Case{{"18446744073709551615"}, 18446744073709551615u},
                          Case{{"18446744073709551616"}, std::nullopt}, Case{{"99999999999999999999"}, std::nullopt},
                          Case{{}, std::nullopt}, Case{{"+"}, std::nullopt}, Case{{"-"}, std::nullopt},
                          Case{{"-1"}, std::nullopt}, Case{{"-0"}, std::nullopt}, Case{{"++1"}, std::nullopt},
                          Case{{"1+"}, std::nullopt}, Case{{"1.0"}, std::nullopt}, Case{{"0x1"}, std::nullopt},
                          Case{{"\xD9\xA3"}, std::nullopt}}) {
        // parse_count moves this span forward; c.words itself stays unchanged and supplies the
        // original size for the check below.
        std::span<const std::string_view> cursor(c.words);
        auto value = parse_count(cursor);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << (c.words.empty() ? "<none>" : c.words[0]);
        if (c.value) {
            EXPECT_EQ(*value, *c.value);
        }
        // One word is consumed whether or not it parsed: {"42", "7"} leaves one word and {"-1"}
        // leaves none. The empty row is skipped because size() - 1 would wrap around.
        if (!c.words.empty()) {
            EXPECT_EQ(cursor.size(), c.words.size() - 1);
        }
    }
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli

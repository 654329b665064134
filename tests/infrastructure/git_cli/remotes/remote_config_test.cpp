// The remotes and the upstream read from one configuration listing equal what git's own remote
// commands give, read one remote and one setting at a time (the reads kept as the reference).

#include "infrastructure/git_cli/remotes/remote_config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/read_snapshot.hpp"
#include "infrastructure/git_cli/remotes/remote_status.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::RepositorySnapshot;
using testing::GitRepo;
using Strings = std::vector<std::string>;

// Sets an environment variable for the lifetime of the object.
class ScopedVariable {
public:
    // Keeps the pointer, not a copy of the name, so the name must outlive the object; a string
    // literal does. The old value is copied before `setenv` replaces it.
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was unset before is removed again rather than left empty, since programs can
    // tell the two apart.
    ~ScopedVariable() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The subcommands (with their first argument) of every git run on this thread and its helpers.
class RecordedRuns {
public:
    // Registers the address of a member, so the object has to stay where it is until the
    // destructor clears the observer; hence the deleted copies.
    RecordedRuns() { observe_git_commands(&m_observer); }
    ~RecordedRuns() { observe_git_commands(nullptr); }
    RecordedRuns(const RecordedRuns&) = delete;
    RecordedRuns& operator=(const RecordedRuns&) = delete;
    // Counts runs whose first arguments equal `start`: {"remote", "get-url"} matches `remote
    // get-url --all origin` but not a bare `remote`. The size check comes first because
    // `std::equal` reads `start.size()` elements from `args`.
    [[nodiscard]] std::size_t count(const Strings& start) const {
        std::size_t n = 0;
        for (const auto& args : m_runs) {
            if (args.size() >= start.size() && std::equal(start.begin(), start.end(), args.begin())) ++n;
        }
        return n;
    }
    [[nodiscard]] std::size_t total() const { return m_runs.size(); }

private:
    std::vector<Strings> m_runs;
    // Declared after `m_runs`, so the list it appends to is built before it and destroyed after
    // it.
    GitCommandObserver m_observer = [this](const std::filesystem::path&, const Strings& args) {
        m_runs.push_back(args);
    };
};

// A repository plus the environment changes a case makes. Members are destroyed in reverse order,
// so the variables are restored before `outside` and `repo` go.
struct Fixture {
    GitRepo repo;
    std::string head;
    testing::TempDir outside{"remote-config"};
    // Empty unless a case sets it. `ScopedVariable` can be neither copied nor moved, so cases
    // build it in place with `emplace`.
    std::optional<ScopedVariable> global;
    std::optional<ScopedVariable> git_config;

    // Two commits are needed because `tracking` points its ref at `HEAD~1`, which does not exist
    // after a single commit.
    Fixture() {
        head = repo.commit("first", {{"a.txt", "a\n"}});
        repo.commit("second", {{"a.txt", "b\n"}});
        head = repo.head();
    }
    void git(const Strings& args) const { repo.git(args); }
    // `--add` appends a value instead of replacing the old one, so calling this twice with one key
    // leaves two values, which several cases depend on.
    void config(const std::string& key, const std::string& value) const { repo.git({"config", "--add", key, value}); }
    // A remote-tracking branch at HEAD's parent, as a fetch would leave it.
    void tracking(const std::string& name) const { repo.git({"update-ref", "refs/remotes/" + name, "HEAD~1"}); }
    // Writes raw text for forms that `git config` would not produce itself, such as a key without
    // `=` or the `[remote.Old]` header style.
    void append_config(const std::string& text) const {
        std::ofstream file(repo.root() / ".git" / "config", std::ios::app);
        file << text;
    }
    // The temporary stream closes at the end of its statement, so the text is in the file before
    // the path is returned.
    std::filesystem::path write_outside(const std::string& name, const std::string& text) const {
        const auto path = outside.path() / name;
        std::ofstream(path) << text;
        return path;
    }
};

struct Case {
    // Also becomes the test's name suffix, so it must be unique and made of letters, digits and
    // underscores.
    std::string name;
    std::function<void(Fixture&)> setup;
    // In byte order, as the snapshot lists them: `UPPER` sorts before `a.b`, and a name starting
    // with byte C3 comes last.
    Strings expected_names;
    bool expect_upstream = false;
    // Whether a remote or a setting needs its own git run (the listing cannot settle it).
    bool asks_git_one_by_one = false;
};

class RemoteConfigReads : public ::testing::TestWithParam<Case> {};

// Reads the snapshot once the normal way, then fills the same fields again through
// `read_remote_status` and compares the two. The case's own expectations follow, so a mistake
// shared by both reads can still show up.
TEST_P(RemoteConfigReads, EqualTheReadsOfEveryRemote) {
    const Case& c = GetParam();
    Fixture f;
    c.setup(f);

    // Created after the setup, so the git commands that prepare the case are not in the counts.
    RecordedRuns runs;
    const RepositorySnapshot fast = read_ok(f.repo.root());
    // Both counts are taken before the reference read, because the recorder is still active then
    // and would add that read's runs.
    const std::size_t fast_runs = runs.total();
    const std::size_t one_by_one = runs.count({"remote", "get-url"}) + runs.count({"config", "--get-all"});

    // The copy keeps the rest of the snapshot as input for the reference read; the three cleared
    // fields prevent values of the first read from passing as its result.
    RepositorySnapshot reference = fast;
    reference.remote_names.clear();
    reference.remotes.clear();
    reference.upstream.reset();
    read_remote_status(reference);

    EXPECT_EQ(fast.remote_names, reference.remote_names);
    EXPECT_EQ(fast.remotes, reference.remotes);
    EXPECT_EQ(fast.upstream, reference.upstream);
    EXPECT_EQ(fast.remote_names, c.expected_names);
    EXPECT_EQ(fast.upstream.has_value(), c.expect_upstream);
    // The limit of ten runs does not depend on the number of remotes: a case with three remotes
    // has to meet it just like one with none.
    if (c.asks_git_one_by_one) {
        EXPECT_GT(one_by_one, 0u);
    } else {
        EXPECT_EQ(one_by_one, 0u);
        EXPECT_LE(fast_runs, 10u);
    }
}

const std::string kOutsideUrl = "/srv/repo.git";

INSTANTIATE_TEST_SUITE_P(
    Repositories, RemoteConfigReads,
    ::testing::Values(
        Case{"no_remote", [](Fixture&) {}, {}},
        Case{"one_remote_with_upstream",
             [](Fixture& f) {
                 // The order matters: `--set-upstream-to` needs both the remote and its tracking
                 // ref to exist. It then writes the `branch.main.remote` and `branch.main.merge`
                 // settings that other cases write by hand.
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.tracking("origin/main");
                 f.git({"branch", "--set-upstream-to=origin/main"});
             },
             {"origin"}, true},
        Case{"several_remotes_upstream_on_the_second",
             [](Fixture& f) {
                 // Added out of alphabetical order, so names returned in configuration order would
                 // fail.
                 for (const char* name : {"zeta", "alpha", "mid"}) f.git({"remote", "add", name, std::string("/srv/") + name});
                 f.tracking("mid/main");
                 f.git({"branch", "--set-upstream-to=mid/main"});
             },
             {"alpha", "mid", "zeta"}, true},
        Case{"push_urls",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 // `/p2` goes in before `/p1`, so sorting the push URLs would lose the
                 // configuration order that git reports.
                 f.config("remote.origin.pushurl", "/p2");
                 f.config("remote.origin.pushurl", "/p1");
                 f.config("remote.origin.url", "/second-fetch");
             },
             {"origin"}},
        Case{"only_a_push_url",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.config("remote.pushonly.pushurl", "/p1");
             },
             {"origin"}},
        Case{"instead_of_longest_prefix_and_ties",
             [](Fixture& f) {
                 f.config("url./short/.insteadOf", "/srv/");
                 f.config("url./long/.insteadOf", "/srv/repo");
                 f.config("url./tie-first/.insteadOf", "https://h/");
                 f.config("url./tie-second/.insteadOf", "https://h/");
                 f.config("url./every/.insteadOf", "");
                 f.git({"remote", "add", "a", kOutsideUrl});
                 f.git({"remote", "add", "b", "/srv/other.git"});
                 f.git({"remote", "add", "c", "https://h/x.git"});
                 f.git({"remote", "add", "d", "ssh://elsewhere/x.git"});
                 f.config("remote.a.pushurl", "/srv/push.git");
             },
             {"a", "b", "c", "d"}},
        Case{"push_instead_of_for_some_fetch_urls",
             [](Fixture& f) {
                 // `one` mixes a fetch URL that the push rule matches with one it does not.
                 // `three` has a push URL of its own, to which git does not apply `pushInsteadOf`
                 // but does apply `insteadOf`, giving `/fetch/own-push.git`.
                 f.config("url.ssh://push/.pushInsteadOf", "https://h/");
                 f.config("url./fetch/.insteadOf", "https://h/");
                 f.git({"remote", "add", "one", "https://h/a.git"});
                 f.config("remote.one.url", "/srv/not-rewritten.git");
                 f.git({"remote", "add", "two", "/srv/b.git"});
                 f.git({"remote", "add", "three", "https://h/c.git"});
                 f.config("remote.three.pushurl", "https://h/own-push.git");
             },
             {"one", "three", "two"}},
        Case{"odd_names",
             [](Fixture& f) {
                 // A subsection runs from the first dot of the key to the last, so
                 // `remote.a.b.url` belongs to the remote `a.b`. Its case counts, which keeps
                 // `UPPER` and `upper` apart.
                 for (const char* name : {"a.b", "-dash", "\xC3\xBCmlaut", "UPPER", "upper", "x_y"}) {
                     f.config(std::string("remote.") + name + ".url", std::string("/srv/") + name);
                 }
                 // The `[remote.Old]` form is lowercased by git, hence `old` in the expected
                 // names. `/slash` and the name with byte FF, which is not valid UTF-8, are
                 // expected to be left out. The `\n` in the last URL is an escape that git turns
                 // into a real line break inside the value.
                 f.append_config("[remote \"with space\"]\n\turl = /srv/space\n[remote.Old]\n\turl = /srv/old\n"
                                 "[remote \"/slash\"]\n\turl = /srv/slash\n[remote \"bad\xFF\"]\n\turl = /srv/bad\n"
                                 "[remote \"quote\\\"d\"]\n\turl = \"/srv/new\\nline\"\n");
                 f.tracking("a.b/main");
                 f.config("branch.main.remote", "a.b");
                 f.config("branch.main.merge", "refs/heads/main");
             },
             {"-dash", "UPPER", "a.b", "old", "quote\"d", "upper", "with space", "x_y", "\xC3\xBCmlaut"}, true},
        Case{"missing_merge_setting",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.tracking("origin/main");
                 // A remote without a merge setting names no branch, so no upstream is expected
                 // although the tracking ref exists.
                 f.config("branch.main.remote", "origin");
             },
             {"origin"}},
        Case{"upstream_to_a_gone_remote",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 // The tracking ref outlives its remote here; a ref and two branch settings do not
                 // make an upstream without a configured remote.
                 f.tracking("gone/main");
                 f.config("branch.main.remote", "gone");
                 f.config("branch.main.merge", "refs/heads/main");
             },
             {"origin"}},
        Case{"upstream_to_a_remote_without_a_url",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.config("remote.pushonly.pushurl", "/p1");
                 f.tracking("pushonly/main");
                 f.config("branch.main.remote", "pushonly");
                 f.config("branch.main.merge", "refs/heads/main");
             },
             {"origin"}},
        Case{"upstream_remote_set_twice",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.tracking("origin/main");
                 // Two values, even equal ones, give no upstream.
                 f.config("branch.main.remote", "origin");
                 f.config("branch.main.remote", "origin");
                 f.config("branch.main.merge", "refs/heads/main");
             },
             {"origin"}},
        Case{"merge_value_outside_the_branches",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.tracking("origin/main");
                 f.config("branch.main.remote", "origin");
                 // A merge value has to lie under `refs/heads/` to count as an upstream branch;
                 // here the name `main` matches but the prefix does not.
                 f.config("branch.main.merge", "refs/tags/main");
             },
             {"origin"}},
        Case{"detached_head",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.tracking("origin/main");
                 f.git({"branch", "--set-upstream-to=origin/main"});
                 // Detaching comes after the upstream is set: the settings of `main` remain, but
                 // HEAD is on no branch they could apply to.
                 f.git({"switch", "-q", "--detach"});
             },
             {"origin"}},
        Case{"unborn_branch",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.git({"switch", "-q", "--orphan", "fresh"});
                 // Both settings are present, yet `fresh` has no commit to compare, so no upstream
                 // is expected.
                 f.config("branch.fresh.remote", "origin");
                 f.config("branch.fresh.merge", "refs/heads/main");
             },
             {"origin"}},
        Case{"remote_only_in_the_global_config",
             [](Fixture& f) {
                 // `global` is defined in the global file alone and is not listed, while `split`
                 // is, because the repository adds a fetch line for it. The rewrite rule from the
                 // global file still applies: `/srv/split` becomes `/rewritten/split`.
                 const auto global = f.write_outside(
                     "global", "[remote \"global\"]\n\turl = /srv/global\n[remote \"split\"]\n\turl = /srv/split\n"
                               "[url \"/rewritten/\"]\n\tinsteadOf = /srv/\n");
                 f.global.emplace("GIT_CONFIG_GLOBAL", global.string());
                 f.config("remote.split.fetch", "+refs/heads/*:refs/remotes/split/*");
                 f.git({"remote", "add", "local", "/srv/local"});
             },
             {"local", "split"}},
        Case{"included_file",
             [](Fixture& f) {
                 // Unlike a remote from the global file, one from a file that the repository's
                 // configuration includes counts as its own.
                 const auto included = f.write_outside("included", "[remote \"inc\"]\n\turl = /srv/inc\n");
                 f.config("include.path", included.string());
             },
             {"inc"}},
        Case{"white_space_url",
             [](Fixture& f) {
                 f.config("remote.blank.url", " ");
                 // The fetch URL is usable, but the blank push URL is enough to drop the remote
                 // from the expected names.
                 f.config("remote.blankpush.url", "/srv/x");
                 f.config("remote.blankpush.pushurl", "\t");
                 f.git({"remote", "add", "origin", kOutsideUrl});
             },
             {"origin"}},
        Case{"empty_url_is_left_to_git",
             [](Fixture& f) {
                 f.config("remote.empty.url", "");
                 f.config("remote.empty.url", "/srv/after-empty");
                 f.git({"remote", "add", "origin", kOutsideUrl});
             },
             {"empty", "origin"}, false, true},
        Case{"key_without_a_value_stops_the_remote_commands",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 // `url` without `=` is a key with no value at all, which makes git's remote
                 // commands fail. The expected list is therefore empty, without even the valid
                 // `origin`.
                 f.append_config("[remote \"novalue\"]\n\turl\n");
             },
             {}},
        Case{"merge_without_a_value_stops_the_remote_commands",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.tracking("origin/main");
                 f.config("branch.main.remote", "origin");
                 // The same failure caused by a branch setting: the broken `merge` line hides
                 // `origin` as well as the upstream.
                 f.append_config("[branch \"main\"]\n\tmerge\n");
             },
             {}},
        Case{"git_config_variable_is_left_to_git",
             [](Fixture& f) {
                 f.git({"remote", "add", "origin", kOutsideUrl});
                 f.tracking("origin/main");
                 f.git({"branch", "--set-upstream-to=origin/main"});
                 const auto only = f.write_outside("only", "[remote \"origin\"]\n\turl = /srv/elsewhere\n");
                 // GIT_CONFIG redirects `git config` but not `git remote`, so a configuration
                 // listing no longer describes what the remote commands see. The other file has no
                 // branch settings, so no upstream is expected.
                 f.git_config.emplace("GIT_CONFIG", only.string());
             },
             {"origin"}, false, true}),
    [](const auto& test) { return test.param.name; });

// The tracking ref is at `HEAD~1`, so `main` has one commit that it lacks and misses none: ahead
// 1, behind 0.
TEST(RemoteConfig, UpstreamCountsFromTheListing) {
    Fixture f;
    f.git({"remote", "add", "origin", kOutsideUrl});
    f.tracking("origin/main");
    f.git({"branch", "--set-upstream-to=origin/main"});
    const auto s = read_ok(f.repo.root());
    ASSERT_TRUE(s.upstream);
    EXPECT_EQ(*s.upstream, (domain::UpstreamStatus{"origin", "main", 1, 0}));
}

TEST(ParseConfigListing, ScopesKeysAndValues) {
    using namespace std::string_literals;
    // Each entry is a scope and a key with its value, both ended by a NUL; the first line break
    // separates key from value, so `/a\nb` keeps its own. `flag` has no line break and thus no
    // value, whereas `k` has an empty one. The `s` suffix is needed because a plain C string would
    // end at the first NUL.
    auto entries = parse_config_listing("local\0remote.o.url\n/a\nb\0command\0flag\0global\0k\n\0"s);
    ASSERT_TRUE(entries) << entries.error();
    const std::vector<ConfigEntry> expected{{"local", "remote.o.url", "/a\nb"},
                                            {"command", "flag", std::nullopt},
                                            {"global", "k", ""}};
    EXPECT_EQ(*entries, expected);
    // A cut-off listing is an error, whether the closing NUL of the value or, as in the next
    // check, everything after the scope is absent. Empty input is accepted.
    EXPECT_FALSE(parse_config_listing("local\0remote.o.url\n/a"s));
    EXPECT_FALSE(parse_config_listing("local"s));
    EXPECT_TRUE(parse_config_listing(""s));
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli

/*
 * Checks when two repository snapshots count as equal and how references and remotes are looked up
 * in their lists. The comparison tests start from sample, which fills the lists and optional
 * fields, and then alter one thing at a time. Roots are the exception to plain comparison, since
 * different spellings of one path are equal. The lookup tests cover what happens with duplicates,
 * symbolic references, missing commits and empty lists.
 */
#include "domain/repository/snapshot_compare.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tesk::domain {
namespace {

const std::string kA(40, 'a');
const std::string kB(40, 'b');
const std::string kC(40, 'c');

// Builds a fresh snapshot on each call, so a test can alter its copy freely. The changes below
// index into these lists and dereference the optionals, so removing an entry or leaving an
// optional unset here would break them.
RepositorySnapshot sample() {
    RepositorySnapshot s;
    s.root = "/home/user/project";
    s.local_branches = {"main", "topic"};
    s.remote_branches = {"origin/main"};
    s.remote_names = {"origin"};
    s.remotes = {Remote{"origin", std::string(64, 'f')}};
    s.tags = {"v1"};
    // Positions matter to the changes below: 1 is topic, 2 the symbolic HEAD and 4 the tag. The
    // tag's object kC differs from its commit kA, as with an annotated tag, so either can change
    // alone.
    s.references = {Reference{"refs/heads/main", kA, "", kA}, Reference{"refs/heads/topic", kB, "", kB},
                    Reference{"refs/remotes/origin/HEAD", kA, "refs/remotes/origin/main", kA},
                    Reference{"refs/remotes/origin/main", kA, "", kA}, Reference{"refs/tags/v1", kC, "", kA}};
    s.branch = "main";
    s.head = kA;
    s.upstream = UpstreamStatus{"origin", "main", 1, 2};
    s.operation = OperationState{"merge", {"a.txt", "b.txt"}};
    return s;
}

TEST(SnapshotEquals, RootComparedByComponents) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    for (const Case& c : {Case{"/home/user/project", "/home/user/project", true},
                          Case{"/home/user/project", "/home/user/project/", true},
                          Case{"/home/user/project", "\\home\\user\\project", true},
                          Case{"/home/user/project", "/home\\user/project\\\\", true},
                          Case{"/home/user/project", "//home//user//project", true},
                          Case{"C:/work/repo", "C:\\work\\repo\\", true},
                          Case{"/home/user/project", "/home/user/Project", false},
                          Case{"/home/user/project", "/home/user/projec", false},
                          Case{"/home/user/project", "/home/user/project/x", false},
                          Case{"/home/user/project", "home/user/project", false},
                          Case{"/home/user/project", "/home/user project", false},
                          Case{"/", "", false}, Case{"/", "//", true}}) {
        RepositorySnapshot a = sample();
        RepositorySnapshot b = sample();
        a.root = c.a;
        b.root = c.b;
        // Compared in both directions, so a check that only walks the components of one side would
        // fail on a root that is a prefix of the other.
        EXPECT_EQ(snapshot_equals(a, b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(snapshot_equals(b, a), c.equal) << c.b << " vs " << c.a;
    }
}

struct Change {
    const char* name;
    std::function<void(RepositorySnapshot&)> apply;
};

// Must stay in the namespace of Change, where GoogleTest looks it up, so that a failure shows the
// case name.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class SnapshotEqualsChange : public ::testing::TestWithParam<Change> {};

// The unchanged side is built anew, and both argument orders must give false.
TEST_P(SnapshotEqualsChange, AnyChangeMakesThemUnequal) {
    RepositorySnapshot changed = sample();
    GetParam().apply(changed);
    EXPECT_FALSE(snapshot_equals(sample(), changed));
    EXPECT_FALSE(snapshot_equals(changed, sample()));
}

// Each entry must really alter the value sample gives: ahead goes from 1 to 2 and behind from 2 to
// 0. Order counts in the lists, so swapping two references or two branches is a change even though
// the contents are the same. A new field in the snapshot needs an entry here, or nothing would
// notice that the comparison skips it.
INSTANTIATE_TEST_SUITE_P(
    Fields, SnapshotEqualsChange,
    ::testing::Values(
        Change{"reference_object", [](RepositorySnapshot& s) { s.references[1].object = kC; }},
        Change{"reference_commit", [](RepositorySnapshot& s) { s.references[4].commit = kB; }},
        Change{"reference_commit_absent", [](RepositorySnapshot& s) { s.references[4].commit.reset(); }},
        Change{"reference_symref", [](RepositorySnapshot& s) { s.references[2].symref = "refs/remotes/origin/x"; }},
        Change{"reference_name", [](RepositorySnapshot& s) { s.references[1].name = "refs/heads/Topic"; }},
        Change{"reference_removed", [](RepositorySnapshot& s) { s.references.pop_back(); }},
        Change{"references_swapped", [](RepositorySnapshot& s) { std::swap(s.references[0], s.references[1]); }},
        Change{"local_branches_order",
               [](RepositorySnapshot& s) { std::swap(s.local_branches[0], s.local_branches[1]); }},
        Change{"remote_branch_added", [](RepositorySnapshot& s) { s.remote_branches.emplace_back("origin/x"); }},
        Change{"remote_name", [](RepositorySnapshot& s) { s.remote_names[0] = "upstream"; }},
        Change{"remote_fingerprint", [](RepositorySnapshot& s) { s.remotes[0].fingerprint[0] = 'e'; }},
        Change{"tag_removed", [](RepositorySnapshot& s) { s.tags.clear(); }},
        Change{"branch_detached", [](RepositorySnapshot& s) { s.branch.reset(); }},
        Change{"branch_renamed", [](RepositorySnapshot& s) { s.branch = "topic"; }},
        Change{"head_moved", [](RepositorySnapshot& s) { s.head = kB; }},
        Change{"head_unborn", [](RepositorySnapshot& s) { s.head.reset(); }},
        Change{"upstream_ahead", [](RepositorySnapshot& s) { s.upstream->ahead = 2; }},
        Change{"upstream_behind", [](RepositorySnapshot& s) { s.upstream->behind = 0; }},
        Change{"upstream_branch", [](RepositorySnapshot& s) { s.upstream->branch = "dev"; }},
        Change{"upstream_remote", [](RepositorySnapshot& s) { s.upstream->remote = "fork"; }},
        Change{"upstream_absent", [](RepositorySnapshot& s) { s.upstream.reset(); }},
        Change{"operation_kind", [](RepositorySnapshot& s) { s.operation->kind = "index"; }},
        Change{"conflict_resolved", [](RepositorySnapshot& s) { s.operation->conflicted_paths.pop_back(); }},
        Change{"conflict_renamed", [](RepositorySnapshot& s) { s.operation->conflicted_paths[0] = "A.txt"; }},
        Change{"operation_absent", [](RepositorySnapshot& s) { s.operation.reset(); }},
        Change{"root", [](RepositorySnapshot& s) { s.root = "/home/user/other"; }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SnapshotEquals, EqualCopiesAndEmptySnapshots) {
    EXPECT_TRUE(snapshot_equals(sample(), sample()));
    EXPECT_TRUE(snapshot_equals(RepositorySnapshot{}, RepositorySnapshot{}));
    RepositorySnapshot without_operation = sample();
    without_operation.operation.reset();
    RepositorySnapshot empty_conflicts = sample();
    // An operation without conflicts is still an operation, so it must differ from no operation at
    // all.
    empty_conflicts.operation = OperationState{"merge", {}};
    EXPECT_FALSE(snapshot_equals(without_operation, empty_conflicts));
}

TEST(FindReference, FirstWithThatFullName) {
    // Held in a local because the returned pointers refer into the list and must not outlive it.
    std::vector<Reference> refs = sample().references;
    // A second refs/heads/main with another object: the lookup must return the earlier one, with
    // kA. Names match whole, so neither the shortened "refs/heads/mai" nor the short name "main"
    // finds anything.
    refs.push_back(Reference{"refs/heads/main", kC, "", kC});
    const Reference* found = find_reference(refs, "refs/heads/main");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->object, kA);
    EXPECT_EQ(find_reference(refs, "refs/heads/mai"), nullptr);
    EXPECT_EQ(find_reference(refs, "main"), nullptr);
    EXPECT_EQ(find_reference({}, "refs/heads/main"), nullptr);
    // The symbolic one is found by name.
    const Reference* symbolic = find_reference(refs, "refs/remotes/origin/HEAD");
    ASSERT_NE(symbolic, nullptr);
    EXPECT_FALSE(symbolic->symref.empty());
}

// A symbolic reference or one without a commit is passed over, not treated as the end of the
// search. For dup the first entry is symbolic, so the second one, with kC, is returned; HEAD and
// tree have no other entry and give null.
TEST(FindTrackingReference, NotSymbolicAndWithACommit) {
    const std::vector<Reference> refs{
        Reference{"refs/remotes/origin/HEAD", kA, "refs/remotes/origin/main", kA},
        Reference{"refs/remotes/origin/tree", kB, "", std::nullopt},
        Reference{"refs/remotes/origin/main", kA, "", kA},
        Reference{"refs/remotes/origin/dup", kB, "refs/remotes/origin/main", kB},
        Reference{"refs/remotes/origin/dup", kC, "", kC},
    };
    EXPECT_EQ(find_tracking_reference(refs, "refs/remotes/origin/HEAD"), nullptr);
    EXPECT_EQ(find_tracking_reference(refs, "refs/remotes/origin/tree"), nullptr);
    ASSERT_NE(find_tracking_reference(refs, "refs/remotes/origin/main"), nullptr);
    EXPECT_EQ(find_tracking_reference(refs, "refs/remotes/origin/main")->object, kA);
    ASSERT_NE(find_tracking_reference(refs, "refs/remotes/origin/dup"), nullptr);
    EXPECT_EQ(find_tracking_reference(refs, "refs/remotes/origin/dup")->object, kC);
    EXPECT_EQ(find_tracking_reference(refs, "refs/remotes/origin/none"), nullptr);
}

// Both values must match within one entry. "origin" and "22" each occur in the list, but in
// different remotes, so together they are not found.
TEST(HasRemote, NameAndFingerprintTogether) {
    const std::vector<Remote> remotes{Remote{"origin", "11"}, Remote{"fork", "22"}};
    EXPECT_TRUE(has_remote(remotes, "origin", "11"));
    EXPECT_TRUE(has_remote(remotes, "fork", "22"));
    EXPECT_FALSE(has_remote(remotes, "origin", "22"));
    EXPECT_FALSE(has_remote(remotes, "Origin", "11"));
    EXPECT_FALSE(has_remote({}, "origin", "11"));
}

}  // namespace
}  // namespace tesk::domain

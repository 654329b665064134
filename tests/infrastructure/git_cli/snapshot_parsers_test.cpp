#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "infrastructure/git_cli/index_entries.hpp"
#include "infrastructure/git_cli/operation_markers.hpp"
#include "infrastructure/git_cli/reference_lines.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

// Forty characters, the length of a SHA-1 object name. The two differ so that an object and a
// peeled object put in each other's place would fail a comparison.
const std::string kA(40, 'a');
const std::string kB(40, 'b');

// Six fields need five tabs, and splitting stops after the fifth. The input here has a sixth tab,
// so the last field comes out as "commit\textra" instead of failing the line.
TEST(ParseReferenceLine, SixFieldsTheLastKeepsFurtherTabs) {
    auto line = parse_reference_line("refs/tags/v1\t" + kA + "\t\ttag\t" + kB + "\tcommit\textra");
    ASSERT_TRUE(line) << line.error();
    EXPECT_EQ(*line, (ReferenceLine{"refs/tags/v1", kA, "", "tag", kB, "commit\textra"}));

    // The two closing tabs make both peeled fields present but empty. That is valid, unlike a line
    // that ends before those tabs.
    auto symbolic = parse_reference_line("refs/remotes/origin/HEAD\t" + kA + "\trefs/remotes/origin/main\tcommit\t\t");
    ASSERT_TRUE(symbolic) << symbolic.error();
    EXPECT_EQ(symbolic->symref, "refs/remotes/origin/main");
    EXPECT_EQ(symbolic->peeled_object, "");
    EXPECT_EQ(symbolic->peeled_type, "");
}

struct MissingFieldCase {
    const char* name;
    std::string line;
    std::string error;
};

// gtest finds this by argument lookup and prints the case name in a failure message in place of
// the raw bytes of the struct.
void PrintTo(const MissingFieldCase& c, std::ostream* os) { *os << c.name; }

class ParseReferenceLineMissing : public ::testing::TestWithParam<MissingFieldCase> {};

TEST_P(ParseReferenceLineMissing, NamesTheFirstMissingField) {
    auto line = parse_reference_line(GetParam().line);
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error(), GetParam().error);
}

// A field counts as present once the tab before it is there, even with nothing after it. So
// "no_type" holds two tabs and three fields (name, object, an empty symbolic field), and the
// fourth is the first one missing. The empty line still has a name, an empty one, which is why its
// error is about the object.
INSTANTIATE_TEST_SUITE_P(
    Fields, ParseReferenceLineMissing,
    ::testing::Values(MissingFieldCase{"empty", "", "Missing Git reference object"},
                      MissingFieldCase{"name_only", "refs/heads/main", "Missing Git reference object"},
                      MissingFieldCase{"no_symref", "refs/heads/main\t" + kA, "Missing Git symbolic reference field"},
                      MissingFieldCase{"no_type", "refs/heads/main\t" + kA + "\t",
                                       "Missing Git reference object type"},
                      MissingFieldCase{"no_peeled_name", "refs/heads/main\t" + kA + "\t\tcommit",
                                       "Missing Git peeled object name"},
                      MissingFieldCase{"no_peeled_type", "refs/heads/main\t" + kA + "\t\tcommit\t",
                                       "Missing Git peeled object type"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ParseReferenceLines, LineEndsAndTheEmptyTail) {
    // Both lines end in an empty field, so a line end that was not fully removed would show up in
    // peeled_type.
    const std::string one = "refs/heads/a\t" + kA + "\t\tcommit\t\t";
    const std::string two = "refs/heads/b\t" + kB + "\t\tcommit\t\t";
    // The texts cover LF without a final line end, CRLF with one, and LF with one. A final line
    // end closes the second line and does not begin a third, hence two lines each time.
    for (const std::string& text : {one + "\n" + two, one + "\r\n" + two + "\r\n", one + "\n" + two + "\n"}) {
        auto lines = parse_reference_lines(text);
        ASSERT_TRUE(lines) << lines.error();
        ASSERT_EQ(lines->size(), 2u);
        EXPECT_EQ((*lines)[0].name, "refs/heads/a");
        EXPECT_EQ((*lines)[1].peeled_type, "");
    }
    auto none = parse_reference_lines("");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // An empty line in the middle is a line without its fields, never skipped.
    auto gap = parse_reference_lines(one + "\n\n" + two);
    ASSERT_FALSE(gap);
    EXPECT_EQ(gap.error(), "Missing Git reference object");
    // A CR not followed by LF belongs to the field.
    auto stray = parse_reference_lines(one + "\r");
    // Here the text ends right after the CR, so the CR stays in the sixth field and the line still
    // parses.
    ASSERT_TRUE(stray);
    EXPECT_EQ((*stray)[0].peeled_type, "\r");
}

TEST(PeelRule, ObjectTypeThenPeeledType) {
    struct Case {
        const char* object_type;
        const char* peeled_type;
        PeelRule rule;
    };
    // The types are matched whole and with case, so "Commit" gives None. A tag whose peeled type
    // is again "tag" gives AskGit, because the listed fields then name another tag and not a
    // commit.
    for (const Case& c : {Case{"commit", "", PeelRule::Object}, Case{"tag", "commit", PeelRule::PeeledObject},
                          Case{"tag", "tag", PeelRule::AskGit}, Case{"tag", "tree", PeelRule::None},
                          Case{"tag", "blob", PeelRule::None}, Case{"tag", "", PeelRule::None},
                          Case{"tree", "", PeelRule::None}, Case{"blob", "", PeelRule::None},
                          Case{"Commit", "", PeelRule::None}}) {
        // The peeled object is filled in for each case, even where the peeled type is empty, so a
        // filled object alone is shown not to select PeeledObject.
        ReferenceLine line{"refs/tags/x", kA, "", c.object_type, kB, c.peeled_type};
        EXPECT_EQ(peel_rule(line), c.rule) << c.object_type << " " << c.peeled_type;
    }
}

TEST(ClassifyReference, NamespacesAndSymbolicRemotes) {
    struct Case {
        const char* name;
        bool symbolic;
        ReferenceGroup group;
        const char* short_name;
    };
    // The slash is part of the prefix: "refs/headsx/a" is Other, while "refs/tags/" is a Tag with
    // an empty short name. Names in the Other group keep their full form, and so does the symbolic
    // remote HEAD, which would otherwise be a remote branch.
    for (const Case& c : {Case{"refs/heads/main", false, ReferenceGroup::LocalBranch, "main"},
                          Case{"refs/heads/feature/x", false, ReferenceGroup::LocalBranch, "feature/x"},
                          Case{"refs/remotes/origin/main", false, ReferenceGroup::RemoteBranch, "origin/main"},
                          Case{"refs/remotes/origin/HEAD", true, ReferenceGroup::Other, "refs/remotes/origin/HEAD"},
                          Case{"refs/tags/v1.0", false, ReferenceGroup::Tag, "v1.0"},
                          Case{"refs/tags/", false, ReferenceGroup::Tag, ""},
                          Case{"refs/stash", false, ReferenceGroup::Other, "refs/stash"},
                          Case{"refs/notes/commits", false, ReferenceGroup::Other, "refs/notes/commits"},
                          Case{"refs/headsx/a", false, ReferenceGroup::Other, "refs/headsx/a"}}) {
        const auto result = classify_reference(c.name, c.symbolic);
        EXPECT_EQ(result.group, c.group) << c.name;
        EXPECT_EQ(result.short_name, c.short_name) << c.name;
    }
}

TEST(BranchShortName, OnlyBranchesLoseTheirPrefix) {
    EXPECT_EQ(branch_short_name("refs/heads/main"), "main");
    EXPECT_EQ(branch_short_name("refs/heads/a/b"), "a/b");
    EXPECT_EQ(branch_short_name("refs/heads/"), "");
    // Without the closing slash the prefix does not match, so the name comes back unchanged.
    EXPECT_EQ(branch_short_name("refs/heads"), "refs/heads");
    EXPECT_EQ(branch_short_name("refs/remotes/origin/x"), "refs/remotes/origin/x");
}

TEST(ParseUnmergedPaths, EachPathOnceInIndexOrder) {
    // The NUL bytes are added as one-character strings because a "\0" literal would be appended as
    // an empty C string. Five records give three paths: stages 1, 2 and 3 of same.txt collapse
    // into one. Only the first tab separates the path, so the tab in "other\tname.txt" stays.
    const std::string records = "100644 " + kA + " 1\tsame.txt" + std::string(1, '\0') + "100644 " + kA +
                                " 2\tsame.txt" + std::string(1, '\0') + "100644 " + kB + " 3\tsame.txt" +
                                std::string(1, '\0') + "100644 " + kB + " 2\tdir/other\tname.txt" +
                                std::string(1, '\0') + "100644 " + kB + " 3\tbad\xFF.txt" + std::string(1, '\0');
    auto paths = parse_unmerged_paths(records);
    ASSERT_TRUE(paths) << paths.error();
    // The byte FF cannot occur in UTF-8 and is replaced by U+FFFD, which is EF BF BD.
    EXPECT_EQ(*paths, (std::vector<std::string>{"same.txt", "dir/other\tname.txt", "bad\xEF\xBF\xBD.txt"}));

    auto empty = parse_unmerged_paths("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(ParseUnmergedPaths, RecordWithoutTabIsRejected) {
    // The second record has a space where the tab belongs. One bad record fails the whole call,
    // although the first one is good.
    const std::string records = "100644 " + kA + " 1\tok.txt" + std::string(1, '\0') + "100644 " + kA + " 2 nope";
    auto paths = parse_unmerged_paths(records);
    ASSERT_FALSE(paths);
    EXPECT_EQ(paths.error(), "Invalid Git index entry");
}

TEST(OperationMarkerArguments, OnePathPerMarkerInOrder) {
    // The order is a contract: git answers with one path per --git-path in the order asked, and
    // the answers are told apart by position alone. The path format comes first because it acts on
    // the options after it.
    EXPECT_EQ(operation_marker_arguments(),
              (std::vector<std::string>{"rev-parse", "--path-format=absolute", "--git-path", "rebase-merge",
                                        "--git-path", "rebase-apply", "--git-path", "REBASE_HEAD", "--git-path",
                                        "MERGE_HEAD", "--git-path", "REVERT_HEAD", "--git-path",
                                        "CHERRY_PICK_HEAD", "--git-path", "sequencer"}));
}

TEST(ParseMarkerPaths, OneLinePerMarker) {
    std::string text;
    // Built from the marker list itself, so the text grows with it. The CRLF ends must not remain
    // in the parsed paths.
    for (const auto& marker : kOperationMarkers) text += "/r/.git/" + std::string(marker.name) + "\r\n";
    // A line beyond the last marker is ignored, while a missing line is an error.
    auto paths = parse_marker_paths(text + "/extra\n");
    ASSERT_TRUE(paths) << paths.error();
    ASSERT_EQ(paths->size(), kOperationMarkers.size());
    EXPECT_EQ(paths->front(), "/r/.git/rebase-merge");
    EXPECT_EQ(paths->back(), "/r/.git/sequencer");

    // The last "/r/" starts the last line, so cutting there leaves exactly one path too few.
    auto short_by_one = parse_marker_paths(text.substr(0, text.rfind("/r/")));
    ASSERT_FALSE(short_by_one);
    EXPECT_EQ(short_by_one.error(), "Missing Git state path");
    auto nothing = parse_marker_paths("");
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), "Missing Git state path");
}

TEST(SequencerKind, FirstWordOfTheTodo) {
    struct Case {
        std::string todo;
        const char* kind;
    };
    for (const Case& c : {Case{"pick 1234 subject\npick 5678 other\n", "cherry-pick"},
                          Case{"revert 1234 subject\n", "revert"}, Case{"", "index"}, Case{" \n\t", "index"},
                          Case{"\xE2\x80\x83pick 1234\n", "cherry-pick"},  // an em space is white space
                          Case{"p 1234 short form\n", "index"}, Case{"picking 1234\n", "index"},
                          Case{"Pick 1234\n", "index"}, Case{"exec make\n", "index"},
                          Case{"pick 1234 \xFF\n", "index"}}) {
        EXPECT_EQ(sequencer_kind(c.todo), c.kind) << c.todo;
    }
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli

/*
 * Checks how a flat list of changed files becomes the indented rows of a tree, and how single
 * changes are labelled and compared. file_tree_rows() walks the files in the given order and puts
 * directory rows before a file where its path departs from that of the file before. Each file row
 * carries the index of its file, which leads back from a row to the change. The badge and equality
 * checks work on single values and need no tree.
 */
#include "presentation/changes/file_tree.hpp"

#include <gtest/gtest.h>

namespace tesk::presentation::changes {
namespace {

using domain::ChangedFile;
using domain::ChangeKind;
using Kind = FileTreeRow::Kind;

ChangedFile modified(std::string path) { return ChangedFile{std::move(path), std::nullopt, ChangeKind::Modified}; }

TEST(FileTreeRows, DrawsEachSharedDirectoryOnceAndIndentsByDepth) {
    const std::vector<ChangedFile> files{modified("README"), modified("docs/a.txt"), modified("docs/b.txt"),
                                         modified("docs/img/c.png"), modified("tests/t.txt")};
    // A row's indent is 12 plus 12 for each directory above it: docs/img/c.png lies two deep, so
    // 12 + 24 = 36. The last number is the file's index in the input, here 3; directory rows carry
    // 0.
    const std::vector<FileTreeRow> expected{
        {Kind::File, "README", 12, 0},      {Kind::Directory, "docs/", 12, 0}, {Kind::File, "a.txt", 24, 1},
        {Kind::File, "b.txt", 24, 2},       {Kind::Directory, "img/", 24, 0},  {Kind::File, "c.png", 36, 3},
        {Kind::Directory, "tests/", 12, 0}, {Kind::File, "t.txt", 24, 4},
    };
    EXPECT_EQ(file_tree_rows(files), expected);
}

// Traced, a/x, b/y, a/z gives a/, x, b/, y, a/, z, six rows; a/x, b/a/y gives a/, x, b/, a/, y,
// five.
TEST(FileTreeRows, ComparesOnlyWithTheFileBefore) {
    // Returning to a shallower level shares the parent and draws nothing for it.
    EXPECT_EQ(file_tree_rows(std::vector{modified("a/b/c.txt"), modified("a/d.txt")}),
              (std::vector<FileTreeRow>{{Kind::Directory, "a/", 12, 0},
                                        {Kind::Directory, "b/", 24, 0},
                                        {Kind::File, "c.txt", 36, 0},
                                        {Kind::File, "d.txt", 24, 1}}));
    // A directory met again after another one is drawn again: only the previous file counts.
    EXPECT_EQ(file_tree_rows(std::vector{modified("a/x"), modified("b/y"), modified("a/z")}).size(), 6u);
    // A same-named directory at another depth is not shared.
    EXPECT_EQ(file_tree_rows(std::vector{modified("a/x"), modified("b/a/y")}).size(), 5u);
}

TEST(FileTreeRows, NamesARenameWithItsWholeOldPath) {
    const std::vector files{ChangedFile{"new/name.txt", "old/name.txt", ChangeKind::Renamed}};
    const auto rows = file_tree_rows(files);
    // One row for new/ and one for the file: the old path adds text to the file row but no
    // directory rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].text, "name.txt (from old/name.txt)");
    EXPECT_EQ(change_badge(ChangeKind::Renamed), 'R');
    EXPECT_EQ(change_badge_accent(ChangeKind::Renamed), 4u);
}

TEST(FileTreeRows, EmptyPathsAndEmptyComponentsStayRows) {
    // An empty path still gives a file row with empty text. In a//b the empty middle component
    // becomes a directory of its own, shown as a lone slash, which pushes b to 36.
    const auto rows = file_tree_rows(std::vector{modified(""), modified("a//b")});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (FileTreeRow{Kind::File, "", 12, 0}));
    EXPECT_EQ(rows[2], (FileTreeRow{Kind::Directory, "/", 24, 0}));
    EXPECT_EQ(rows[3], (FileTreeRow{Kind::File, "b", 36, 1}));
}

TEST(ChangeBadge, LetterAndAccentForEveryKind) {
    struct Case {
        ChangeKind kind;
        char letter;
        std::size_t accent;
    };
    // The letter tells the kinds apart, the accent does not: Renamed and Copied share 4, while
    // Modified, TypeChanged and Other share 6.
    for (const Case& c : {Case{ChangeKind::Added, 'A', 3}, Case{ChangeKind::Modified, 'M', 6},
                          Case{ChangeKind::Deleted, 'D', 1}, Case{ChangeKind::Renamed, 'R', 4},
                          Case{ChangeKind::Copied, 'C', 4}, Case{ChangeKind::TypeChanged, 'T', 6},
                          Case{ChangeKind::Other, '?', 6}}) {
        EXPECT_EQ(change_badge(c.kind), c.letter);
        EXPECT_EQ(change_badge_accent(c.kind), c.accent) << c.letter;
    }
}

TEST(SameChangedFile, NeedsKindPathAndOldPathAlike) {
    const ChangedFile file{"a.txt", std::nullopt, ChangeKind::Modified};
    EXPECT_TRUE(same_changed_file(file, file));
    EXPECT_FALSE(same_changed_file(file, ChangedFile{"a.txt", std::nullopt, ChangeKind::Added}));
    EXPECT_FALSE(same_changed_file(file, ChangedFile{"b.txt", std::nullopt, ChangeKind::Modified}));
    // The paths and kinds agree here; an old path on one side alone is enough to make them
    // different.
    EXPECT_FALSE(same_changed_file(file, ChangedFile{"a.txt", "old.txt", ChangeKind::Modified}));
    EXPECT_TRUE(same_changed_file(ChangedFile{"a", "o", ChangeKind::Renamed}, ChangedFile{"a", "o", ChangeKind::Renamed}));
    EXPECT_FALSE(same_changed_file(ChangedFile{"a", "o", ChangeKind::Renamed}, ChangedFile{"a", "p", ChangeKind::Renamed}));
}

}  // namespace
}  // namespace tesk::presentation::changes

// The row kinds of the changed-files tree: rows of one kind must be equally high.
#include <gtest/gtest.h>

#include "presentation/changes/changed_files_list.hpp"

namespace tesk::presentation::changes {
namespace {

domain::ChangedFile modified(std::string path) {
    return domain::ChangedFile{std::move(path), std::nullopt, domain::ChangeKind::Modified};
}

TEST(ChangedFileTree, FilesOneLineDirectoriesAndTallerDirectoriesAreKindsApart) {
    // "two\nlines/" is a directory whose name holds a line break; file rows have a fixed height
    // whatever their names hold.
    const std::vector<domain::ChangedFile> files{modified("README"), modified("docs/a.txt"),
                                                 modified("two\nlines/b\nc.txt"), modified("x/y\nz\nw/d.txt")};
    const ChangedFileTree tree = changed_file_tree(files);
    ASSERT_EQ(tree.rows.size(), 8u);
    std::vector<std::uint8_t> kinds;
    for (std::size_t i = 0; i < tree.kinds.size(); ++i) kinds.push_back(tree.kinds.kind(i));
    EXPECT_EQ(kinds, (std::vector<std::uint8_t>{0, 1, 0, 2, 0, 1, 3, 0}));
    EXPECT_EQ(tree.rows[3].text, "two\nlines/");
    EXPECT_EQ(tree.kinds.first_of(3), 6u);
}

}  // namespace
}  // namespace tesk::presentation::changes

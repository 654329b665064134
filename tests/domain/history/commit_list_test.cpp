#include "domain/history/commit_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tesk::domain {
namespace {

std::vector<Commit> commits(int from, int to) {
    std::vector<Commit> list;
    for (int i = from; i < to; ++i) list.push_back(Commit{std::to_string(i), {}, "", "", "", ""});
    return list;
}

std::vector<std::string> ids(const CommitList& list) {
    std::vector<std::string> out;
    for (const Commit& commit : list) out.push_back(commit.id);
    return out;
}

// Pages of uneven sizes, an empty one among them: indexing, iteration and search cross the page
// boundaries, and the list a page was appended to stays as it was.
TEST(CommitListTest, AppendingMakesANewListAndKeepsTheOldOne) {
    const CommitList first(commits(0, 3));
    const CommitList second = first.appended(commits(3, 4)).appended({}).appended(commits(4, 9));
    EXPECT_EQ(ids(first), (std::vector<std::string>{"0", "1", "2"}));
    ASSERT_EQ(second.size(), 9u);
    EXPECT_EQ(second.page_count(), 3u);
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_EQ(second[i].id, std::to_string(i));
    EXPECT_EQ(second.front().id, "0");
    EXPECT_EQ(second.back().id, "8");
    const auto found = std::find_if(second.begin(), second.end(), [](const Commit& c) { return c.id == "5"; });
    EXPECT_EQ(found - second.begin(), 5);
    EXPECT_EQ(std::prev(second.end())->id, "8");
    // The first three commits are the very same objects in both lists.
    EXPECT_EQ(&first[2], &second[2]);
    EXPECT_EQ(second, CommitList(commits(0, 9)));
    EXPECT_NE(first, second);
}

TEST(CommitListTest, EmptyLists) {
    const CommitList none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_TRUE(CommitList(std::vector<Commit>{}).empty());
    const CommitList grown = none.appended(commits(0, 2));
    EXPECT_EQ(ids(grown), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace tesk::domain

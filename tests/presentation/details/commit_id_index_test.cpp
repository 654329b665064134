// Finding a loaded commit by id through the index agrees with walking the list.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "presentation/details/commit_id_index.hpp"

namespace tesk::presentation::details {
namespace {

std::vector<domain::Commit> commits_with_ids(const std::vector<std::string>& ids) {
    std::vector<domain::Commit> commits;
    for (const auto& id : ids) commits.push_back(domain::Commit{id, {}, "", "", "", ""});
    return commits;
}

std::optional<std::size_t> walked(const std::vector<domain::Commit>& commits, std::string_view id) {
    const auto found = std::ranges::find_if(commits, [&](const domain::Commit& c) { return c.id == id; });
    if (found == commits.end()) return std::nullopt;
    return static_cast<std::size_t>(found - commits.begin());
}

TEST(CommitIdIndex, FindsEveryLoadedIdAndNoOther) {
    std::vector<std::string> ids;
    // Ids that share long prefixes, as a generated history has.
    for (int i = 0; i < 5000; ++i) ids.push_back(fmt::format("{:040x}", i * 7919 + 1));
    ids.push_back(std::string(64, 'f'));
    const auto commits = commits_with_ids(ids);
    const CommitIdIndex index(commits);
    for (std::size_t i = 0; i < commits.size(); ++i) ASSERT_EQ(index.find(commits, commits[i].id), i);
    for (const std::string& missing : {fmt::format("{:040x}", 2), std::string(40, 'f'), std::string(), std::string("0")})
        EXPECT_EQ(index.find(commits, missing), std::nullopt) << missing;
}

TEST(CommitIdIndex, KeepsTheFirstOfEqualIdsAsAWalkDoes) {
    const auto commits = commits_with_ids({"b", "a", "c", "a", ""});
    const CommitIdIndex index(commits);
    for (const std::string_view id : {"a", "b", "c", "", "d"}) EXPECT_EQ(index.find(commits, id), walked(commits, id)) << id;
}

TEST(CommitIdIndex, AnEmptyListOrAnotherListIsWalked) {
    const std::vector<domain::Commit> none;
    EXPECT_EQ(CommitIdIndex(none).find(none, "a"), std::nullopt);
    EXPECT_EQ(CommitIdIndex().find(commits_with_ids({"x", "y"}), "y"), 1u);
    // Built for a shorter list: the longer one is walked, its new ids found.
    const auto longer = commits_with_ids({"x", "y", "z"});
    EXPECT_EQ(CommitIdIndex(commits_with_ids({"x"})).find(longer, "z"), 2u);
}

}  // namespace
}  // namespace tesk::presentation::details

/*
 * Builds lists from immutable pages held by shared pointers and finds a commit through the
 * cumulative page starts. Both vectors stay empty until a non-empty page arrives; from then on
 * m_starts has one entry more than m_pages.
 */
#include "domain/history/commit_list.hpp"

#include <algorithm>
#include <utility>

namespace tesk::domain {

CommitList::CommitList(std::vector<Commit> commits) {
    if (commits.empty()) return;
    m_starts = {0, commits.size()};
    m_pages.push_back(std::make_shared<const std::vector<Commit>>(std::move(commits)));
}

CommitList CommitList::appended(std::vector<Commit> more) const {
    CommitList list = *this;
    if (more.empty()) return list;
    if (list.m_starts.empty()) list.m_starts.push_back(0);
    // Must come before the move below, which empties `more`.
    list.m_starts.push_back(list.m_starts.back() + more.size());
    list.m_pages.push_back(std::make_shared<const std::vector<Commit>>(std::move(more)));
    return list;
}

const Commit& CommitList::operator[](std::size_t index) const {
    // The last page whose first index is not after `index`; most lookups are in the last pages.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end() - 1, index);
    // With pages of 3 and 2 commits, m_starts is {0, 3, 5}: index 3 gives page 1, offset 0.
    const auto page = static_cast<std::size_t>(after - m_starts.begin()) - 1;
    return (*m_pages[page])[index - m_starts[page]];
}

bool operator==(const CommitList& a, const CommitList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace tesk::domain

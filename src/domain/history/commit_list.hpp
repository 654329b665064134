#pragma once
// The loaded commits as one list made of shared, immutable pages. Appending a page makes a new
// list that shares every earlier page, so a shown list is never changed in place (views may draw
// from it while the next page is read) and yet never copied whole.

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "domain/history/commit.hpp"

namespace tesk::domain {

class CommitList {
public:
    class const_iterator;

    CommitList() = default;
    explicit CommitList(std::vector<Commit> commits);

    // This list's commits followed by `more`, sharing this list's pages.
    [[nodiscard]] CommitList appended(std::vector<Commit> more) const;

    [[nodiscard]] std::size_t size() const { return m_starts.empty() ? 0 : m_starts.back(); }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const Commit& operator[](std::size_t index) const;
    [[nodiscard]] const Commit& front() const { return (*this)[0]; }
    [[nodiscard]] const Commit& back() const { return (*this)[size() - 1]; }
    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;
    [[nodiscard]] std::size_t page_count() const { return m_pages.size(); }

    friend bool operator==(const CommitList& a, const CommitList& b);

private:
    std::vector<std::shared_ptr<const std::vector<Commit>>> m_pages;  // none empty
    std::vector<std::size_t> m_starts;  // index of each page's first commit, then the size
};

// Random access by index; each step finds its page by a binary search over the page starts.
class CommitList::const_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Commit;
    using difference_type = std::ptrdiff_t;
    using pointer = const Commit*;
    using reference = const Commit&;

    const_iterator() = default;
    const_iterator(const CommitList* list, std::size_t index) : m_list(list), m_index(index) {}

    reference operator*() const { return (*m_list)[m_index]; }
    pointer operator->() const { return &(*m_list)[m_index]; }
    reference operator[](difference_type n) const { return (*m_list)[m_index + static_cast<std::size_t>(n)]; }
    const_iterator& operator++() { ++m_index; return *this; }
    const_iterator operator++(int) { auto old = *this; ++m_index; return old; }
    const_iterator& operator--() { --m_index; return *this; }
    const_iterator operator--(int) { auto old = *this; --m_index; return old; }
    const_iterator& operator+=(difference_type n) { m_index += static_cast<std::size_t>(n); return *this; }
    const_iterator& operator-=(difference_type n) { m_index -= static_cast<std::size_t>(n); return *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
        return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

private:
    const CommitList* m_list = nullptr;
    std::size_t m_index = 0;
};

inline CommitList::const_iterator CommitList::begin() const { return {this, 0}; }
inline CommitList::const_iterator CommitList::end() const { return {this, size()}; }

// The loaded history a view shows: the commits of every page read so far and the has-more flag of
// the last one.
struct LoadedCommits {
    CommitList commits;
    bool has_more = false;

    friend bool operator==(const LoadedCommits&, const LoadedCommits&) = default;
};

}  // namespace tesk::domain

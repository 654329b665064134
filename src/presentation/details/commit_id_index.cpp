#include "presentation/details/commit_id_index.hpp"

#include <bit>
#include <functional>
#include <limits>

namespace tesk::presentation::details {

namespace {

std::size_t slot_of(std::string_view id, std::size_t mask) { return std::hash<std::string_view>{}(id) & mask; }

}  // namespace

CommitIdIndex::CommitIdIndex(std::span<const domain::Commit> commits) { build(commits); }

CommitIdIndex::CommitIdIndex(const domain::CommitList& commits) { build(commits); }

std::optional<std::size_t> CommitIdIndex::find(std::span<const domain::Commit> commits, std::string_view id) const {
    return find_in(commits, id);
}

std::optional<std::size_t> CommitIdIndex::find(const domain::CommitList& commits, std::string_view id) const {
    return find_in(commits, id);
}

template <class List>
void CommitIdIndex::build(const List& commits) {
    m_count = commits.size();
    // Positions are stored in 32 bits; a longer list is searched by a walk instead.
    if (commits.empty() || commits.size() >= std::numeric_limits<std::uint32_t>::max()) return;
    m_slots.assign(std::bit_ceil(commits.size() * 2), 0);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < commits.size(); ++i) {
        for (std::size_t s = slot_of(commits[i].id, mask);; s = (s + 1) & mask) {
            if (m_slots[s] == 0) {
                m_slots[s] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            if (commits[m_slots[s] - 1].id == commits[i].id) break;  // the first of equal ids stays
        }
    }
}

template <class List>
std::optional<std::size_t> CommitIdIndex::find_in(const List& commits, std::string_view id) const {
    if (m_slots.empty() || commits.size() != m_count) {
        for (std::size_t i = 0; i < commits.size(); ++i)
            if (commits[i].id == id) return i;
        return std::nullopt;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = slot_of(id, mask); m_slots[s] != 0; s = (s + 1) & mask) {
        const std::size_t i = m_slots[s] - 1;
        if (commits[i].id == id) return i;
    }
    return std::nullopt;
}

}  // namespace tesk::presentation::details

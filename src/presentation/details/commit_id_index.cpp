/*
 * Fills a hash table with linear probing in one pass and searches it by the same probe sequence.
 * Building and finding must agree on hash, mask and step, or stored ids are no longer found.
 */
#include "presentation/details/commit_id_index.hpp"

#include <bit>
#include <functional>
#include <limits>

namespace tesk::presentation::details {

namespace {

std::size_t hash_of(std::string_view id) { return std::hash<std::string_view>{}(id); }
// Widening first keeps the shift by 32 defined where `size_t` has 32 bits; the tag is then 0 and
// the id comparison decides.
std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32); }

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
    // Three commits give bit_ceil(6) = 8 slots and mask 7. At most half the slots fill, so each
    // probe meets an empty one and ends.
    m_slots.assign(std::bit_ceil(commits.size() * 2), Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < commits.size(); ++i) {
        const std::size_t hash = hash_of(commits[i].id);
        const std::uint32_t tag = tag_of(hash);
        for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
            Slot& slot = m_slots[s];
            if (slot.position == 0) {
                slot = {static_cast<std::uint32_t>(i + 1), tag};
                break;
            }
            // The first of equal ids stays.
            if (slot.tag == tag && commits[slot.position - 1].id == commits[i].id) break;
        }
    }
}

template <class List>
std::optional<std::size_t> CommitIdIndex::find_in(const List& commits, std::string_view id) const {
    // No table, or a list of another length, means the stored positions cannot be used.
    if (m_slots.empty() || commits.size() != m_count) {
        for (std::size_t i = 0; i < commits.size(); ++i)
            if (commits[i].id == id) return i;
        return std::nullopt;
    }
    const std::size_t mask = m_slots.size() - 1;
    const std::size_t hash = hash_of(id);
    const std::uint32_t tag = tag_of(hash);
    // Entries are never removed, so an empty slot proves the id absent. The mask wraps the probe:
    // with 8 slots, 7 is followed by 0.
    for (std::size_t s = hash & mask; m_slots[s].position != 0; s = (s + 1) & mask) {
        const Slot& slot = m_slots[s];
        if (slot.tag == tag && commits[slot.position - 1].id == id) return slot.position - 1;
    }
    return std::nullopt;
}

}  // namespace tesk::presentation::details

/*
 * Turns commit ids into 64-bit hashes and looks them up in two flat tables that step to the next
 * slot on a collision. RowIndex is sized once for its commit list and stores no texts, so a match
 * is confirmed against the commits themselves. IdNumbers keeps hash and view in each slot and
 * doubles as new ids arrive. Both search until a match or an empty slot, so neither may ever fill
 * up.
 */
#include "domain/graph/id_table.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tesk::domain::graph_detail {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kRowMask = 0xFFFFFFFFull;

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return x;
}

}  // namespace

std::uint64_t hash_id(std::string_view id) {
    // The length seeds the hash, so "a" and "a\0", whose zero-padded words are equal, still start
    // apart.
    std::uint64_t h = id.size() * kMultiplier;
    std::size_t i = 0;
    for (; i + 8 <= id.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, id.data() + i, 8);
        h = std::rotl((h ^ word) * kMultiplier, 29);
    }
    if (i < id.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, id.data() + i, id.size() - i);
        h = std::rotl((h ^ word) * kMultiplier, 29);
    }
    return mix(h);
}

RowIndex::RowIndex(std::span<const Commit> commits) : m_commits(commits) {
    // At most half full, so that probe runs stay short.
    m_slots.assign(std::bit_ceil(std::max<std::size_t>(commits.size() * 2, 16)), 0);
    // A power-of-two size lets this mask wrap positions: 100 commits give 256 slots and mask 255.
    m_mask = m_slots.size() - 1;
}

std::size_t RowIndex::probe(std::string_view id, std::uint64_t hash) const {
    const std::uint64_t tag = hash & ~kRowMask;
    // Must stay the same start as in prefetch.
    std::size_t at = (hash >> 7) & m_mask;
    for (;;) {
        const std::uint64_t slot = m_slots[at];
        if (slot == 0) return at;
        if ((slot & ~kRowMask) == tag && same_id(m_commits[(slot & kRowMask) - 1].id, id)) return at;
        at = (at + 1) & m_mask;
    }
}

std::uint32_t RowIndex::insert(std::uint32_t row, std::uint64_t hash) {
    const std::string_view id = m_commits[row].id;
    const std::size_t at = probe(id, hash);
    if (m_slots[at] != 0) return static_cast<std::uint32_t>((m_slots[at] & kRowMask) - 1);
    // Storing row + 1 keeps row 0 distinct from an empty slot, even when the upper hash bits are
    // zero.
    m_slots[at] = (hash & ~kRowMask) | (std::uint64_t{row} + 1);
    return row;
}

std::uint32_t RowIndex::find(std::string_view id) const {
    const std::uint64_t slot = m_slots[probe(id, hash_id(id))];
    return slot == 0 ? kAbsent : static_cast<std::uint32_t>((slot & kRowMask) - 1);
}

std::uint32_t IdNumbers::number(std::string_view id) {
    const std::uint64_t hash = hash_id(id);
    for (;;) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash & mask;
        while (m_slots[at].value != kAbsent) {
            if (m_slots[at].hash == hash && same_id(m_slots[at].id, id)) return m_slots[at].value;
            at = (at + 1) & mask;
        }
        // Reached only for a new id: with 16 slots the ninth fails (18 > 16), and the search
        // restarts after growing because the mask changed.
        if ((m_size + 1) * 2 <= m_slots.size()) {
            m_slots[at] = Slot{hash, id, static_cast<std::uint32_t>(m_size)};
            m_ids.push_back(id);
            return static_cast<std::uint32_t>(m_size++);
        }
        grow();
    }
}

void IdNumbers::grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.size() * 2, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    // Entries are already distinct, so they move by stored hash without comparing ids, and keep
    // their numbers.
    for (const Slot& slot : old) {
        if (slot.value == kAbsent) continue;
        std::size_t at = slot.hash & mask;
        while (m_slots[at].value != kAbsent) at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

}  // namespace tesk::domain::graph_detail

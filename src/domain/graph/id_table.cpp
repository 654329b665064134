#include "domain/graph/id_table.hpp"

#include <bit>
#include <cstring>

namespace tesk::domain::graph_detail {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return x;
}

std::size_t capacity_for(std::size_t entries) {
    // At most three quarters full.
    std::size_t wanted = entries + entries / 3 + 1;
    return std::bit_ceil(wanted < 16 ? std::size_t{16} : wanted);
}

}  // namespace

std::uint64_t hash_id(std::string_view id) {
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

IdTable::IdTable(std::size_t expected_entries) {
    m_slots.resize(capacity_for(expected_entries));
    m_mask = m_slots.size() - 1;
}

std::size_t IdTable::probe(std::string_view id, std::uint64_t hash) const {
    std::size_t at = hash & m_mask;
    for (;;) {
        const Slot& slot = m_slots[at];
        if (slot.value == kAbsent) return at;
        if (slot.hash == hash && slot.length == id.size() && std::memcmp(slot.data, id.data(), id.size()) == 0) {
            return at;
        }
        at = (at + 1) & m_mask;
    }
}

std::uint32_t IdTable::find(std::string_view id) const {
    return m_slots[probe(id, hash_id(id))].value;
}

std::uint32_t IdTable::insert(std::string_view id, std::uint32_t value) {
    const std::uint64_t hash = hash_id(id);
    std::size_t at = probe(id, hash);
    if (m_slots[at].value != kAbsent) return m_slots[at].value;
    if ((m_size + 1) * 4 > m_slots.size() * 3) {
        grow();
        at = probe(id, hash);
    }
    m_slots[at] = Slot{hash, id.data(), static_cast<std::uint32_t>(id.size()), value};
    ++m_size;
    return value;
}

void IdTable::grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.size() * 2, Slot{});
    m_mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.value == kAbsent) continue;
        std::size_t at = slot.hash & m_mask;
        while (m_slots[at].value != kAbsent) at = (at + 1) & m_mask;
        m_slots[at] = slot;
    }
}

}  // namespace tesk::domain::graph_detail

#pragma once
// Hash tables of commit ids for the graph assembly, which looks up every id and many parents once
// per build over up to millions of commits: flat arrays instead of a node per entry. The commits
// and viewed texts must outlive the tables.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/history/commit.hpp"

namespace tesk::domain::graph_detail {

inline constexpr std::uint32_t kAbsent = UINT32_MAX;

std::uint64_t hash_id(std::string_view id);

// The first eight bytes of an id, zero-padded: a cheap first test of equality.
inline std::uint64_t id_prefix(std::string_view id) {
    std::uint64_t prefix = 0;
    __builtin_memcpy(&prefix, id.data(), id.size() < sizeof prefix ? id.size() : sizeof prefix);
    return prefix;
}

// Equality of two ids, inline: most compares are of 40 or 64 bytes, too short to pay for a call.
inline bool same_id(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        __builtin_memcpy(&x, a.data() + i, 8);
        __builtin_memcpy(&y, b.data() + i, 8);
        if (x != y) return false;
    }
    for (; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Row numbers of a list of commits, keyed by their ids; 8 bytes a slot.
class RowIndex {
public:
    explicit RowIndex(std::span<const Commit> commits);

    // Adds the commit at `row`, whose id hashes to `hash`; returns the row already holding its id,
    // or `row`.
    std::uint32_t insert(std::uint32_t row, std::uint64_t hash);
    // Asks the processor to fetch the slot a later insert of `hash` starts at.
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&m_slots[(hash >> 7) & m_mask], 1); }
    [[nodiscard]] std::uint32_t find(std::string_view id) const;

private:
    [[nodiscard]] std::size_t probe(std::string_view id, std::uint64_t hash) const;

    std::span<const Commit> m_commits;
    std::vector<std::uint64_t> m_slots;  // hash bits above, row + 1 below; 0 when empty
    std::size_t m_mask = 0;
};

// Numbers for ids outside the list, in the order they are first seen.
class IdNumbers {
public:
    // The number of `id`, given the next free number when it is new.
    std::uint32_t number(std::string_view id);
    // The id that was given `number`.
    [[nodiscard]] std::string_view id(std::uint32_t number) const { return m_ids[number]; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::string_view id;
        std::uint32_t value = kAbsent;
    };
    void grow();

    std::vector<Slot> m_slots = std::vector<Slot>(16);
    std::vector<std::string_view> m_ids;  // by number
    std::size_t m_size = 0;
};

}  // namespace tesk::domain::graph_detail

#pragma once
// An open-addressing hash table from commit id views to row numbers. The graph looks up every id
// and parent once per build, over up to millions of commits, so it keeps one flat array instead of
// a node per entry. The viewed texts must outlive the table.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tesk::domain::graph_detail {

class IdTable {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    explicit IdTable(std::size_t expected_entries);

    // The value stored for `id`, or kAbsent.
    [[nodiscard]] std::uint32_t find(std::string_view id) const;
    // Stores `value` unless `id` is present; returns the value now stored for `id`.
    std::uint32_t insert(std::string_view id, std::uint32_t value);

    [[nodiscard]] std::size_t size() const { return m_size; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        const char* data = nullptr;
        std::uint32_t length = 0;
        std::uint32_t value = kAbsent;
    };

    void grow();
    [[nodiscard]] std::size_t probe(std::string_view id, std::uint64_t hash) const;

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
};

std::uint64_t hash_id(std::string_view id);

}  // namespace tesk::domain::graph_detail

#pragma once
// Finds a loaded commit by its id without walking the loaded list: an open-addressing table of
// positions, keyed by a hash of the id, built once per list (in the background: building it costs
// a few walks). With 100,000 commits loaded a walk compares thousands of ids scattered over the
// heap; the table compares one, and a slot's stored hash bits spare the others.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "domain/history/commit.hpp"
#include "domain/history/commit_list.hpp"

namespace tesk::presentation::details {

class CommitIdIndex {
public:
    CommitIdIndex() = default;
    explicit CommitIdIndex(std::span<const domain::Commit> commits);
    explicit CommitIdIndex(const domain::CommitList& commits);

    // The position of the first commit with this id in the list the index was built for (pass
    // the same list; a list of another length is walked).
    std::optional<std::size_t> find(std::span<const domain::Commit> commits, std::string_view id) const;
    std::optional<std::size_t> find(const domain::CommitList& commits, std::string_view id) const;

private:
    template <class List>
    void build(const List& commits);
    template <class List>
    std::optional<std::size_t> find_in(const List& commits, std::string_view id) const;

    struct Slot {
        std::uint32_t position = 0;  // position + 1; 0 for an empty slot
        std::uint32_t tag = 0;       // the high bits of the id's hash
    };
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

}  // namespace tesk::presentation::details

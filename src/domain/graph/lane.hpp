#pragma once
// The lane graph of the loaded commits: one row per commit with the line pieces of its graph cell,
// its reference labels and the lane and colour of its node. Rebuilt from the first loaded commit
// over all loaded commits after every page.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "domain/history/commit.hpp"
#include "domain/history/commit_list.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::domain {

// Where a segment starts or ends inside its row; painters index tables by this value.
enum class SegmentAnchor : std::uint8_t {
    Top = 0,     // the row's upper edge
    Middle = 1,  // the commit node, at half height
    Bottom = 2,  // the row's lower edge
};

// Chip colours are picked by this value; labels of one commit are ordered by it.
enum class DecorationKind : std::uint8_t {
    Head = 0,
    LocalBranch = 1,
    RemoteBranch = 2,
    Tag = 3,
};

// One straight or curved line piece inside one row. The five values are the record's fields in
// this order (from_anchor, from_lane, to_anchor, to_lane, color), read through accessors: a row of
// a wide graph holds dozens of pieces and a history a million rows, so they are stored in 12 bytes
// (lanes below 2^30 with the anchor in the top two bits, colours below 2^32) instead of five words.
class GraphSegment {
public:
    constexpr GraphSegment() = default;
    constexpr GraphSegment(std::uint64_t from_anchor, std::uint64_t from_lane, std::uint64_t to_anchor,
                           std::uint64_t to_lane, std::uint64_t color)
        : m_from(pack(from_anchor, from_lane)), m_to(pack(to_anchor, to_lane)), m_color(static_cast<std::uint32_t>(color)) {}

    [[nodiscard]] constexpr std::uint64_t from_anchor() const { return m_from >> kLaneBits; }  // a SegmentAnchor value
    [[nodiscard]] constexpr std::uint64_t from_lane() const { return m_from & kLaneMask; }
    [[nodiscard]] constexpr std::uint64_t to_anchor() const { return m_to >> kLaneBits; }  // a SegmentAnchor value
    [[nodiscard]] constexpr std::uint64_t to_lane() const { return m_to & kLaneMask; }
    [[nodiscard]] constexpr std::uint64_t color() const { return m_color; }
    constexpr void set_to_lane(std::uint64_t lane) { m_to = pack(to_anchor(), lane); }

    friend constexpr bool operator==(const GraphSegment&, const GraphSegment&) = default;

    static constexpr unsigned kLaneBits = 30;
    static constexpr std::uint32_t kLaneMask = (std::uint32_t{1} << kLaneBits) - 1;

private:
    static constexpr std::uint32_t pack(std::uint64_t anchor, std::uint64_t lane) {
        return static_cast<std::uint32_t>((anchor << kLaneBits) | (lane & kLaneMask));
    }

    std::uint32_t m_from = 0;
    std::uint32_t m_to = 0;
    std::uint32_t m_color = 0;
};

// The pieces of one row, read like a vector and held in one allocation of exactly their number:
// 16 bytes in the row instead of a vector's 24.
class GraphSegments {
public:
    using value_type = GraphSegment;
    using const_iterator = const GraphSegment*;
    using iterator = GraphSegment*;

    GraphSegments() = default;
    // `count` pieces, to be set in place.
    explicit GraphSegments(std::size_t count)
        : m_data(count == 0 ? nullptr : std::make_unique<GraphSegment[]>(count)), m_size(static_cast<std::uint32_t>(count)) {}
    GraphSegments(std::initializer_list<GraphSegment> pieces) : GraphSegments(pieces.begin(), pieces.size()) {}
    explicit GraphSegments(const std::vector<GraphSegment>& pieces) : GraphSegments(pieces.data(), pieces.size()) {}
    GraphSegments(const GraphSegments& other) : GraphSegments(other.begin(), other.size()) {}
    GraphSegments& operator=(const GraphSegments& other) {
        if (this != &other) *this = GraphSegments(other);
        return *this;
    }
    GraphSegments(GraphSegments&&) noexcept = default;
    GraphSegments& operator=(GraphSegments&&) noexcept = default;
    ~GraphSegments() = default;

    [[nodiscard]] const GraphSegment* begin() const { return m_data.get(); }
    [[nodiscard]] const GraphSegment* end() const { return m_data.get() + m_size; }
    [[nodiscard]] GraphSegment* begin() { return m_data.get(); }
    [[nodiscard]] GraphSegment* end() { return m_data.get() + m_size; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] const GraphSegment& operator[](std::size_t i) const { return m_data[i]; }
    [[nodiscard]] GraphSegment& operator[](std::size_t i) { return m_data[i]; }
    [[nodiscard]] const GraphSegment& front() const { return m_data[0]; }
    [[nodiscard]] const GraphSegment& back() const { return m_data[m_size - 1]; }

    friend bool operator==(const GraphSegments& a, const GraphSegments& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const GraphSegments& a, const std::vector<GraphSegment>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    GraphSegments(const GraphSegment* pieces, std::size_t count) : GraphSegments(count) {
        std::copy(pieces, pieces + count, begin());
    }

    std::unique_ptr<GraphSegment[]> m_data;
    std::uint32_t m_size = 0;
};

struct Decoration {
    std::string text;
    DecorationKind kind = DecorationKind::Head;

    friend bool operator==(const Decoration&, const Decoration&) = default;
};

// The labels of one row, read like a vector. Nearly every row has none, and an empty list holds
// only a null pointer: a million rows carry 8 bytes each for it instead of a vector's 24.
class Decorations {
public:
    using value_type = Decoration;
    using const_iterator = const Decoration*;
    using iterator = const_iterator;

    Decorations() = default;
    // Not explicit: a row's labels are assigned from a vector or a braced list.
    Decorations(std::vector<Decoration> list)
        : m_list(list.empty() ? nullptr : std::make_unique<std::vector<Decoration>>(std::move(list))) {}
    Decorations(std::initializer_list<Decoration> list) : Decorations(std::vector<Decoration>(list)) {}
    Decorations(const Decorations& other)
        : m_list(other.m_list ? std::make_unique<std::vector<Decoration>>(*other.m_list) : nullptr) {}
    Decorations& operator=(const Decorations& other) {
        if (this != &other) m_list = other.m_list ? std::make_unique<std::vector<Decoration>>(*other.m_list) : nullptr;
        return *this;
    }
    Decorations(Decorations&&) noexcept = default;
    Decorations& operator=(Decorations&&) noexcept = default;
    ~Decorations() = default;

    [[nodiscard]] const Decoration* begin() const { return m_list ? m_list->data() : nullptr; }
    [[nodiscard]] const Decoration* end() const { return m_list ? m_list->data() + m_list->size() : nullptr; }
    [[nodiscard]] std::size_t size() const { return m_list ? m_list->size() : 0; }
    [[nodiscard]] bool empty() const { return !m_list; }
    [[nodiscard]] const Decoration& operator[](std::size_t i) const { return (*m_list)[i]; }
    // The heap bytes held beyond this object, texts excluded.
    [[nodiscard]] std::size_t heap_bytes() const {
        return m_list ? sizeof(*m_list) + m_list->capacity() * sizeof(Decoration) : 0;
    }

    friend bool operator==(const Decorations& a, const Decorations& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const Decorations& a, const std::vector<Decoration>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::unique_ptr<std::vector<Decoration>> m_list;  // null when empty
};

struct GraphRow {
    // The pieces of the lanes occupied above this row in lane order, then this commit's edges in
    // parent order.
    GraphSegments segments;
    Decorations decorations;  // sorted by kind, stable
    // Stored in 32 bits, as in a segment: lanes stay below 2^30 and colours below 2^32.
    std::uint32_t lane = 0;
    std::uint32_t color = 0;  // painted modulo the palette size

    friend bool operator==(const GraphRow&, const GraphRow&) = default;
};

struct CommitGraph {
    std::vector<GraphRow> rows;  // one per input commit, same order
    // Highest lane used by any node or edge target, plus 1; 0 for no commits.
    std::uint64_t lane_count = 0;

    friend bool operator==(const CommitGraph&, const CommitGraph&) = default;
};

inline constexpr std::uint64_t anchor_value(SegmentAnchor anchor) {
    return static_cast<std::uint64_t>(anchor);
}

// Where a build stopped: the lanes open below its last row, each by the id of the commit it waits
// for (empty for a free slot inside the table) with its colour, and the colour counter. With it a
// later build can go on over commits appended to the same list without redoing the rows above.
struct GraphTail {
    std::vector<std::string> waiting;
    std::vector<std::uint64_t> colors;
    std::uint64_t next_color = 0;
    std::uint64_t rows = 0;  // the number of commits the build covered
    bool text_filter_active = false;
    // The hashes of the covered commits' ids (a table with 0 for a free slot), for the order
    // checks of commits appended later.
    std::vector<std::uint64_t> id_hashes;
    std::size_t id_count = 0;
};

// Commits must be children before parents with unique ids; otherwise "Duplicate commit {} in graph"
// or "Parent {} is not after commit {} in graph". With `text_filter_active`, parents outside the
// input get no lane and no edge, so the list shows only direct links between loaded commits.
Result<CommitGraph> build_commit_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active);
// The same, also giving where the build stopped.
Result<CommitGraph> build_commit_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active, GraphTail& tail);

// The rows of `page` appended to `loaded`, exactly as a build over the whole list would give them,
// with the whole list's lane count; `tail`, where the build over `loaded` stopped, is brought to
// where the build over the whole list stops (and is of no use after an error). The rows of
// `loaded` stay as they were, except when a text filter is active (parents it hid may be loaded
// now) or `tail` is not the tail of `loaded`: then the whole list is built again and `rebuilt`
// says that `rows` replace every row.
struct GraphExtension {
    std::vector<GraphRow> rows;
    std::uint64_t lane_count = 0;
    bool rebuilt = false;
};
Result<GraphExtension> extend_commit_graph(const CommitList& loaded, std::uint64_t loaded_lane_count, GraphTail& tail,
                                           std::span<const Commit> page, const RepositorySnapshot& snapshot,
                                           bool text_filter_active);

}  // namespace tesk::domain

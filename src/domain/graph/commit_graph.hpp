#pragma once
// The commit graph as the history list reads it: one row per loaded commit with the line pieces
// of its graph cell, its reference labels and the lane and colour of its node.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The graph of the loaded rows, read row by row through accessors. A lane that merely passes a
// row straight down is held once for its whole run of rows (a span with its lane and colour), and
// only the pieces that start, end or bend at a row are held with the row: a history with hundreds
// of concurrent lanes would otherwise hold hundreds of pieces in every row. Every `kCheckpointRows`
// rows the spans passing that row are listed, so that one row's pieces are found without a walk
// from the top.
class CommitGraph {
public:
    CommitGraph() = default;
    // Rows that follow `first_row` rows of another graph, to be appended to it; they are read
    // only once appended.
    explicit CommitGraph(std::uint64_t first_row) : m_first_row(static_cast<std::uint32_t>(first_row)) {}

    // Highest lane used by any node or edge target, plus 1; 0 for no commits.
    std::uint64_t lane_count = 0;

    [[nodiscard]] std::size_t size() const { return m_rows.size(); }
    [[nodiscard]] bool empty() const { return m_rows.empty(); }
    [[nodiscard]] std::uint32_t lane(std::size_t row) const { return m_rows[row].lane; }
    [[nodiscard]] std::uint32_t color(std::size_t row) const { return m_rows[row].color; }
    [[nodiscard]] const Decorations& decorations(std::size_t row) const;
    // The pieces of the row, in the order a GraphRow lists them, into `out` (replacing its content).
    void segments(std::size_t row, std::vector<GraphSegment>& out) const;
    [[nodiscard]] std::vector<GraphSegment> segments(std::size_t row) const;
    // The whole row, as one value.
    [[nodiscard]] GraphRow row(std::size_t row) const;

    // Adds a row below the last one; the lane count is left to the caller.
    void push_back(const GraphRow& row);
    // Adds the rows of `below`, made to follow this graph's last row (its first row is this
    // graph's size) with the lanes open at its bottom; the lane count becomes `below`'s.
    void append(CommitGraph&& below);

    // The assembly writes rows from the top, one at a time: a row is begun, then its pieces that
    // are not a lane passing straight through it are added, in the order the row lists them.
    void begin_row(std::uint32_t lane, std::uint32_t color);
    void add_piece(const GraphSegment& piece) { m_pieces.push_back(piece); }
    // Lane `lane` passes straight through the row begun last and every row after it, until
    // end_pass of that lane at a later row.
    void start_pass(std::uint32_t lane, std::uint32_t color);
    // Lane `lane` does not pass straight through the row begun last.
    void end_pass(std::uint32_t lane);
    void set_decorations(Decorations decorations);
    // After the row begun last is complete.
    void end_row();
    // Room for `rows` more rows with `pieces` pieces and `passes` spans between them.
    void reserve(std::size_t rows, std::size_t pieces, std::size_t passes);
    // Gives back room reserved beyond what the rows use.
    void shrink_to_fit();

    friend bool operator==(const CommitGraph& a, const CommitGraph& b);

    static constexpr std::size_t kCheckpointRows = 128;

private:
    struct RowRecord {
        std::uint32_t first_piece = 0;  // into m_pieces; the row's pieces end where the next row's start
        std::uint32_t lane = 0;
        std::uint32_t color = 0;
    };
    // Lane `lane` passes straight through the rows from `first` to before `end` (kOpen: to the
    // last row and on, for as long as the graph is extended).
    struct Pass {
        std::uint32_t lane = 0;
        std::uint32_t color = 0;
        std::uint32_t first = 0;
        std::uint32_t end = 0;
    };
    // The spans passing a checkpoint row, at m_checkpoint_spans[first, next checkpoint's first),
    // in lane order; spans from `later` on start after the checkpoint row.
    struct Checkpoint {
        std::uint32_t first = 0;
        std::uint32_t later = 0;
    };
    static constexpr std::uint32_t kOpen = UINT32_MAX;
    static constexpr std::uint32_t kNoPass = UINT32_MAX;

    [[nodiscard]] std::uint32_t current_row() const { return m_first_row + static_cast<std::uint32_t>(m_rows.size()) - 1; }
    [[nodiscard]] std::size_t pieces_end(std::size_t row) const {
        return row + 1 < m_rows.size() ? m_rows[row + 1].first_piece : m_pieces.size();
    }

    std::uint32_t m_first_row = 0;  // the row number of m_rows[0]; not 0 only before an append
    std::vector<RowRecord> m_rows;
    std::vector<GraphSegment> m_pieces;
    std::vector<Pass> m_passes;  // in order of their first row
    std::vector<std::uint32_t> m_checkpoint_spans;
    std::vector<Checkpoint> m_checkpoints;  // one per kCheckpointRows rows, from row 0
    std::vector<std::uint32_t> m_open;      // by lane: the open span, or kNoPass
    // The rows with labels, in row order, and their labels.
    std::vector<std::uint32_t> m_labelled_rows;
    std::vector<Decorations> m_labels;
};

inline constexpr std::uint64_t anchor_value(SegmentAnchor anchor) {
    return static_cast<std::uint64_t>(anchor);
}


}  // namespace tesk::domain

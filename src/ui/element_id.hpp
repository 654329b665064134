#pragma once
// Element ids: a text, an integer, or a text with an index ("search-result", 3). State that must
// outlive a frame (scroll offsets, press tracking, drags) is kept under the global id: the ids of
// the element and of its identified ancestors.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk::ui {

struct ElementId {
    enum class Kind : std::uint8_t { Name, Integer, NameIndex };
    Kind kind = Kind::Name;
    std::string name;
    std::uint64_t index = 0;

    ElementId() = default;
    ElementId(const char* text) : name(text) {}
    ElementId(std::string text) : name(std::move(text)) {}
    ElementId(std::string_view text) : name(text) {}
    ElementId(std::string text, std::uint64_t i) : kind(Kind::NameIndex), name(std::move(text)), index(i) {}
    static ElementId integer(std::uint64_t v) {
        ElementId id;
        id.kind = Kind::Integer;
        id.index = v;
        return id;
    }
    friend bool operator==(const ElementId&, const ElementId&) = default;
    std::string to_string() const;
    std::size_t hash() const;
};

struct GlobalElementId {
    std::vector<ElementId> path;
    friend bool operator==(const GlobalElementId&, const GlobalElementId&) = default;
    std::string to_string() const;  // "root/list/row#3"
    std::size_t hash() const;
};

struct GlobalElementIdHash {
    std::size_t operator()(const GlobalElementId& id) const { return id.hash(); }
};

}  // namespace tesk::ui

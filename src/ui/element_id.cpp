/*
 * Turns element ids and their paths into text and hash values, and creates actions by registered
 * name.
 */
#include "ui/element_id.hpp"

#include <functional>

#include "ui/action.hpp"

namespace tesk::ui {

std::string ElementId::to_string() const {
    switch (kind) {
        case Kind::Name:
            return name;
        case Kind::Integer:
            return std::to_string(index);
        case Kind::NameIndex:
            // Name "row" with index 3 gives "row#3", the same text as a plain name "row#3", so the
            // text is no unique key.
            return name + "#" + std::to_string(index);
    }
    return name;
}

std::size_t ElementId::hash() const {
    std::size_t h = std::hash<std::string>{}(name);
    // The shifts make the result depend on order; all three compared fields enter the hash, so
    // equal ids hash equally.
    h ^= std::hash<std::uint64_t>{}(index) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h ^ static_cast<std::size_t>(kind);
}

std::string GlobalElementId::to_string() const {
    std::string out;
    for (const auto& id : path) {
        if (!out.empty()) out += '/';
        out += id.to_string();
    }
    return out;
}

std::size_t GlobalElementId::hash() const {
    std::size_t h = 0;
    for (const auto& id : path) h ^= id.hash() + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

std::unique_ptr<Action> ActionRegistry::build(std::string_view name) const {
    auto it = m_builders.find(name);
    // An unregistered name yields null, which callers must check.
    return it == m_builders.end() ? nullptr : it->second();
}

}  // namespace tesk::ui

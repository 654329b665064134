#include "domain/repository/snapshot_compare.hpp"

#include <algorithm>
#include <string>

namespace tesk::domain {
namespace {

constexpr bool is_separator(char c) { return c == '/' || c == '\\'; }

// Walks a path text component by component. A leading separator is a component of its own (the
// root), so "/a" and "a" stay different; repeated and trailing separators are not components.
class Components {
public:
    explicit Components(std::string_view text) : m_text(text) {
        if (!m_text.empty() && is_separator(m_text.front())) {
            m_rooted = true;
            skip_separators();
        }
    }

    [[nodiscard]] bool rooted() const { return m_rooted; }

    // The next component, or nothing when the text is used up.
    bool next(std::string_view& component) {
        if (m_pos >= m_text.size()) return false;
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !is_separator(m_text[m_pos])) ++m_pos;
        component = m_text.substr(start, m_pos - start);
        skip_separators();
        return true;
    }

private:
    void skip_separators() {
        while (m_pos < m_text.size() && is_separator(m_text[m_pos])) ++m_pos;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_rooted = false;
};

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::string a_text = a.string();
    const std::string b_text = b.string();
    Components left(a_text);
    Components right(b_text);
    if (left.rooted() != right.rooted()) return false;
    std::string_view x;
    std::string_view y;
    while (true) {
        const bool has_x = left.next(x);
        const bool has_y = right.next(y);
        if (has_x != has_y) return false;
        if (!has_x) return true;
        if (x != y) return false;
    }
}

}  // namespace

bool snapshot_equals(const RepositorySnapshot& a, const RepositorySnapshot& b) {
    // The record types compare every field byte for byte; only the root needs its own rule.
    return same_path(a.root, b.root) && a.local_branches == b.local_branches &&
           a.remote_branches == b.remote_branches && a.remote_names == b.remote_names && a.remotes == b.remotes &&
           a.tags == b.tags && a.references == b.references && a.branch == b.branch && a.head == b.head &&
           a.upstream == b.upstream && a.operation == b.operation;
}

const Reference* find_reference(std::span<const Reference> references, std::string_view full_name) {
    const auto it = std::find_if(references.begin(), references.end(),
                                 [&](const Reference& reference) { return reference.name == full_name; });
    return it == references.end() ? nullptr : &*it;
}

const Reference* find_tracking_reference(std::span<const Reference> references, std::string_view full_name) {
    const auto it = std::find_if(references.begin(), references.end(), [&](const Reference& reference) {
        return reference.name == full_name && reference.symref.empty() && reference.commit.has_value();
    });
    return it == references.end() ? nullptr : &*it;
}

bool has_remote(std::span<const Remote> remotes, std::string_view name, std::string_view fingerprint) {
    return std::any_of(remotes.begin(), remotes.end(), [&](const Remote& remote) {
        return remote.name == name && remote.fingerprint == fingerprint;
    });
}

}  // namespace tesk::domain

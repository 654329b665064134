/*
 * Turns values of the edit buffer into strings for display, each returned as a new string with the
 * input left as it was.
 */
#include "presentation/filters/filter_display.hpp"

#include "presentation/filters/filter_texts.hpp"

namespace tesk::presentation::filters {

std::string reference_display(const std::optional<std::string>& reference) {
    if (!reference) return std::string(kAllRefs);
    std::string_view rest = *reference;
    // There is one pass over the prefixes, so order matters: refs/tags/refs/heads/x shows
    // refs/heads/x.
    for (const std::string_view prefix : kReferencePrefixes) {
        while (rest.starts_with(prefix)) rest.remove_prefix(prefix.size());
    }
    return std::string(rest);
}

std::string text_with_caret(std::string_view text, std::uint64_t cursor) {
    // Continuation bytes start with the bits 10. In a two-byte "é" cursor 1 is refused.
    const bool boundary = cursor == 0 || cursor == text.size() ||
                          (cursor < text.size() && (static_cast<unsigned char>(text[cursor]) & 0xC0u) != 0x80u);
    if (!boundary) return std::string(text);
    std::string shown(text.substr(0, static_cast<std::size_t>(cursor)));
    shown.append(kCaret);
    shown.append(text.substr(static_cast<std::size_t>(cursor)));
    return shown;
}

}  // namespace tesk::presentation::filters

/*
 * Turns a path's native form into UTF-8, choosing at compile time between copying bytes and
 * converting UTF-16. Both path functions share that step and differ in what an unpaired surrogate
 * leads to: a replacement character or an error.
 */
#include "domain/text/path_text.hpp"

#include "domain/text/utf8.hpp"

namespace tesk::domain {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_leading(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_trailing(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The native form as UTF-8; false when it has none and `strict`. POSIX names are bytes already;
// Windows names are UTF-16.
template <class Native>
bool native_to_utf8(const Native& native, std::string& out, bool strict) {
    if constexpr (sizeof(typename Native::value_type) == 1) {
        (void)strict;
        // One-byte names are copied as they are, so this branch cannot fail, strict or not.
        out.assign(native.begin(), native.end());
        return true;
    } else {
        const std::u16string units(native.begin(), native.end());
        return utf16_to_utf8(units, out, strict);
    }
}

}  // namespace

bool utf16_to_utf8(std::u16string_view units, std::string& out, bool strict) {
    out.clear();
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (is_leading(unit) && i + 1 < units.size() && is_trailing(units[i + 1])) {
            // Each half carries ten bits of the offset from 0x10000: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            const char32_t code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                  (static_cast<char32_t>(units[i + 1]) - 0xDC00);
            text::append_utf8(out, code);
            ++i;
        } else if (is_leading(unit) || is_trailing(unit)) {
            // On this return out holds just the text before the bad unit, so a caller must not use
            // it.
            if (strict) return false;
            text::append_utf8(out, kReplacement);
        } else {
            text::append_utf8(out, unit);
        }
    }
    return true;
}

std::string path_to_utf8(const std::filesystem::path& path) {
    std::string out;
    native_to_utf8(path.native(), out, false);
    return out;
}

Result<std::string> path_to_utf8_checked(const std::filesystem::path& path) {
    std::string out;
    if (!native_to_utf8(path.native(), out, true)) return fail("path contains invalid UTF-8 characters");
    return out;
}

}  // namespace tesk::domain

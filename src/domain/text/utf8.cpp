/*
 * Checks, repairs, decodes and encodes UTF-8. decode_utf8_lossy and is_valid_utf8 take arbitrary
 * bytes and both rely on sequence_length to decide what is well formed. next_code_point and
 * count_code_points do not verify the bytes they step over, so input of unknown origin has to pass
 * one of the first two before it reaches them.
 */
#include "domain/text/utf8.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tesk::domain::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at bytes[pos], or the length of the maximal subpart
// (at least 1) negated when the sequence is invalid.
int sequence_length(std::string_view bytes, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) return 1;
    int need = 0;
    // Range allowed for the second byte. Four lead bytes narrow it: E0 and F0 to shut out overlong
    // forms, ED to shut out the surrogates D800 to DFFF, and F4 to stop at 10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        // Stray continuation bytes, C0 and C1 (which could only start overlong forms) and F5
        // upwards can never start a character, so each is an invalid unit of one byte.
        return -1;
    }
    int taken = 1;
    for (int i = 0; i < need; ++i) {
        const std::size_t at = pos + 1 + static_cast<std::size_t>(i);
        if (at >= bytes.size()) return -taken;
        const std::uint8_t b = byte(at);
        const std::uint8_t min = i == 0 ? lo : 0x80;
        const std::uint8_t max = i == 0 ? hi : 0xBF;
        // The offending byte is not counted, because it may start the next character. E2 82 41
        // gives -2: the first two bytes become one replacement and the 41 is read again as "A".
        if (b < min || b > max) return -taken;
        ++taken;
    }
    return taken;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    // Fast path: scan ASCII and valid runs, copy them in bulk.
    std::string out;
    std::size_t pos = 0;
    // Bytes from run_start up to pos are valid but not yet copied; they are appended only when an
    // invalid sequence or the end of the input is reached.
    std::size_t run_start = 0;
    bool replaced = false;
    while (pos < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const int len = sequence_length(bytes, pos);
        if (len > 0) {
            pos += static_cast<std::size_t>(len);
            continue;
        }
        if (!replaced) {
            // A replacement takes three bytes and may stand for a single one, so the result can
            // outgrow the input; the reserve is a starting size, not a limit.
            out.reserve(bytes.size() + 8);
            replaced = true;
        }
        out.append(bytes.substr(run_start, pos - run_start));
        out.append(kReplacement);
        pos += static_cast<std::size_t>(-len);
        run_start = pos;
    }
    // Nothing was invalid, so out is still empty and the input is copied whole.
    if (!replaced) return std::string(bytes);
    out.append(bytes.substr(run_start));
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Most text is ASCII: skip it eight bytes at a time.
        while (pos + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + pos, sizeof word);
            const std::uint64_t high = word & 0x8080808080808080u;
            if (high != 0) {
                // Step straight to the first byte that is not ASCII.
                if constexpr (std::endian::native == std::endian::little) {
                    // On a little-endian machine the first byte in memory is the lowest in the
                    // word. With the first high bit in the fourth byte, countr_zero gives 31 and
                    // 31 / 8 moves pos by 3. Elsewhere pos stays put and the code below advances
                    // over the ASCII bytes one at a time.
                    pos += static_cast<std::size_t>(std::countr_zero(high)) / 8;
                }
                break;
            }
            pos += 8;
        }
        if (pos >= bytes.size()) break;
        if (static_cast<std::uint8_t>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const int len = sequence_length(bytes, pos);
        if (len < 0) return false;
        pos += static_cast<std::size_t>(len);
    }
    return true;
}

// Needs pos < utf8.size(), since the lead byte is read unconditionally. The length comes from the
// lead byte alone, and pos moves forward by at least one on every path, so loops over it end.
char32_t next_code_point(std::string_view utf8, std::size_t& pos) {
    const auto b0 = static_cast<std::uint8_t>(utf8[pos]);
    const std::size_t length = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (length == 1) {
        ++pos;
        return b0;
    }
    // A sequence cut off by the end of the text is one replacement character, never read past it.
    if (pos + length > utf8.size()) {
        ++pos;
        return 0xFFFD;
    }
    const auto cont = [&](std::size_t i) -> char32_t { return static_cast<std::uint8_t>(utf8[pos + i]) & 0x3Fu; };
    char32_t cp = 0;
    if (length == 2) {
        cp = (char32_t{b0 & 0x1Fu} << 6) | cont(1);
    } else if (length == 3) {
        // The lead byte gives the top four bits and each continuation byte six more: E2 82 AC
        // becomes 2000 | 80 | 2C = 20AC (hexadecimal).
        cp = (char32_t{b0 & 0x0Fu} << 12) | (cont(1) << 6) | cont(2);
    } else {
        cp = (char32_t{b0 & 0x07u} << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    }
    pos += length;
    return cp;
}

// Picks the shortest form that holds the value, then writes the bits from the top, six to each
// continuation byte. 20AC comes out as E2 82 AC, the reverse of next_code_point.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t count_code_points(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        // Every character has exactly one byte that is not a continuation byte, so counting those
        // counts characters without decoding.
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace tesk::domain::text

#pragma once
// Deterministic pseudo-random choices drawn from the input itself, so that a target can cut the
// bytes it was given into chunks (or pick a window) and a saved crash input replays the same cuts.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tesk::fuzz {

class InputRandom {
public:
    explicit InputRandom(std::string_view bytes, std::uint64_t salt = 0) {
        std::uint64_t h = 1469598103934665603ull ^ salt;
        for (const char c : bytes) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
        m_state = h | 1;
    }
    std::uint64_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // A number in [0, bound); 0 when bound is 0.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(next() % bound); }

private:
    std::uint64_t m_state = 1;
};

// The bytes cut into consecutive chunks at random points (some chunks empty, some a single byte).
inline std::vector<std::string_view> random_chunks(std::string_view bytes, InputRandom& random) {
    std::vector<std::string_view> chunks;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t length = 0;
        switch (random.below(4)) {
            case 0: length = 0; break;
            case 1: length = 1; break;
            case 2: length = 1 + random.below(16); break;
            default: length = 1 + random.below(bytes.size()); break;
        }
        length = length > bytes.size() - pos ? bytes.size() - pos : length;
        chunks.push_back(bytes.substr(pos, length));
        pos += length;
    }
    return chunks;
}

// Every split of the bytes into a head and a tail, limited to `most` cut positions spread evenly.
inline std::vector<std::size_t> cut_positions(std::size_t size, std::size_t most) {
    std::vector<std::size_t> cuts;
    if (size + 1 <= most) {
        for (std::size_t i = 0; i <= size; ++i) cuts.push_back(i);
        return cuts;
    }
    for (std::size_t k = 0; k < most; ++k) cuts.push_back(k * size / (most - 1));
    return cuts;
}

}  // namespace tesk::fuzz

#include "platform/random/random.hpp"

#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace tesk::platform {

namespace {

void ensure_initialised() {
    // sodium_init is idempotent and thread-safe; a negative result means the generator is unusable,
    // which no later call could recover from.
    static const bool ready = sodium_init() >= 0;
    if (!ready) std::abort();
}

}  // namespace

void random_bytes(std::span<std::byte> buffer) {
    ensure_initialised();
    randombytes_buf(buffer.data(), buffer.size());
}

std::string random_alphanumerics(std::size_t count) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    ensure_initialised();
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // randombytes_uniform has no modulo bias.
        out.push_back(alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))]);
    }
    return out;
}

}  // namespace tesk::platform

#include "platform/random/random.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace tesk::platform {

namespace {

// ProcessPrng (bcryptprimitives.dll) is the system's own generator on Windows 10 and later and
// cannot fail; where it does not load (older systems, some Wine versions), BCryptGenRandom with the
// system-preferred generator gives the same bytes.
using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE data, SIZE_T size);

ProcessPrngFunction process_prng() {
    static const ProcessPrngFunction function = [] {
        HMODULE library = ::LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library == nullptr) return ProcessPrngFunction{};
        return reinterpret_cast<ProcessPrngFunction>(
            reinterpret_cast<void*>(::GetProcAddress(library, "ProcessPrng")));
    }();
    return function;
}

}  // namespace

void random_bytes(std::span<std::byte> buffer) {
    auto* data = reinterpret_cast<PBYTE>(buffer.data());
    std::size_t size = buffer.size();
    if (size == 0) return;
    if (const auto prng = process_prng(); prng != nullptr) {
        if (prng(data, size)) return;
    }
    while (size > 0) {
        const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        // Without random bytes no temporary name or key is safe; nothing sensible goes on.
        if (::BCryptGenRandom(nullptr, data, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) std::abort();
        data += piece;
        size -= piece;
    }
}

std::string random_alphanumerics(std::size_t count) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Bytes at or above the largest multiple of 62 are drawn again, so every character is equally
    // likely.
    constexpr unsigned kLimit = 256 - 256 % alphabet.size();
    std::string out;
    out.reserve(count);
    std::byte pool[64];
    std::size_t used = sizeof pool;
    while (out.size() < count) {
        if (used == sizeof pool) {
            random_bytes(pool);
            used = 0;
        }
        const auto value = static_cast<unsigned>(pool[used++]);
        if (value < kLimit) out.push_back(alphabet[value % alphabet.size()]);
    }
    return out;
}

}  // namespace tesk::platform

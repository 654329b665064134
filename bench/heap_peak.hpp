#pragma once
// The peak of the bytes allocated through operator new (every std::string and std::vector buffer)
// while a HeapPeak is alive. This program replaces operator new and delete for it; outside a
// HeapPeak they only pass through to malloc and free.

#include <cstdint>

namespace tesk::bench {

class HeapPeak {
public:
    HeapPeak();
    ~HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // The most bytes live at once since construction, counted from zero at construction.
    [[nodiscard]] std::int64_t peak_bytes() const;
    // The bytes allocated since construction and not yet freed.
    [[nodiscard]] std::int64_t live_bytes() const;
};

}  // namespace tesk::bench

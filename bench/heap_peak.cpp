/*
 * Replaces the global operator new and delete with malloc and free plus a byte count that runs
 * while a HeapPeak has it switched on. The counters are process-wide, so a second HeapPeak
 * restarts the first one's count.
 */
#include "heap_peak.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
// Signed, since freeing a block allocated before counting began can take it below zero.
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void* allocate(std::size_t size) {
    // malloc may return null for zero bytes, which would pass for a failure.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        const auto now = g_live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block))) +
                         static_cast<std::int64_t>(malloc_usable_size(block));
        std::int64_t peak = g_peak.load();
        // A failed exchange reloads `peak`, so the loop ends once this total or a higher one is
        // stored.
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return block;
}

void release(void* block) noexcept {
    if (block == nullptr) return;
    if (g_counting.load(std::memory_order_relaxed)) {
        // Read before free, while the block is still valid.
        g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)));
    }
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

namespace tesk::bench {

HeapPeak::HeapPeak() {
    g_live = 0;
    g_peak = 0;
    g_counting = true;
}

HeapPeak::~HeapPeak() { g_counting = false; }

std::int64_t HeapPeak::peak_bytes() const { return g_peak.load(); }

std::int64_t HeapPeak::live_bytes() const { return g_live.load(); }

}  // namespace tesk::bench

/*
 * Tracks the process's heap use. The replacement operator new and delete route through allocate
 * and release, which add or subtract each block's malloc_usable_size to a live total and raise a
 * peak. The malloc, calloc and realloc replacements only bump an allocation count, then forward to
 * the C library's own entry points. Every counter is a relaxed atomic, so each total is exact but
 * not ordered against other memory.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench::heap {
namespace {

// Counted by usable block size, so it can exceed the byte counts that callers asked for.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_peak{0};

void counted(void* p) {
    const std::size_t now =
        g_live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = g_peak.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads peak, and the loop stops once the stored peak is at
    // least now, so a concurrent higher peak is never lowered.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void* allocate(std::size_t n, std::size_t alignment = 0) {
    // The over-aligned size is rounded up to a multiple of the alignment for aligned_alloc: n=100
    // with alignment 64 gives 163/64*64 = 128. A zero-byte request asks malloc for 1.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment)
                  : std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    counted(p);
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    // The size must be read before free, because the block can't be queried afterwards.
    g_live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

std::size_t live() {
    return g_live.load(std::memory_order_relaxed);
}
std::size_t peak() {
    return g_peak.load(std::memory_order_relaxed);
}
void reset_peak() {
    // Restarts the peak from the current live bytes, not from zero.
    g_peak.store(live(), std::memory_order_relaxed);
}
std::size_t allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace bench::heap

// The C library's own entry points, which the counting ones call.
extern "C" {
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t n);

void* malloc(std::size_t n) {
    bench::heap::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    bench::heap::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    bench::heap::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}

void* operator new(std::size_t n) {
    return bench::heap::allocate(n);
}
void* operator new[](std::size_t n) {
    return bench::heap::allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return bench::heap::allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return bench::heap::allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // Turns allocate's bad_alloc into nullptr.
    try {
        return bench::heap::allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return bench::heap::allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    bench::heap::release(p);
}
void operator delete[](void* p) noexcept {
    bench::heap::release(p);
}
// Release ignores the size and alignment arguments and reads the size from the block itself.
void operator delete(void* p, std::size_t) noexcept {
    bench::heap::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    bench::heap::release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    bench::heap::release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    bench::heap::release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    bench::heap::release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    bench::heap::release(p);
}

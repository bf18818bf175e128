/*
 * Replaces the program's global allocation functions so that allocations and releases bump
 * counters belonging to the calling thread, while the memory itself still comes from the C
 * library. A ScopedAllocationCheck copies both counters when it is built and later reports the
 * differences; nothing is ever reset, so checks can be nested. Plain new counts once in either
 * configuration: in the C function beneath it where those are replaced, otherwise in the
 * operator's own helper.
 */
#include "AllocationCounter.h"

#include <algorithm>

#include <cstdlib>
#include <new>

// The framework's buffers allocate with malloc, not new, so the C allocator is
// counted as well: these definitions take the place of the C library's, which
// they call. Sanitizers bring their own allocator; there only new is counted.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define PELLOMIR2_COUNTS_MALLOC 0
#else
 #define PELLOMIR2_COUNTS_MALLOC 1
#endif

namespace
{
// Plain thread-local integers: constant-initialised, so they are usable from
// the first allocation of any thread on.
thread_local std::int64_t allocationCount = 0;
thread_local std::int64_t deallocationCount = 0;

// Decides which layer counts. With the C functions counting, the helpers below must not, or one
// plain new would add 2.
constexpr bool countsMalloc = PELLOMIR2_COUNTS_MALLOC != 0;

void* allocate (std::size_t size) noexcept
{
    if (! countsMalloc)
        ++allocationCount;
    // A zero-byte new must still give a non-null pointer, but malloc (0) may return null, which
    // orThrow would take for a failure.
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    ++allocationCount; // posix_memalign is not counted by itself
    // posix_memalign accepts no alignment below the size of a pointer: with 8-byte pointers a
    // request for 4 is raised to 8, while 64 stays 64.
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    void* result = nullptr;
    // Failure is reported by the return value, so it is turned into the null that orThrow and the
    // nothrow forms expect.
    return posix_memalign (&result, align, size == 0 ? 1 : size) == 0 ? result : nullptr;
}

// Serves the plain and the aligned forms alike, since free also takes memory from posix_memalign.
void release (void* pointer) noexcept
{
    if (pointer != nullptr)
    {
        if (! countsMalloc)
            ++deallocationCount;
        std::free (pointer);
    }
}

void* orThrow (void* pointer)
{
    if (pointer == nullptr)
        throw std::bad_alloc();

    return pointer;
}
} // namespace

#if PELLOMIR2_COUNTS_MALLOC
extern "C"
{
// glibc's own entry points. The replacements must forward to these names, as a call to malloc from
// inside malloc would recurse without end.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)
{
    // Counted before the outcome is known, so a request that fails counts too.
    ++allocationCount;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    ++allocationCount;
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    // Counts as one allocation even if the block stays where it is, and adds nothing to the
    // releases.
    ++allocationCount;
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    if (pointer != nullptr)
        ++deallocationCount;
    __libc_free (pointer);
}
}
#endif

ScopedAllocationCheck::ScopedAllocationCheck() noexcept
    : allocationsAtStart (allocationCount), deallocationsAtStart (deallocationCount)
{
}

std::int64_t ScopedAllocationCheck::getNumAllocations() const noexcept
{
    // Reads the counter of whichever thread calls, so ask on the thread that built the check;
    // elsewhere the difference mixes two unrelated counters.
    return allocationCount - allocationsAtStart;
}

std::int64_t ScopedAllocationCheck::getNumDeallocations() const noexcept
{
    return deallocationCount - deallocationsAtStart;
}

//==============================================================================
void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
// The nothrow forms skip orThrow and hand a null result to the caller.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }

void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
// Size and alignment are ignored in the forms that receive them, because free needs only the
// pointer.
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
